// The pointer as the arrow keys move it: the step of a key, kept on the screen, and the record of
// where the keys have put the pointer and where from.
#pragma once

#include <windows.h>

// The step of an arrow key: one pixel, ten with Ctrl; none for any other key.
POINT ArrowStep(UINT key, bool tenPixels);
// `from` moved by `step` and kept inside `area`, whose right and bottom edges are outside it.
POINT StepWithin(POINT from, POINT step, const RECT& area);

// Under Wine's virtual desktop each SetCursorPos is followed by a move reported back at the place
// the pointer left, stamped with the moment of the step (its extra information is that of any
// move); the record tells those moves, and the system's report of the keys' own move, from the
// mouse's. A hand that moves the mouse back to a place the keys left takes longer than that.
struct KeyPointer {
    static constexpr int kRememberedPlaces = 8;
    // How far a move's time may lie before and after the step that left its place for the move to
    // be that step's echo, in milliseconds: measured within 2, on a busy machine too, since the
    // echo carries the time of the step rather than of its delivery.
    static constexpr LONG kEchoBefore = 20, kEchoAfter = 100;

    bool placed = false;  // the keys moved the pointer last, the mouse not since
    POINT at = {};        // where the keys put it, in screen coordinates

    void MovedTo(POINT from, POINT to, DWORD time);
    void Forget();  // the mouse has the pointer again
    // Whether a move to `point` reported with the message time `time` is only the keys' doing: to
    // where they put the pointer, or back to one of the last places they moved it from, at about
    // the time they did.
    bool Echoes(POINT point, DWORD time) const;

private:
    struct Step {
        POINT from;
        DWORD time;
    };
    Step left[kRememberedPlaces] = {};  // a ring of the places moved from, and when
    int leftCount = 0;
    int nextLeft = 0;
};
