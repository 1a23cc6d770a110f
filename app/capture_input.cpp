// The capture cycle's input: the mouse drag, the keys of the frozen screen and the cursor they show.
#include "app/capture_window.h"

#include <cstdlib>
#include <new>

#include "capture/freehand_selection.h"
#include "capture/rect_selection.h"
#include "res/resource.h"
#include "settings/settings_store.h"

namespace {

// Under Wine the release over another program's window that was never active goes to that window
// despite the mouse capture. While a drag holds the mouse, this hook sees every release and posts it
// to the window holding the capture, in its coordinates; where the capture works as on Windows, the
// first of the two ends the drag and the other finds none. The hook runs on the thread that set it,
// whose capture window that is.
LRESULT CALLBACK WatchRelease(int code, WPARAM message, LPARAM data) {
    HWND holder = GetCapture();
    if (code == HC_ACTION && message == WM_LBUTTONUP && holder) {
        POINT at = reinterpret_cast<const MSLLHOOKSTRUCT*>(data)->pt;
        ScreenToClient(holder, &at);
        PostMessageA(holder, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Where an arrow's step from `from` ends: on the monitor nearest to its target, stopping at that
// monitor's edges, as the system keeps the pointer on the monitors.
POINT StepOntoScreen(POINT from, POINT step) {
    const POINT target = {from.x + step.x, from.y + step.y};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST), &monitor))
        monitor.rcMonitor = VirtualScreenRect();
    return StepWithin(from, step, monitor.rcMonitor);
}

}  // namespace

SelectionKind SelectionKindFor(bool shiftHeld) {
    if (Settings.SelectMode == 2) return shiftHeld ? FreehandKind : RectangleKind;
    return shiftHeld ? RectangleKind : FreehandKind;
}

SelectionKind CurrentSelectionKind() { return SelectionKindFor((GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0); }

void CaptureWnd::HoldMouse() {
    SetCapture(captureWindow);
    if (!releaseWatch) releaseWatch = SetWindowsHookExA(WH_MOUSE_LL, WatchRelease, GetModuleHandleA(nullptr), 0);
}

void CaptureWnd::LetGoOfMouse() {
    if (releaseWatch) UnhookWindowsHookEx(releaseWatch);
    releaseWatch = nullptr;
    ReleaseCapture();
}

bool IsSecondClick(DWORD firstTime, POINT firstAt, DWORD time, POINT at, UINT doubleClickTime, SIZE doubleClickArea) {
    // Signed: a press stamped a little before the first one's handling is still close to it in time.
    const LONG elapsed = static_cast<LONG>(time - firstTime);
    return elapsed < static_cast<LONG>(doubleClickTime) && std::labs(at.x - firstAt.x) < doubleClickArea.cx / 2 &&
           std::labs(at.y - firstAt.y) < doubleClickArea.cy / 2;
}

bool CaptureWnd::IsSecondPressOfTrayClick(int32_t x, int32_t y) {
    if (!trayPressed) return false;
    POINT at = {x, y};
    ClientToScreen(captureWindow, &at);
    return IsSecondClick(trayPressTime, trayPressAt, static_cast<DWORD>(GetMessageTime()), at, GetDoubleClickTime(),
                         SIZE{GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)});
}

void CaptureWnd::OnButtonDown(int32_t x, int32_t y) {
    // The second press of a double-click on the tray icon would snip a dot: the capture stays armed.
    if (IsSecondPressOfTrayClick(x, y)) return;
    // The window and monitor ways snip at the release of a press made on the frozen screen.
    if (state == Armed && choice.way != DragWay) {
        choice.pressed = true;
        return;
    }
    PressAt(x, y, CurrentSelectionKind());
}

void CaptureWnd::PressAt(int32_t x, int32_t y, SelectionKind kind) {
    if (state != Armed) return;
    state = Selecting;
    dragKind = kind;
    if (dragKind == RectangleKind) {
        selection = new (std::nothrow) RectSelection;
    } else {
        selection = new (std::nothrow) FreehandSelection;
    }
    // Without a selection the drag draws nothing and its release only hides the window.
    if (selection) selection->StartAt(captureWindow, &snapshot, x, y);
    loupe.PressAt(POINT{x, y});
    // The readout gives the snip's size from the press on.
    ShowLoupeAt(x, y);
    // The release ends the drag wherever it happens, over another window too.
    HoldMouse();
}

void CaptureWnd::OnMouseMove(int32_t x, int32_t y) {
    if (keyPointer.placed) {
        POINT at = {x, y};
        ClientToScreen(captureWindow, &at);
        // The report of a step of the keys, or Wine's of a place they moved the pointer from: the
        // selection has had the keys' steps already.
        if (keyPointer.Echoes(at, static_cast<DWORD>(GetMessageTime()))) return;
        keyPointer.Forget();
    }
    MoveSelectionTo(x, y);
}

void CaptureWnd::MoveSelectionTo(int32_t x, int32_t y) {
    if (state == Armed) ChooseAt(x, y);
    if (state == Selecting && selection) selection->Move(captureWindow, x, y);
    ShowLoupeAt(x, y);
}

void CaptureWnd::OnButtonUp(int32_t x, int32_t y) {
    if (state == Selecting) {
        FinishSelection(x, y);
    } else if (state == Armed && choice.pressed) {
        SnipChoiceAt(x, y);
    }
}

void CaptureWnd::OnKeyDown(UINT key, bool repeat) {
    switch (key) {
    case VK_ESCAPE: CancelCapture(); break;
    case VK_SHIFT: UpdateCursor(); break;
    case VK_TAB: SwitchWay((GetKeyState(VK_SHIFT) & 0x8000) != 0); break;
    case 'R': StartLastArea(); break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: NudgePointer(key); break;
    case VK_RETURN:
    case VK_SPACE: OnEnterOrSpaceDown(key, repeat); break;
    case 'L':
        if (!repeat) ToggleLoupe();
        break;
    }
}

void CaptureWnd::OnEnterOrSpaceDown(UINT key, bool repeat) {
    // A held key acts once. Wine forgets a held key that the X keyboard does not hold (one sent
    // by another program) at the next pointer event, and its repeats then come without the repeat
    // flag: only its key-up ends the hold.
    if (repeat || key == heldPressKey) return;
    heldPressKey = key;
    if (state == Armed && choice.way == DragWay) {
        PressAtPointer();
    } else if (state != Idle) {
        // The release, or a window's or monitor's snip, waits for the key's own key-up: until then the
        // shown capture window takes the key's repeats, which would otherwise reach the window that
        // comes to the front (a dialog's OK).
        releaseKey = key;
    }
}

void CaptureWnd::NudgePointer(UINT arrowKey) {
    if (state == Idle) return;
    ShowLoupeForKeys();
    const POINT from = PointerPosition();
    const POINT to = StepOntoScreen(from, ArrowStep(arrowKey, (GetKeyState(VK_CONTROL) & 0x8000) != 0));
    if (to.x != from.x || to.y != from.y) PutPointerAt(to);
}

void CaptureWnd::PutPointerAt(POINT to) {
    keyPointer.MovedTo(PointerPosition(), to, GetTickCount());
    SetCursorPos(to.x, to.y);
    // The selection takes the step at once: the system's report of the move may come after the
    // next key, or merged with the next step's, and a corner of an outline would be lost.
    POINT client = to;
    ScreenToClient(captureWindow, &client);
    MoveSelectionTo(client.x, client.y);
}

void CaptureWnd::PressAtPointer() {
    const POINT at = ClientPointerPosition();
    // Shift as it was at this key's press (the state that goes with the message being handled),
    // not as it is by the time a busy machine gets to it.
    PressAt(at.x, at.y, SelectionKindFor((GetKeyState(VK_SHIFT) & 0x8000) != 0));
}

void CaptureWnd::ReleaseAtPointer() {
    const POINT at = ClientPointerPosition();
    if (state == Selecting) {
        FinishSelection(at.x, at.y);
    } else if (state == Armed && choice.way != DragWay) {
        SnipChoiceAt(at.x, at.y);
    }
}

POINT CaptureWnd::ClientPointerPosition() const {
    POINT at = PointerPosition();
    ScreenToClient(captureWindow, &at);
    return at;
}

POINT CaptureWnd::PointerPosition() const {
    // Where the keys put the pointer, even while Wine still reports it at the place it left.
    if (keyPointer.placed) return keyPointer.at;
    POINT at = {0, 0};
    GetCursorPos(&at);
    return at;
}

void CaptureWnd::OnKeyUp(UINT key) {
    if (key == VK_SHIFT) UpdateCursor();
    if (key == heldPressKey) heldPressKey = 0;
    if (key == releaseKey) {
        releaseKey = 0;
        ReleaseAtPointer();
    }
    if (key == (registeredHotKey & 0xFF)) OnHotKeyReleased();
}

void CaptureWnd::UpdateCursor() {
    HCURSOR cursor;
    if (state == Armed || state == Selecting) {
        int32_t kind = dragKind;
        // The window and monitor ways snip rectangles.
        if (state == Armed) kind = choice.way == DragWay ? CurrentSelectionKind() : RectangleKind;
        const int id = kind == RectangleKind ? IDC_CURSOR_RECT : IDC_CURSOR_FREEHAND;
        cursor = LoadCursorA(AppInstance, MAKEINTRESOURCEA(id));
    } else {
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    SetCursor(cursor);
}
