// The tray icon. The record is built anew for each call and not kept.
#include "app/tray_icon.h"

#include <commctrl.h>
#include <cstring>

#include "app/capture_window.h"
#include "res/resource.h"
#include "settings/settings_store.h"

namespace {

const char kTip[] = "Klicken, um Bildbereich auszuschneiden";
const char kBalloon[] =
    "Klick auf das Fenrik-Symbol in der Systray, um einen Bildschirmbereich einzufangen. "
    "Rechtsklick, um weitere Wahlmöglichkeiten zu sehen.";
const char kBalloonTitle[] = "Fenrik";

}  // namespace

NOTIFYICONDATAA BuildTrayRecord(HWND window) {
    NOTIFYICONDATAA record;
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
    std::strcpy(record.szTip, kTip);
    std::strcpy(record.szInfo, kBalloon);
    record.uTimeout = 5000;
    std::strcpy(record.szInfoTitle, kBalloonTitle);
    record.dwInfoFlags = NIIF_INFO;
    return record;
}

void NotifyTrayIcon(HWND window, DWORD message) {
    NOTIFYICONDATAA record = BuildTrayRecord(window);
    Shell_NotifyIconA(message, &record);
}

NOTIFYICONDATAA BuildBalloonRecord(HWND window, const char* text) {
    NOTIFYICONDATAA record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = kTrayRecordSize;
    record.hWnd = window;
    record.uID = 1;
    record.uFlags = NIF_INFO;
    lstrcpynA(record.szInfo, text, sizeof record.szInfo);
    record.uTimeout = 5000;
    std::strcpy(record.szInfoTitle, kBalloonTitle);
    record.dwInfoFlags = NIIF_WARNING;
    return record;
}

void ShowTrayBalloon(HWND window, const char* text) {
    NOTIFYICONDATAA record = BuildBalloonRecord(window, text);
    Shell_NotifyIconA(NIM_MODIFY, &record);
}

void CaptureWnd::RemoveTrayIcon() {
    NOTIFYICONDATAA record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = kTrayRecordSize;
    record.hWnd = captureWindow;
    record.uID = 1;
    Shell_NotifyIconA(NIM_DELETE, &record);
}

void CaptureWnd::ShowTrayMenu() {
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

void CaptureWnd::RegisterCaptureHotKey() {
    UnregisterHotKey(captureWindow, CAPTURE_HOTKEY_ID);
    RegisterHotKey(captureWindow, CAPTURE_HOTKEY_ID, HotKeyModifiers(Settings.HotKey), Settings.HotKey & 0xFF);
}
