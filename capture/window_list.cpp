// The window list: taken once with each capture's snapshot, asked which window is at a point.
#include "capture/window_list.h"

#include <dwmapi.h>

#include <new>

namespace {

// Rectangles that only touch along an edge share no area and give the empty rectangle, which
// PtInRect and IsRectEmpty then rule out.
RECT Intersection(const RECT& a, const RECT& b) {
    RECT common;
    if (!IntersectRect(&common, &a, &b)) SetRectEmpty(&common);
    return common;
}

// Equal edges count as covering: with a screen of 1920x1080 a frame of exactly that size covers
// it, but on two such monitors side by side (3840x1080) it does not.
bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool Counts(const WindowRecord& record, const RECT& screen) {
    if (record.minimised || record.cloaked || record.clickThrough || record.invisibleLayer || record.own) return false;
    const RECT area = SnipAreaOf(record, screen);
    // The uncut frame is compared, though the cut one would give the same answer; an empty cut
    // means the window lies wholly off the screen.
    return !IsRectEmpty(&area) && !Covers(record.frame, screen);
}

// The frame the user sees. Where the system composes the windows, GetWindowRect includes the
// invisible resize borders around a window; the extended frame bounds do not.
RECT VisibleFrame(HWND window) {
    RECT frame;
    if (DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame) == S_OK) return frame;
    // An empty frame keeps the window in the list, but Counts then rejects it.
    if (!GetWindowRect(window, &frame)) SetRectEmpty(&frame);
    return frame;
}

bool IsCloaked(HWND window) {
    DWORD cloaked = 0;
    // A failed query reads as not cloaked, so the window stays eligible.
    return DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked) == S_OK && cloaked != 0;
}

bool HasAlphaZero(HWND window) {
    BYTE alpha = 255;
    DWORD flags = 0;
    // The alpha value means something only when LWA_ALPHA is set; a window with just a colour key
    // is not taken for invisible.
    return GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha == 0;
}

// Lives on Take's stack, which is enough because EnumWindows returns only after its last callback.
struct TakeContext {
    WindowList* list;
    DWORD ownProcess;
};

}  // namespace

const WindowRecord* WindowAt(const WindowRecord* records, int count, POINT point, const RECT& screen) {
    for (int i = 0; i < count; ++i) {
        const RECT area = SnipAreaOf(records[i], screen);
        // A record that doesn't count is passed over and the search goes on below it. PtInRect
        // leaves out the right and bottom edges: a frame from 0 to 100 holds x = 99, not 100.
        if (PtInRect(&area, point) && Counts(records[i], screen)) return &records[i];
    }
    return nullptr;
}

RECT SnipAreaOf(const WindowRecord& record, const RECT& screen) { return Intersection(record.frame, screen); }

void WindowList::Take(DWORD ownProcess) {
    // The array is kept for reuse, so record pointers obtained before this call must not be used
    // after it.
    count_ = 0;
    TakeContext context = {this, ownProcess};
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&context));
}

BOOL CALLBACK WindowList::AddWindow(HWND window, LPARAM data) {
    const auto* context = reinterpret_cast<const TakeContext*>(data);
    // A hidden window shows nothing and covers nothing: most top-level windows are hidden.
    if (!IsWindowVisible(window)) return TRUE;
    WindowRecord record;
    record.handle = window;
    record.frame = VisibleFrame(window);
    record.minimised = IsIconic(window) != FALSE;
    record.cloaked = IsCloaked(window);
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    record.clickThrough = (exStyle & WS_EX_TRANSPARENT) != 0;
    record.invisibleLayer = (exStyle & WS_EX_LAYERED) && HasAlphaZero(window);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    record.own = process == context->ownProcess;
    // False ends the enumeration, keeping what was recorded so far.
    return context->list->Add(record);
}

bool WindowList::Add(const WindowRecord& record) {
    if (count_ == capacity_) {
        // Capacity runs 64, 128, 256; the old array is freed only after its records are copied, so
        // a failed allocation loses none.
        const int capacity = capacity_ ? 2 * capacity_ : 64;
        auto* grown = new (std::nothrow) WindowRecord[capacity];
        if (!grown) return false;
        for (int i = 0; i < count_; ++i) grown[i] = records_[i];
        delete[] records_;
        records_ = grown;
        capacity_ = capacity;
    }
    records_[count_++] = record;
    return true;
}
