// The capture window: its procedure, start-up and teardown, and the capture cycle.
#include "app/capture_window.h"

#include <windowsx.h>

#include <new>

#include "app/tray_icon.h"
#include "capture/freehand_selection.h"
#include "capture/rect_selection.h"
#include "output/save_command.h"
#include "res/resource.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"

HINSTANCE AppInstance = nullptr;

namespace {

const char kCaptureClassName[] = "Fenrik.CaptureWnd";
const char kClipboardBusyText[] =
    "Die Zwischenablage ist gerade von einem anderen Programm belegt. Der Ausschnitt lässt sich mit „Speichern "
    "als...“ sichern.";

bool fitInProgress = false;

}  // namespace

LRESULT CALLBACK CaptureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* app = reinterpret_cast<CaptureWnd*>(GetWindowLongPtrA(window, 0));
    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);

    switch (message) {
    case WM_NCCREATE:
        app = static_cast<CaptureWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(app));
        app->captureWindow = window;
        return 1;
    case WM_CREATE: PostMessageA(window, WM_APP_INIT, 0, 0); return 0;
    case WM_DESTROY: app->OnDestroy(); return 0;
    case WM_PAINT: app->OnPaint(); return 0;
    case WM_CANCELMODE: app->CancelCapture(); return 0;
    case WM_SETCURSOR: app->UpdateCursor(); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) app->CancelCapture();
        if (wParam == VK_SHIFT) app->UpdateCursor();
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SHIFT) app->UpdateCursor();
        return 0;
    case WM_COMMAND: app->OnCommand(LOWORD(wParam)); return 0;
    case WM_INITMENUPOPUP: app->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_MOUSEMOVE: app->OnMouseMove(x, y); return 0;
    case WM_LBUTTONDOWN: app->OnButtonDown(x, y); return 0;
    case WM_LBUTTONUP: app->OnButtonUp(x, y); return 0;
    case WM_HOTKEY: app->StartCapture(); return 0;
    case WM_APP_INIT:
        if (app->CompleteStartup()) return 0;
        MessageBoxA(window, "Out of resources.", "Fenrik", MB_ICONERROR);
        // Without an icon and a hot key the user could neither reach nor end the tool.
        DestroyWindow(app->ownerWindow ? app->ownerWindow : window);
        return -1;
    case WM_TRAY_NOTIFY:
        if (lParam == WM_LBUTTONDOWN) app->StartCapture();
        if (lParam == WM_RBUTTONDOWN) app->ShowTrayMenu();
        return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED: app->FollowDisplayChange(); break;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) app->FollowDisplayChange();
        break;
    }
    if (app && app->taskbarCreatedMessage && message == app->taskbarCreatedMessage) {
        // A restarted shell has lost the icon.
        NotifyTrayIcon(window, NIM_ADD);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCaptureClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CaptureWndProc;
    windowClass.cbWndExtra = sizeof(CaptureWnd*);
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszClassName = kCaptureClassName;
    return RegisterClassA(&windowClass);
}

SelectionKind CurrentSelectionKind() {
    const bool shiftHeld = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    if (Settings.SelectMode == 2) return shiftHeld ? FreehandKind : RectangleKind;
    return shiftHeld ? RectangleKind : FreehandKind;
}

CaptureWnd::~CaptureWnd() {
    DeleteSelection();
    snapshot.Release();
}

bool CaptureWnd::CreateWindows(HINSTANCE instance) {
    if (!RegisterCaptureClass(instance)) return false;
    LoadSettings();
    taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
    ownerWindow = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, this);
    captureWindow =
        CreateWindowExA(0, kCaptureClassName, "Fenrik", WS_POPUP, 0, 0, 1, 1, ownerWindow, nullptr, instance, this);
    return captureWindow != nullptr;
}

bool CaptureWnd::CompleteStartup() {
    if (!FitToScreen()) return false;
    NotifyTrayIcon(captureWindow, NIM_ADD);
    RegisterCaptureHotKey();
    return true;
}

bool CaptureWnd::FitToScreen() {
    if (fitInProgress) return false;
    fitInProgress = true;
    const RECT area = VirtualScreenRect();
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    SetWindowPos(captureWindow, nullptr, area.left, area.top, width, height, SWP_NOZORDER);
    const bool ok = snapshot.Allocate(captureWindow, width, height, POINT{area.left, area.top});
    fitInProgress = false;
    return ok;
}

void CaptureWnd::FollowDisplayChange() {
    // A moved taskbar changes the work area, not the screens.
    if (snapshot.Holds(VirtualScreenRect())) return;
    // The frozen picture and the last selection belong to the old layout.
    if (state != Idle) CancelCapture();
    DeleteSelection();
    // Without the memory the snapshot stays empty, never of the old size; the next capture tries again.
    FitToScreen();
}

void CaptureWnd::OnDestroy() {
    UnregisterHotKey(captureWindow, CAPTURE_HOTKEY_ID);
    snapshot.Release();
    DeleteSelection();
    RemoveTrayIcon();
    PostQuitMessage(0);
}

void CaptureWnd::StartCapture() {
    DeleteSelection();
    if (!snapshot.Holds(VirtualScreenRect()) && !FitToScreen()) {
        CancelCapture();
        ShowTrayBalloon(captureWindow, "Für den Bildschirm reicht der Speicher nicht.");
        return;
    }
    snapshot.Grab();
    SetForegroundWindow(ownerWindow);
    // Above every always-on-top window, so that nothing covers the frozen screen or takes its clicks.
    SetWindowPos(captureWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(captureWindow, SW_SHOW);
    state = Armed;
}

void CaptureWnd::CancelCapture() {
    if (state == Selecting && selection) selection->End(captureWindow, 0, 0);
    ShowWindow(captureWindow, SW_HIDE);
    state = Idle;
}

void CaptureWnd::OnButtonDown(int32_t x, int32_t y) {
    if (state != Armed) return;
    state = Selecting;
    dragKind = CurrentSelectionKind();
    DeleteSelection();
    if (dragKind == RectangleKind) {
        selection = new (std::nothrow) RectSelection;
    } else {
        selection = new (std::nothrow) FreehandSelection;
    }
    // Without a selection the drag draws nothing and its release only hides the window.
    if (selection) selection->StartAt(captureWindow, &snapshot, x, y);
}

void CaptureWnd::OnMouseMove(int32_t x, int32_t y) {
    if (state == Selecting && selection) selection->Move(captureWindow, x, y);
}

void CaptureWnd::OnButtonUp(int32_t x, int32_t y) {
    if (state != Selecting) return;
    bool published = true;
    if (selection) {
        selection->End(captureWindow, x, y);
        published = selection->CopyToClipboard(captureWindow) != CopyOutcome::NotPublished;
    }
    ShowWindow(captureWindow, SW_HIDE);
    state = Idle;
    if (!published) ShowTrayBalloon(captureWindow, kClipboardBusyText);
}

void CaptureWnd::UpdateCursor() {
    HCURSOR cursor;
    if (state == Armed || state == Selecting) {
        const int32_t kind = state == Armed ? CurrentSelectionKind() : dragKind;
        const int id = kind == RectangleKind ? IDC_CURSOR_RECT : IDC_CURSOR_FREEHAND;
        cursor = LoadCursorA(AppInstance, MAKEINTRESOURCEA(id));
    } else {
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    SetCursor(cursor);
}

void CaptureWnd::DeleteSelection() {
    if (!selection) return;
    selection->Reset();
    delete selection;
    selection = nullptr;
}

void CaptureWnd::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(captureWindow, &paint);
    if (selection) {
        selection->Redraw(dc);
    } else if (state == Armed) {
        // Before the first press the window must show the screen as it was grabbed. Windows leaves
        // those pixels in place under the new window; Wine fills it black. Drawing the snapshot gives
        // the same picture on both.
        snapshot.Draw(dc);
    }
    EndPaint(captureWindow, &paint);
}

void CaptureWnd::OnCommand(WORD id) {
    switch (id) {
    case ID_SETTINGS: {
        SettingsDialog dialog;
        dialog.ShowModal(captureWindow);
        RegisterCaptureHotKey();
        break;
    }
    case ID_ABOUT: DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUT), captureWindow, AboutDialogProc, 0); break;
    case ID_EXIT: DestroyWindow(ownerWindow); break;
    case ID_SAVE_AS: ShowSaveAsDialog(); break;
    case ID_CAPTURE_NOW: StartCapture(); break;
    }
}

void CaptureWnd::ShowSaveAsDialog() {
    wchar_t path[kSaveAsPathCapacity];
    const char* mimeType = nullptr;
    if (!AskSaveAsPath(ownerWindow, path, &mimeType)) return;
    // A capture started while the dialog was open may have replaced or removed the selection.
    SaveSnippetAs(ownerWindow, selection, path, mimeType);
}

void CaptureWnd::OnInitMenuPopup(HMENU menu) {
    EnableMenuItem(menu, ID_SAVE_AS, MF_BYCOMMAND | (selection ? MF_ENABLED : MF_GRAYED));
}
