// The monitor's DPI: shcore's GetDpiForMonitor where it exists, the screen's LOGPIXELSX before.
#include "capture/monitor_dpi.h"

namespace {

constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Looked up when the program runs: linked by name, shcore.dll would keep it from starting on Windows 7.
DpiForMonitor FindDpiForMonitor() {
    HMODULE shcore = LoadLibraryA("shcore.dll");
    return shcore ? reinterpret_cast<DpiForMonitor>(
                        reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT MonitorDpiAt(POINT point) {
    static const DpiForMonitor dpiForMonitor = FindDpiForMonitor();
    UINT x = 0, y = 0;
    if (dpiForMonitor &&
        SUCCEEDED(dpiForMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &x, &y)) && x > 0)
        return x;
    return SystemDpi();
}
