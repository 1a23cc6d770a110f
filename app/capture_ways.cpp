// The window and monitor ways of the frozen screen: Tab's cycle, the outline of what is under the
// pointer, and its snip as a rectangle selection of that area; and R's rectangle on the last area.
#include "app/capture_ways.h"

#include <algorithm>
#include <new>

#include "app/capture_window.h"
#include "capture/rect_selection.h"
#include "settings/last_area.h"
#include "settings/settings_store.h"

namespace {

constexpr int32_t kWayCount = 3;

// The four bands of an outline `width` pixels wide inside `area`: top, bottom, left, right.
void OutlineBands(const RECT& area, int32_t width, RECT bands[4]) {
    const LONG w = width;
    bands[0] = RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + w)};
    bands[1] = RECT{area.left, std::max(area.top, area.bottom - w), area.right, area.bottom};
    bands[2] = RECT{area.left, area.top, std::min(area.right, area.left + w), area.bottom};
    bands[3] = RECT{std::max(area.left, area.right - w), area.top, area.right, area.bottom};
}

// The outline's width: the pen's, and at least one pixel, so that a pen of width 0 still shows what
// a click would snip.
int32_t OutlineWidth() { return std::max<int32_t>(Settings.PenWidth, 1); }

// More monitors than any desk has; those beyond are left out.
constexpr int kMaxMonitors = 32;

struct MonitorRects {
    RECT rects[kMaxMonitors];
    int count = 0;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    auto* monitors = reinterpret_cast<MonitorRects*>(data);
    if (monitors->count < kMaxMonitors) monitors->rects[monitors->count++] = *rect;
    return TRUE;
}

bool SameFind(const WayChoice& a, const WayChoice& b) {
    return a.found == b.found && (!a.found || (EqualRect(&a.area, &b.area) && a.window == b.window));
}

}  // namespace

ChoosingWay NextWay(int32_t way, bool backwards) {
    const int32_t current = way >= 0 && way < kWayCount ? way : DragWay;
    return static_cast<ChoosingWay>((current + (backwards ? kWayCount - 1 : 1)) % kWayCount);
}

RECT CutToMonitors(const RECT& area, const RECT* monitors, int count) {
    RECT cut = {};
    for (int i = 0; i < count; ++i) {
        RECT part;
        if (IntersectRect(&part, &area, &monitors[i])) UnionRect(&cut, &cut, &part);
    }
    return cut;
}

RECT CaptureWnd::FrozenArea() const {
    return RECT{snapshot.origin.x, snapshot.origin.y, snapshot.origin.x + snapshot.width,
                snapshot.origin.y + snapshot.height};
}

void CaptureWnd::SwitchWay(bool backwards) {
    if (state != Armed) return;
    choice.way = NextWay(choice.way, backwards);
    choice.pressed = false;
    POINT at = PointerPosition();
    ScreenToClient(captureWindow, &at);
    ChooseAt(at.x, at.y);
    UpdateCursor();
}

void CaptureWnd::ChooseAt(int32_t x, int32_t y) {
    WayChoice next = choice;
    next.found = false;
    next.window = nullptr;
    const RECT frozen = FrozenArea();
    const POINT at = {x + snapshot.origin.x, y + snapshot.origin.y};
    if (choice.way == WindowWay) {
        if (const WindowRecord* window = windows.At(at, frozen)) {
            next.found = true;
            next.area = SnipAreaOf(*window, frozen);
            next.window = window->handle;
        }
    } else if (choice.way == MonitorWay) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        HMONITOR under = MonitorFromPoint(at, MONITOR_DEFAULTTONULL);
        next.found =
            under && GetMonitorInfoA(under, &monitor) && IntersectRect(&next.area, &monitor.rcMonitor, &frozen);
    }
    if (SameFind(next, choice)) return;
    InvalidateOutline();
    choice = next;
    InvalidateOutline();
    // At once, as a drag's rectangle follows the pointer.
    UpdateWindow(captureWindow);
}

void CaptureWnd::InvalidateOutline() {
    if (!choice.found) return;
    RECT bands[4];
    OutlineBands(choice.area, OutlineWidth(), bands);
    for (RECT& band : bands) {
        OffsetRect(&band, -snapshot.origin.x, -snapshot.origin.y);
        InvalidateRect(captureWindow, &band, FALSE);
    }
}

void CaptureWnd::DrawChoice(HDC dc) {
    if (choice.way == DragWay || !choice.found) return;
    HBRUSH pen = CreateSolidBrush(Settings.PenColor & 0x00FFFFFF);
    RECT bands[4];
    OutlineBands(choice.area, OutlineWidth(), bands);
    for (RECT& band : bands) {
        OffsetRect(&band, -snapshot.origin.x, -snapshot.origin.y);
        FillRect(dc, &band, pen);
    }
    DeleteObject(pen);
}

void CaptureWnd::SnipChoiceAt(int32_t x, int32_t y) {
    choice.pressed = false;
    ChooseAt(x, y);
    if (!choice.found) return;  // over no window a click does nothing
    // A monitor's snip comes from the window under the pointer, as the capture froze it.
    const WindowRecord* under = windows.At(POINT{x + snapshot.origin.x, y + snapshot.origin.y}, FrozenArea());
    SnipArea(choice.area, choice.way == WindowWay ? choice.window : under ? under->handle : nullptr);
}

void CaptureWnd::SnipArea(const RECT& area, HWND target) {
    state = Selecting;
    dragKind = RectangleKind;
    selection = new (std::nothrow) RectSelection;
    const int32_t left = area.left - snapshot.origin.x, top = area.top - snapshot.origin.y;
    if (selection) selection->StartFor(captureWindow, &snapshot, left, top, target);
    // The last pixel of the area, as a release there ends a drag.
    FinishSelection(area.right - 1 - snapshot.origin.x, area.bottom - 1 - snapshot.origin.y);
}

void CaptureWnd::StartLastArea() {
    if (state != Armed) return;
    MonitorRects monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    RECT stored = {}, area;
    const bool loaded = LoadLastArea(&stored);
    const RECT onMonitors = CutToMonitors(stored, monitors.rects, monitors.count);
    const RECT frozen = FrozenArea();
    if (!loaded || !IntersectRect(&area, &onMonitors, &frozen)) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    // The rectangle takes the place of a window's or monitor's outline.
    InvalidateOutline();
    choice = WayChoice{};
    UpdateWindow(captureWindow);
    // As if pressed on the area's top-left pixel with the pointer moved to its bottom-right one.
    PressAt(area.left - snapshot.origin.x, area.top - snapshot.origin.y, RectangleKind);
    PutPointerAt(POINT{area.right - 1, area.bottom - 1});
    UpdateCursor();
}

void CaptureWnd::KeepLastArea() {
    const Gdiplus::Rect bounds = selection->Bounds();
    if (bounds.Width <= 0 || bounds.Height <= 0) return;
    const LONG left = bounds.X + snapshot.origin.x, top = bounds.Y + snapshot.origin.y;
    StoreLastArea(RECT{left, top, left + bounds.Width, top + bounds.Height});
}
