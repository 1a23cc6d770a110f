// The pointer as the arrow keys move it: the step of a key, kept on the screen, and the record of
// where the keys have put the pointer and where from.
#pragma once

#include <windows.h>

// The step of an arrow key: one pixel, ten with Ctrl; none for any other key.
POINT ArrowStep(UINT key, bool tenPixels);
// `from` moved by `step` and kept inside `area`, whose right and bottom edges are outside it.
POINT StepWithin(POINT from, POINT step, const RECT& area);

// Under Wine's virtual desktop each SetCursorPos is followed by a move reported back at the place
// the pointer left, from the desktop's own process and at a time of its own; the record tells those
// moves, and the system's report of the keys' own move, from the mouse's.
struct KeyPointer {
    static constexpr int kRememberedPlaces = 8;

    bool placed = false;  // the keys moved the pointer last, the mouse not since
    POINT at = {};        // where the keys put it, in screen coordinates

    void MovedTo(POINT from, POINT to);
    void Forget();  // the mouse has the pointer again
    // Whether a reported move to `point` is only the keys' doing: to where they put the pointer,
    // or back to one of the last places they moved it from.
    bool Echoes(POINT point) const;

private:
    POINT left[kRememberedPlaces] = {};  // a ring of the places moved from
    int leftCount = 0;
    int nextLeft = 0;
};
