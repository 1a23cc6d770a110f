// The settings dialog and the About box.
#include "settings/settings_dialog.h"

#include "app/capture_window.h"
#include "res/resource.h"
#include "settings/settings_store.h"

COLORREF CustomColors[16];

SettingsDialog::SettingsDialog() : EditedColor(Settings.PenColor) {}

bool SettingsDialog::ShowModal(HWND) { return false; }

INT_PTR CALLBACK SettingsDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(dialog, 1);
    return FALSE;
}
