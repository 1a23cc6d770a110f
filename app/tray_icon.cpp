// The tray icon. The record is built anew for each call and not kept.
#include "app/tray_icon.h"

#include <commctrl.h>
#include <cstring>
#include <cwchar>

#include "app/capture_window.h"
#include "res/resource.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"

namespace {

// Wide texts and the W functions: the shell shows them as they are under every system code page.
const wchar_t kTip[] = L"Klicken, um Bildbereich auszuschneiden";
const wchar_t kBalloon[] =
    L"Klick auf das Fenrik-Symbol in der Systray, um einen Bildschirmbereich einzufangen. "
    L"Rechtsklick, um weitere Wahlmöglichkeiten zu sehen.";
const wchar_t kBalloonTitle[] = L"Fenrik";
const wchar_t kHotKeyTaken[] =
    L" ist schon von einem anderen Programm belegt. Einfangen per Klick auf das Fenrik-Symbol; eine andere "
    L"Tastenkombination unter „Einstellungen...“.";

// The shell keeps a copy of the icon: the one loaded for the record is freed after the call.
void SendTrayRecord(DWORD message, NOTIFYICONDATAW& record) {
    Shell_NotifyIconW(message, &record);
    if (record.hIcon) DestroyIcon(record.hIcon);
}

// The window to tell of the held hot key's key-up, and that key: the one hot key of the tool.
HWND hotKeyReleaseListener = nullptr;
DWORD heldHotKey = 0;

// The key-up of the held hot key goes to whichever window has the keyboard, once the frozen screen
// is hidden another program's: this hook sees it there. It runs on the thread that set it.
LRESULT CALLBACK WatchHotKeyKeyUp(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && (message == WM_KEYUP || message == WM_SYSKEYUP) &&
        reinterpret_cast<const KBDLLHOOKSTRUCT*>(data)->vkCode == heldHotKey)
        PostMessageA(hotKeyReleaseListener, WM_HOTKEY_RELEASED, 0, 0);
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

NOTIFYICONDATAW BuildTrayRecord(HWND window) {
    NOTIFYICONDATAW record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = kTrayRecordSize;
    record.hWnd = window;
    record.uID = 1;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    record.uCallbackMessage = WM_TRAY_NOTIFY;
    // The system's small-icon size, the size the notification area shows: the image drawn for it.
    record.hIcon =
        static_cast<HICON>(LoadImageA(AppInstance, MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    std::wcscpy(record.szTip, kTip);
    std::wcscpy(record.szInfo, kBalloon);
    record.uTimeout = 5000;
    std::wcscpy(record.szInfoTitle, kBalloonTitle);
    record.dwInfoFlags = NIIF_INFO;
    return record;
}

void NotifyTrayIcon(HWND window, DWORD message) {
    NOTIFYICONDATAW record = BuildTrayRecord(window);
    SendTrayRecord(message, record);
}

void AddTrayIconAgain(HWND window) {
    NOTIFYICONDATAW record = BuildTrayRecord(window);
    record.uFlags &= ~NIF_INFO;
    SendTrayRecord(NIM_ADD, record);
}

NOTIFYICONDATAW BuildBalloonRecord(HWND window, const wchar_t* text) {
    NOTIFYICONDATAW record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = kTrayRecordSize;
    record.hWnd = window;
    record.uID = 1;
    record.uFlags = NIF_INFO;
    lstrcpynW(record.szInfo, text, sizeof record.szInfo / sizeof record.szInfo[0]);
    record.uTimeout = 5000;
    std::wcscpy(record.szInfoTitle, kBalloonTitle);
    record.dwInfoFlags = NIIF_WARNING;
    return record;
}

void ShowTrayBalloon(HWND window, const wchar_t* text) {
    NOTIFYICONDATAW record = BuildBalloonRecord(window, text);
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

void CaptureWnd::RemoveTrayIcon() {
    NOTIFYICONDATAW record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = kTrayRecordSize;
    record.hWnd = captureWindow;
    record.uID = 1;
    Shell_NotifyIconW(NIM_DELETE, &record);
}

void CaptureWnd::ShowTrayMenu() {
    RetryHotKey();
    HMENU menu = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDM_TRAY));
    HMENU popup = GetSubMenu(menu, 0);

    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    item.fState = MFS_DEFAULT;
    SetMenuItemInfoA(popup, ID_CAPTURE_NOW, FALSE, &item);

    POINT pointer;
    GetCursorPos(&pointer);
    // Without the foreground window the menu would not close on a click elsewhere.
    SetForegroundWindow(ownerWindow);
    TrackPopupMenu(popup, 0, pointer.x, pointer.y, 0, captureWindow, nullptr);
    // Lets the menu close properly on the next click (the documented companion of the line above).
    PostMessageA(captureWindow, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

UINT HotKeyModifiers(uint32_t hotKey) {
    // Alt and Shift sit at opposite ends of the two encodings, so translate bit by bit.
    const uint32_t flags = (hotKey >> 8) & 0xFF;
    UINT modifiers = 0;
    if (flags & HOTKEYF_ALT) modifiers |= MOD_ALT;
    if (flags & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
    if (flags & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
    return modifiers;
}

std::wstring HotKeyTakenText(uint32_t hotKey) { return HotKeyName(hotKey) + kHotKeyTaken; }

bool CaptureWnd::RegisterCaptureHotKey() { return UseHotKey(Settings.HotKey); }

bool CaptureWnd::UseHotKey(uint32_t hotKey) {
    const UINT modifiers = HotKeyModifiers(hotKey);
    const UINT key = hotKey & 0xFF;
    if (hotKeyId && modifiers == HotKeyModifiers(registeredHotKey) && key == (registeredHotKey & 0xFF)) return true;
    // An emptied hot-key field: no hot key at all.
    if (key == 0) {
        if (hotKeyId) UnregisterHotKey(captureWindow, hotKeyId);
        hotKeyId = 0;
        // No key's release is the hot key's now, and no hot key is held.
        registeredHotKey = 0;
        hotKeyDown = false;
        return true;
    }
    // Under the other identifier first, so that a taken combination leaves the old one working. (The
    // same identifier won't do: Windows keeps the old combination beside the new, Wine replaces it.)
    // MOD_NOREPEAT: holding the key gives one capture; Wine accepts the flag but ignores it.
    const int newId = hotKeyId == CAPTURE_HOTKEY_ID ? CAPTURE_HOTKEY_ID + 1 : CAPTURE_HOTKEY_ID;
    if (!RegisterHotKey(captureWindow, newId, modifiers | MOD_NOREPEAT, key)) return false;
    if (hotKeyId) UnregisterHotKey(captureWindow, hotKeyId);
    hotKeyId = newId;
    registeredHotKey = hotKey;
    return true;
}

// Another program may have let go of the hot key since it was refused: the icon is where the user
// turns without it. The balloon said so once; a retry that fails says nothing.
void CaptureWnd::RetryHotKey() { RegisterCaptureHotKey(); }

void CaptureWnd::ShowHotKeyTakenBalloon() { ShowTrayBalloon(captureWindow, HotKeyTakenText(Settings.HotKey).c_str()); }

void CaptureWnd::WatchHotKeyRelease() {
    hotKeyReleaseListener = captureWindow;
    heldHotKey = registeredHotKey & 0xFF;
    if (!hotKeyWatch) hotKeyWatch = SetWindowsHookExA(WH_KEYBOARD_LL, WatchHotKeyKeyUp, GetModuleHandleA(nullptr), 0);
    // A quick tap on a busy machine may be let go before the watch began, and the hook never sees
    // that key-up: the key's state tells.
    if ((GetAsyncKeyState(static_cast<int>(heldHotKey)) & 0x8000) == 0) OnHotKeyReleased();
}

void CaptureWnd::OnHotKeyReleased() {
    hotKeyDown = false;
    if (hotKeyWatch) UnhookWindowsHookEx(hotKeyWatch);
    hotKeyWatch = nullptr;
}
