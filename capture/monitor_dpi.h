// The resolution of the monitor under a screen point, as a per-monitor-aware program sees it.
#pragma once

#include <windows.h>

// The effective DPI of the monitor that holds the screen point (the nearest one when none does):
// the monitor's own where the system tells it (Windows 8.1 on), the system's DPI before.
UINT MonitorDpiAt(POINT point);
