// The ways of choosing on the frozen screen beyond the drag: a whole window or a whole monitor,
// outlined under the pointer and snipped with a click or Enter; and the last snip's area again.
#pragma once

#include <windows.h>
#include <cstdint>

// The cycle of Tab, each capture starting with the drag.
enum ChoosingWay : int32_t { DragWay = 0, WindowWay = 1, MonitorWay = 2 };

// The way after `way` in the cycle drag, window, monitor; with `backwards` the one before it.
ChoosingWay NextWay(int32_t way, bool backwards);

// The bounding rectangle of the parts of `area` that lie on the `count` monitors; empty when no
// part does.
RECT CutToMonitors(const RECT& area, const RECT* monitors, int count);

// The way chosen and what it has found under the pointer; the application record holds one.
struct WayChoice {
    int32_t way = DragWay;
    bool found = false;     // a window or monitor is under the pointer
    RECT area = {};         // its area on the screen, cut to the frozen picture
    HWND window = nullptr;  // the window way's window, which the snip's address comes from
    bool pressed = false;   // the button went down on the frozen screen in this way
};
