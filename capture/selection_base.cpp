// What both selection shapes share: binding to the snapshot, the target window, the repaint.
#include "capture/selection_base.h"

#include "capture/screen_snapshot.h"

#include <cstdlib>

Gdiplus::Rect& NormalizeRect(Gdiplus::Rect& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    rect.X = x1 < x2 ? x1 : x2;
    rect.Y = y1 < y2 ? y1 : y2;
    rect.Width = std::abs(x2 - x1);
    rect.Height = std::abs(y2 - y1);
    return rect;
}

void SelectionBase::StartAt(HWND window, ScreenSnapshot* snapshotToUse, int32_t x, int32_t y) {
    snapshot = snapshotToUse;
    // Move the window beyond its own bottom-right corner, which is that of all monitors, for a
    // moment, so that WindowFromPoint finds the window the user pressed on in the frozen picture.
    // The press point is in client coordinates; the window's origin makes it a screen point.
    RECT bounds;
    GetWindowRect(window, &bounds);
    SetWindowPos(window, nullptr, bounds.right + 1, bounds.bottom + 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    targetWindow = WindowFromPoint(POINT{bounds.left + x, bounds.top + y});
    SetWindowPos(window, nullptr, bounds.left, bounds.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Begin(window, x, y);
}

void SelectionBase::Reset() {
    snapshot = nullptr;
    targetWindow = nullptr;
    Release();
}

void SelectionBase::Redraw(HDC dc) {
    if (!snapshot) return;
    snapshot->Draw(dc);
    Paint(dc);
}
