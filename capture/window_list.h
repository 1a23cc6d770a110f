// The top-level windows as a capture found them when it froze the screen, and which of them a
// window snip takes at a point.
#pragma once

#include <windows.h>

// What the freeze found out about one visible top-level window.
struct WindowRecord {
    HWND handle = nullptr;
    RECT frame = {};  // its visible frame on the screen, without invisible resize borders
    bool minimised = false;
    bool cloaked = false;         // kept off the screen by the system (another virtual desktop, say)
    bool clickThrough = false;    // WS_EX_TRANSPARENT: the pointer goes through it
    bool invisibleLayer = false;  // a layered window of alpha 0
    bool own = false;             // one of the tool's own windows
};

// The record of the window that a snip at `point` takes: the first of the `count` records (the
// top of the stacking order first) that counts and whose frame, cut to `screen`, holds the point;
// null when there is none. A window counts when it is not minimised, not cloaked, neither
// click-through nor of alpha 0, not the tool's own, its frame cut to `screen` not empty, and it
// does not cover all of `screen` (the desktop does).
const WindowRecord* WindowAt(const WindowRecord* records, int count, POINT point, const RECT& screen);
// The area a window snip of the record takes: its frame cut to `screen`.
RECT SnipAreaOf(const WindowRecord& record, const RECT& screen);

class WindowList {
public:
    WindowList() = default;
    WindowList(const WindowList&) = delete;
    WindowList& operator=(const WindowList&) = delete;
    ~WindowList() { delete[] records_; }

    // Records the visible top-level windows as they are now, the top of the stacking order first;
    // those of process `ownProcess` as the tool's own. Without memory for more, the lowest are left out.
    void Take(DWORD ownProcess);
    const WindowRecord* At(POINT point, const RECT& screen) const { return WindowAt(records_, count_, point, screen); }
    const WindowRecord* records() const { return records_; }
    int count() const { return count_; }

private:
    WindowRecord* records_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;

    static BOOL CALLBACK AddWindow(HWND window, LPARAM list);
    bool Add(const WindowRecord& record);
};
