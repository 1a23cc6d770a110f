// The arrow keys' step and the record of the pointer they move.
#include "app/key_pointer.h"

#include <algorithm>

namespace {

// Computes where an arrow key takes the pointer and remembers the places it left, so that moves
// reported because of the keys can be told from the mouse's. MovedTo records each step, Echoes
// checks a reported move against the record, and Forget clears it.
bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

POINT ArrowStep(UINT key, bool tenPixels) {
    const LONG size = tenPixels ? 10 : 1;
    switch (key) {
    case VK_LEFT: return POINT{-size, 0};
    case VK_RIGHT: return POINT{size, 0};
    case VK_UP: return POINT{0, -size};
    case VK_DOWN: return POINT{0, size};
    }
    return POINT{0, 0};
}

POINT StepWithin(POINT from, POINT step, const RECT& area) {
    // The right edge is exclusive: from 1915, a step of 10 in an area ending at 1920 stops at
    // 1919. The inner max keeps clamp's bounds in order for an empty area.
    return POINT{std::clamp(from.x + step.x, area.left, std::max(area.left, area.right - 1)),
                 std::clamp(from.y + step.y, area.top, std::max(area.top, area.bottom - 1))};
}

void KeyPointer::MovedTo(POINT from, POINT to, DWORD time) {
    left[nextLeft] = Step{from, time};
    // The ninth step overwrites the oldest entry.
    nextLeft = (nextLeft + 1) % kRememberedPlaces;
    leftCount = std::min(leftCount + 1, kRememberedPlaces);
    at = to;
    placed = true;
}

void KeyPointer::Forget() {
    placed = false;
    // The old entries stay but are out of reach; resetting both counters keeps the filled slots at
    // 0 to leftCount - 1, as Echoes reads them.
    leftCount = 0;
    nextLeft = 0;
}

bool KeyPointer::Echoes(POINT point, DWORD time) const {
    if (!placed) return false;
    // The keys' own target matches whatever the time.
    if (SamePoint(point, at)) return true;
    for (int i = 0; i < leftCount; ++i) {
        // Signed: the tick count may wrap between the two.
        const LONG elapsed = static_cast<LONG>(time - left[i].time);
        if (SamePoint(point, left[i].from) && elapsed >= -kEchoBefore && elapsed <= kEchoAfter) return true;
    }
    return false;
}
