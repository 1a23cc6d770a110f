// The loupe on the frozen screen: when it shows, what it is given to show, and its repaints.
#include "app/capture_window.h"

#include "capture/monitor_dpi.h"
#include "capture/selection_base.h"
#include "settings/settings_store.h"

bool CaptureWnd::LoupeShown() const { return state != Idle && (Settings.Magnifier != 0 || loupe.shownByKeys); }

void CaptureWnd::ToggleLoupe() {
    if (state == Idle) return;
    const bool show = !LoupeShown();
    loupe.shownByKeys = false;
    // Shown or not, the choice is in use now; a registry that refuses it only forgets it for the next run.
    SetMagnifier(show ? 1 : 0);
    if (show) {
        POINT at = PointerPosition();
        ScreenToClient(captureWindow, &at);
        ShowLoupeAt(at.x, at.y);
    } else {
        loupe.HideFrom(captureWindow, snapshot, selection);
    }
}

void CaptureWnd::ShowLoupeForKeys() {
    if (LoupeShown()) return;
    loupe.shownByKeys = true;
    POINT at = PointerPosition();
    ScreenToClient(captureWindow, &at);
    ShowLoupeAt(at.x, at.y);
}

void CaptureWnd::ShowLoupeAt(int32_t x, int32_t y) {
    if (!LoupeShown()) return;
    SIZE size;
    const bool sized = ReadoutSize(&size);
    loupe.ShowOn(captureWindow, snapshot, selection, LoupeSceneAt(POINT{x, y}, sized ? &size : nullptr));
}

void CaptureWnd::PaintWithLoupe(HDC dc) {
    POINT at = PointerPosition();
    ScreenToClient(captureWindow, &at);
    SIZE size;
    const bool sized = ReadoutSize(&size);
    loupe.Paint(dc, snapshot, selection, LoupeSceneAt(at, sized ? &size : nullptr));
}

LoupeScene CaptureWnd::LoupeSceneAt(POINT at, const SIZE* size) {
    POINT onScreen = at;
    ClientToScreen(captureWindow, &onScreen);
    HMONITOR monitor = MonitorFromPoint(onScreen, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) info.rcMonitor = VirtualScreenRect();
    // The monitor in the window's coordinates, which are the picture's.
    POINT corners[2] = {{info.rcMonitor.left, info.rcMonitor.top}, {info.rcMonitor.right, info.rcMonitor.bottom}};
    ScreenToClient(captureWindow, &corners[0]);
    ScreenToClient(captureWindow, &corners[1]);
    LoupeScene scene;
    scene.pointer = at;
    scene.direction = loupe.DirectionTo(at, state == Selecting);
    scene.monitor = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    scene.dpi = MonitorDpiAt(onScreen);
    scene.position = onScreen;
    scene.size = size;
    return scene;
}

bool CaptureWnd::ReadoutSize(SIZE* size) {
    // A window or monitor chosen under the pointer is snipped whole.
    if (state == Armed && choice.way != DragWay && choice.found) {
        *size = SIZE{choice.area.right - choice.area.left, choice.area.bottom - choice.area.top};
        return true;
    }
    if (state != Selecting || !selection) return false;
    const Gdiplus::Rect bounds = selection->Bounds();
    // A rectangle's snip holds the press and the release pixel: one more than the corners are apart.
    const LONG grow = dragKind == RectangleKind ? 1 : 0;
    *size = SIZE{bounds.Width + grow, bounds.Height + grow};
    return true;
}
