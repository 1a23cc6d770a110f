// The capture window: its procedure, start-up and teardown, and the capture cycle.
#include "app/capture_window.h"

#include <windowsx.h>

#include "app/tray_icon.h"
#include "capture/selection_base.h"
#include "output/save_command.h"
#include "res/resource.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"

HINSTANCE AppInstance = nullptr;

namespace {

const char kCaptureClassName[] = "Fenrik.CaptureWnd";
const wchar_t kClipboardBusyText[] =
    L"Die Zwischenablage ist gerade von einem anderen Programm belegt. Der Ausschnitt lässt sich mit „Speichern "
    L"als...“ sichern.";
const wchar_t kNoMemoryForSnippetText[] = L"Für diesen Ausschnitt reicht der Speicher nicht.";

bool fitInProgress = false;

void Discard(SelectionBase*& selection) {
    if (!selection) return;
    selection->Reset();
    delete selection;
    selection = nullptr;
}

// A menu open in front when a capture starts is in the frozen picture; closed now, it cannot keep
// the mouse from the frozen screen. Windows closes another program's menu when that program loses
// the front; Wine leaves it open with the mouse, so the first drag would only close it.
void CloseMenuInFront() {
    GUITHREADINFO front = {};
    front.cbSize = sizeof front;
    if (!GetGUIThreadInfo(0, &front) || !(front.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) || !front.hwndMenuOwner)
        return;
    if (GetWindowThreadProcessId(front.hwndMenuOwner, nullptr) == GetCurrentThreadId()) {
        EndMenu();
        return;
    }
    // The default window procedure ends the menu on WM_CANCELMODE. A program that hangs costs a bounded wait.
    SendMessageTimeoutW(front.hwndMenuOwner, WM_CANCELMODE, 0, 0, SMTO_ABORTIFHUNG, 300, nullptr);
}

// What the balloon says of a snip that did not reach the clipboard; null when there is nothing to say.
const wchar_t* CopyFailureText(CopyOutcome outcome) {
    switch (outcome) {
    case CopyOutcome::NoMemory: return kNoMemoryForSnippetText;
    case CopyOutcome::NotPublished: return kClipboardBusyText;
    case CopyOutcome::Published:
    case CopyOutcome::NoSnippet: break;
    }
    return nullptr;
}

struct OwnedWindowSearch {
    HWND owner, skipped[2];
    HWND found;
};

BOOL CALLBACK TakeOwnedWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<OwnedWindowSearch*>(data);
    char className[8] = {};
    GetClassNameA(window, className, sizeof className);
    if (window == search->skipped[0] || window == search->skipped[1] || lstrcmpA(className, "#32770") != 0 ||
        !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != search->owner)
        return TRUE;
    search->found = window;
    return FALSE;
}

// A visible dialog or message box of this thread that `owner` owns, other than the two given (either
// may be null); null when there is none. The save dialog has no handle of ours: it is found this way.
HWND OwnedWindowOtherThan(HWND owner, HWND skipped, HWND alsoSkipped) {
    OwnedWindowSearch search = {owner, {skipped, alsoSkipped}, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), TakeOwnedWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A dialog of the tool that is already open comes to the front, with whatever it has open itself.
void BringForward(HWND dialog) { SetForegroundWindow(GetLastActivePopup(dialog)); }

}  // namespace

LRESULT CALLBACK CaptureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* app = reinterpret_cast<CaptureWnd*>(GetWindowLongPtrA(window, 0));
    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);

    switch (message) {
    case WM_NCCREATE:
        // Only the window's own creation: a repeat sent by another program carries no record of ours.
        if (app) return 1;
        app = static_cast<CaptureWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(app));
        app->captureWindow = window;
        return 1;
    case WM_CREATE: PostMessageA(window, WM_APP_INIT, 0, 0); return 0;
    case WM_DESTROY: app->OnDestroy(); return 0;
    case WM_PAINT: app->OnPaint(); return 0;
    case WM_CANCELMODE: app->CancelCapture(); return 0;
    case WM_CLOSE:
        // Alt+F4 on the frozen screen ends the capture, not the tool; nor may it end a snip being published.
        if (app->state == Idle && !app->publishing) break;
        app->CancelCapture();
        return 0;
    case WM_ACTIVATEAPP:
        // Another program has come to the front: the frozen screen behind it must not take a stray click.
        if (!wParam && app->state != Idle) app->CancelCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse during a drag: the release would never arrive.
        if (app->state == Selecting && reinterpret_cast<HWND>(lParam) != window) app->CancelCapture();
        return 0;
    case WM_SETCURSOR: app->UpdateCursor(); return 0;
    case WM_KEYDOWN: app->OnKeyDown(static_cast<UINT>(wParam), (HIWORD(lParam) & KF_REPEAT) != 0); return 0;
    case WM_KEYUP: app->OnKeyUp(static_cast<UINT>(wParam)); return 0;
    case WM_SYSKEYUP:
        // F10 and the Alt combinations are released as system keys, which keep their default processing.
        app->OnKeyUp(static_cast<UINT>(wParam));
        break;
    case WM_COMMAND: app->OnCommand(LOWORD(wParam)); return 0;
    case WM_INITMENUPOPUP: app->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_MOUSEMOVE: app->OnMouseMove(x, y); return 0;
    case WM_LBUTTONDOWN: app->OnButtonDown(x, y); return 0;
    case WM_LBUTTONUP: app->OnButtonUp(x, y); return 0;
    case WM_HOTKEY: app->OnHotKey(); return 0;
    case WM_HOTKEY_RELEASED: app->OnHotKeyReleased(); return 0;
    case WM_RENDERFORMAT: app->clipboardPng.Render(static_cast<UINT>(wParam)); return 0;
    case WM_RENDERALLFORMATS: app->clipboardPng.RenderBeforeLeaving(window); return 0;
    case WM_DESTROYCLIPBOARD: app->clipboardPng.Forget(); return 0;
    case WM_TIMER: app->OnTimer(wParam); return 0;
    case WM_APP_INIT:
        if (app->startedUp) return 0;
        app->startedUp = true;
        if (app->CompleteStartup()) return 0;
        MessageBoxW(window, L"Out of resources.", L"Fenrik", MB_ICONERROR);
        // Without an icon and a hot key the user could neither reach nor end the tool.
        DestroyWindow(app->ownerWindow ? app->ownerWindow : window);
        return -1;
    case WM_TRAY_NOTIFY:
        if (lParam == WM_LBUTTONDOWN) app->StartCaptureFromTray();
        if (lParam == WM_RBUTTONDOWN) app->ShowTrayMenu();
        return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED: app->FollowDisplayChange(); break;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) app->FollowDisplayChange();
        break;
    }
    if (app && app->taskbarCreatedMessage && message == app->taskbarCreatedMessage) {
        // A restarted shell has lost the icon, and with it a countdown's.
        app->countdown.End(window);
        AddTrayIconAgain(window);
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

CaptureWnd::~CaptureWnd() {
    DeleteSelection();
    ReplacePublished(nullptr);
    snapshot.Release();
}

bool CaptureWnd::CreateWindows(HINSTANCE instance) {
    if (!RegisterCaptureClass(instance)) return false;
    LoadSettings();
    // What the frozen screen shows before a press besides the picture, under the loupe too.
    loupe.drawOverGround = [this](HDC dc) {
        if (state == Armed) DrawChoice(dc);
    };
    taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
    ownerWindow = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, this);
    captureWindow =
        CreateWindowExA(0, kCaptureClassName, "Fenrik", WS_POPUP, 0, 0, 1, 1, ownerWindow, nullptr, instance, this);
    return captureWindow != nullptr;
}

bool CaptureWnd::CompleteStartup() {
    if (!FitToScreen()) return false;
    NotifyTrayIcon(captureWindow, NIM_ADD);
    if (!RegisterCaptureHotKey()) ShowHotKeyTakenBalloon();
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
    // A delayed capture would freeze a layout the user did not choose it for.
    countdown.End(captureWindow);
    // Not under a snip being published, which still reads the snapshot: once it is done.
    if (publishing) {
        PostMessageA(captureWindow, WM_DISPLAYCHANGE, 0, 0);
        return;
    }
    // The frozen picture and a drag on it belong to the old layout; the snippet published last
    // keeps a picture of its own.
    if (state != Idle) CancelCapture();
    // Without the memory the snapshot stays empty, never of the old size; the next capture tries again.
    FitToScreen();
}

void CaptureWnd::OnDestroy() {
    if (hotKeyId) UnregisterHotKey(captureWindow, hotKeyId);
    OnHotKeyReleased();
    snapshot.Release();
    DeleteSelection();
    ReplacePublished(nullptr);
    RemoveTrayIcon();
    PostQuitMessage(0);
}

void CaptureWnd::StartCapture() {
    trayPressed = false;
    // Every capture, whatever starts it, is the one a countdown waited for.
    countdown.End(captureWindow);
    // The snip being published still reads the snapshot; a capture asked for meanwhile is dropped.
    if (publishing) return;
    // The mouse may have moved the pointer since the keys last did, and a key-up may have gone to
    // another window while the capture window was hidden.
    keyPointer.Forget();
    heldPressKey = 0;
    loupe.StartCapture();
    releaseKey = 0;
    choice = WayChoice{};
    if (state != Idle) {
        StartAfresh();
        return;
    }
    if (!snapshot.Holds(VirtualScreenRect()) && !FitToScreen()) {
        CancelCapture();
        ShowTrayBalloon(captureWindow, L"Für den Bildschirm reicht der Speicher nicht.");
        return;
    }
    snapshot.Grab();
    windows.Take(GetCurrentProcessId());
    CloseMenuInFront();
    HWND front = GetForegroundWindow();
    dialogInFront = front && GetWindowThreadProcessId(front, nullptr) == GetCurrentThreadId() ? front : nullptr;
    SetForegroundWindow(ownerWindow);
    // Above every always-on-top window, so that nothing covers the frozen screen or takes its clicks.
    SetWindowPos(captureWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(captureWindow, SW_SHOW);
    state = Armed;
}

void CaptureWnd::StartCaptureFromTray() {
    // Taken before the grab, which the double-click time must not include.
    const DWORD pressTime = GetTickCount();
    POINT pressAt = {};
    GetCursorPos(&pressAt);
    RetryHotKey();
    StartCapture();
    if (state != Armed) return;
    // The frozen screen covers the taskbar: the second press of a double-click on the icon lands on it.
    trayPressed = true;
    trayPressTime = pressTime;
    trayPressAt = pressAt;
}

void CaptureWnd::OnHotKey() {
    // Wine ignores MOD_NOREPEAT: a hot key before the key-up of the press that armed is a repeat of
    // it, while the capture is shown and after it. Without the watch, only the shown capture window
    // sees that key-up, and a hidden one takes the next hot key as a new press.
    if (hotKeyDown && (state != Idle || hotKeyWatch)) return;
    hotKeyDown = true;
    WatchHotKeyRelease();
    StartCapture();
}

void CaptureWnd::StartAfresh() {
    // A new grab would freeze the tool's own tint or outline into the picture: the frozen one stays.
    DropDrag(Armed);
    InvalidateRect(captureWindow, nullptr, FALSE);
}

void CaptureWnd::CancelCapture() {
    DropDrag(Idle);
    HideCaptureWindow();
}

void CaptureWnd::HideCaptureWindow() {
    // Hidden while in front, the window leaves the front to a window the system picks (under Wine even
    // a tip window of the shell); a dialog of the tool that was in front before the capture is to be in
    // front again.
    const bool inFront = GetForegroundWindow() == captureWindow;
    ShowWindow(captureWindow, SW_HIDE);
    if (inFront && dialogInFront && IsWindowVisible(dialogInFront) && IsWindowEnabled(dialogInFront))
        SetForegroundWindow(dialogInFront);
    dialogInFront = nullptr;
}

void CaptureWnd::DropDrag(CaptureState next) {
    // The state first: releasing the mouse reports the change of capture at once.
    const bool dragging = state == Selecting;
    state = next;
    if (!dragging) return;
    LetGoOfMouse();
    DeleteSelection();
}

void CaptureWnd::FinishSelection(int32_t x, int32_t y) {
    // Idle before the copy: what arrives while it waits for other programs finds no drag to touch.
    state = Idle;
    LetGoOfMouse();
    CopyOutcome outcome = CopyOutcome::NoSnippet;
    if (selection) {
        selection->End(captureWindow, x, y);
        outcome = PublishSelection();
    }
    HideCaptureWindow();
    if (const wchar_t* text = CopyFailureText(outcome)) ShowTrayBalloon(captureWindow, text);
}

CopyOutcome CaptureWnd::PublishSelection() {
    publishing = true;
    const CopyOutcome outcome = selection->CopyToClipboard(captureWindow);
    publishing = false;
    // A snip without pixels leaves the clipboard as it was, and with it the snippet Save As saves.
    if (outcome == CopyOutcome::NoSnippet) {
        DeleteSelection();
        return outcome;
    }
    KeepLastArea();
    // Published even when the clipboard can't be had: the balloon then points to Save As.
    ReplacePublished(selection);
    selection = nullptr;
    // Save As must find this snippet after later grabs; without a picture of its own it would not,
    // nor could the clipboard's PNG be made from it.
    if (!published->KeepPicture()) {
        ReplacePublished(nullptr);
    } else if (outcome == CopyOutcome::Published) {
        clipboardPng.Offer(published);
    }
    return outcome;
}

void CaptureWnd::DeleteSelection() { Discard(selection); }

void CaptureWnd::ReplacePublished(SelectionBase* next) {
    if (!clipboardPng.KeepReplaced(published)) Discard(published);
    published = next;
}

void CaptureWnd::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(captureWindow, &paint);
    if (LoupeShown()) {
        PaintWithLoupe(dc);
    } else if (selection) {
        selection->Redraw(dc);
    } else if (state == Armed) {
        // Before the first press the window must show the screen as it was grabbed. Windows leaves
        // those pixels in place under the new window; Wine fills it black. Drawing the snapshot gives
        // the same picture on both.
        snapshot.Draw(dc);
        DrawChoice(dc);
    }
    EndPaint(captureWindow, &paint);
}

void CaptureWnd::OnCommand(WORD id) {
    switch (id) {
    case ID_SETTINGS: ShowSettingsDialog(); break;
    case ID_ABOUT: ShowAboutBox(); break;
    case ID_EXIT:
        // Not under a snip being published: it reads the snapshot that the end frees. Posted messages
        // wait until the copy is done.
        if (publishing) {
            PostMessageA(captureWindow, WM_COMMAND, ID_EXIT, 0);
        } else {
            DestroyWindow(ownerWindow);
        }
        break;
    case ID_SAVE_AS: ShowSaveAsDialog(); break;
    case ID_CAPTURE_NOW: StartCapture(); break;
    case ID_CAPTURE_IN_3:
    case ID_CAPTURE_IN_5:
    case ID_CAPTURE_IN_10: countdown.Start(captureWindow, DelayOfCommand(id)); break;
    case ID_CANCEL_DELAY: countdown.End(captureWindow); break;
    }
}

void CaptureWnd::ShowSaveAsDialog() {
    // The tray menu stays usable while the dialog is open: a second command brings it forward.
    if (savingAs) {
        if (HWND open = OwnedWindowOtherThan(ownerWindow, settingsDialog ? settingsDialog->window : nullptr, aboutBox))
            BringForward(open);
        return;
    }
    savingAs = true;
    wchar_t path[kSaveAsPathCapacity];
    const char* mimeType = nullptr;
    // A snip published while the dialog was open replaces the snippet.
    if (AskSaveAsPath(ownerWindow, path, &mimeType)) SaveSnippetAs(ownerWindow, published, path, mimeType);
    savingAs = false;
}

void CaptureWnd::OnInitMenuPopup(HMENU menu) {
    EnableMenuItem(menu, ID_SAVE_AS, MF_BYCOMMAND | (published ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_CANCEL_DELAY, MF_BYCOMMAND | (countdown.running ? MF_ENABLED : MF_GRAYED));
}

void CaptureWnd::ShowSettingsDialog() {
    if (settingsDialog) {
        if (settingsDialog->window) BringForward(settingsDialog->window);
        return;
    }
    SettingsDialog dialog([this](uint32_t hotKey) { return UseHotKey(hotKey); });
    settingsDialog = &dialog;
    dialog.ShowModal(AppInstance, ownerWindow);
    settingsDialog = nullptr;
    RegisterCaptureHotKey();
}

void CaptureWnd::ShowAboutBox() {
    if (aboutBox) {
        BringForward(aboutBox);
        return;
    }
    // The W function, so that the template's texts reach the controls whole (see ShowModal).
    DialogBoxParamW(AppInstance, MAKEINTRESOURCEW(IDD_ABOUT), ownerWindow, AboutDialogProc,
                    reinterpret_cast<LPARAM>(&aboutBox));
    aboutBox = nullptr;
}
