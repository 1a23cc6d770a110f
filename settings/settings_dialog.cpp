// The settings dialog and the About box.
#include "settings/settings_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "res/resource.h"
#include "settings/settings_store.h"

COLORREF CustomColors[16];

namespace {

int32_t BoundedPenWidth(int32_t width) { return width < 0 ? 0 : (width > 100 ? 100 : width); }

std::string DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    std::string text(static_cast<size_t>(GetWindowTextLengthA(item)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(item, &text[0], static_cast<int>(text.size()))));
    return text;
}

// Keys that the keyboard reports with the extended flag; the hot-key control does not always set
// HOTKEYF_EXT for them, and without it the name would be that of the numeric keypad's key.
bool IsExtendedKey(UINT key) {
    switch (key) {
    case VK_CANCEL:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_SNAPSHOT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK: return true;
    }
    return false;
}

// The system's large-icon size for the monitor the window is on. The per-monitor form exists from
// Windows 10 1607 on and is looked up, so that the program still starts on older systems, where
// the system-wide size is the one.
int LargeIconSize(HWND window) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using DpiForWindow = UINT(WINAPI*)(HWND);
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    // Through the generic function type, which every function pointer converts from without warning.
    const auto dpiForWindow =
        reinterpret_cast<DpiForWindow>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")));
    const auto metricsForDpi =
        reinterpret_cast<MetricsForDpi>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetSystemMetricsForDpi")));
    if (dpiForWindow && metricsForDpi) return metricsForDpi(SM_CXICON, dpiForWindow(window));
    return GetSystemMetrics(SM_CXICON);
}

// The About box's icon control, the first control of its template.
HWND AboutIconControl(HWND dialog) { return GetWindow(dialog, GW_CHILD); }

// Puts the tray icon into the About box at the size for the dialog's monitor (the control's own
// loading takes the system-wide size) and gives back the image it replaces.
HICON ShowAboutIcon(HWND dialog) {
    const int size = LargeIconSize(dialog);
    // From the module the dialog was made from: settings/ knows no application record.
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    HANDLE icon = LoadImageA(instance, MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    return reinterpret_cast<HICON>(
        SendMessageA(AboutIconControl(dialog), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}

// The modifiers held at the key message being handled, as hot-key control flags.
BYTE HeldHotKeyModifiers() {
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0) held |= HOTKEYF_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) held |= HOTKEYF_CONTROL;
    if (GetKeyState(VK_MENU) < 0) held |= HOTKEYF_ALT;
    return held;
}

// The control takes one rule for every key, and a key that types nothing must stay as pressed: so
// the rule is set anew for each key before the control sees it.
LRESULT CALLBACK HotKeyFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        const HotKeyRule rule = HotKeyRuleFor(static_cast<UINT>(wParam), HeldHotKeyModifiers());
        SendMessageW(field, HKM_SETRULES, rule.invalidCombinations, MAKELPARAM(rule.replacement, 0));
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(field, HotKeyFieldProc, 0);
    return DefSubclassProc(field, message, wParam, lParam);
}

}  // namespace

bool TypesNothing(UINT key) {
    return (key >= VK_F1 && key <= VK_F24) || key == VK_SNAPSHOT || key == VK_PAUSE || key == VK_SCROLL;
}

bool IsAcceptableHotKey(uint32_t hotKey) {
    const UINT key = hotKey & 0xFF;
    return key == 0 || ((hotKey >> 8) & (HOTKEYF_CONTROL | HOTKEYF_ALT)) != 0 || TypesNothing(key);
}

HotKeyRule HotKeyRuleFor(UINT key, BYTE held) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU: return {0, 0};  // shown as they are held, until the key comes
    }
    if (TypesNothing(key)) return {0, 0};
    // Shift is kept: the control's replacement is the whole set of modifiers under Wine, and is
    // added to the held ones under Windows; with Shift in it both give the same combination.
    return {HKCOMB_NONE | HKCOMB_S, static_cast<WORD>((held & HOTKEYF_SHIFT) | HOTKEYF_CONTROL)};
}

std::wstring SystemKeyName(UINT virtualKey, bool extended) {
    const LONG scanCode = static_cast<LONG>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    wchar_t name[64];
    const int length = GetKeyNameTextW((scanCode << 16) | (extended ? 1 << 24 : 0), name, sizeof name / sizeof name[0]);
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring HotKeyName(uint32_t hotKey, KeyNameLookup keyName) {
    const uint32_t flags = (hotKey >> 8) & 0xFF;
    const UINT key = hotKey & 0xFF;
    std::wstring name;
    if (flags & HOTKEYF_CONTROL) name += L"Strg+";
    if (flags & HOTKEYF_ALT) name += L"Alt+";
    if (flags & HOTKEYF_SHIFT) name += L"Umschalt+";
    std::wstring keyText = keyName(key, (flags & HOTKEYF_EXT) != 0 || IsExtendedKey(key));
    if (keyText.empty()) keyText = L"Taste " + std::to_wstring(key);
    return name + keyText;
}

bool PenWidthFromText(const std::string& text, int32_t* width) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos || text.find_first_not_of("0123456789", i) != std::string::npos) return false;
    int32_t value = 0;
    for (; i < text.size(); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 100) return false;
    }
    *width = value;
    return true;
}

SettingsDialog::SettingsDialog(HotKeyTaker hotKeyTaker)
    : EditedColor(Settings.PenColor), takeHotKey(std::move(hotKeyTaker)) {}

bool SettingsDialog::ShowModal(HINSTANCE instance, HWND owner) {
    EditedColor = Settings.PenColor;
    // The W function: a dialog made by the A one gets its template's texts through the system's
    // code page, which loses every letter that code page lacks.
    const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), owner, SettingsDialogProc,
                                           reinterpret_cast<LPARAM>(this));
    window = nullptr;
    return result == 1;
}

void SettingsDialog::InitControls(HWND dialog) {
    SetDlgItemInt(dialog, IDC_PEN_WIDTH, static_cast<UINT>(BoundedPenWidth(Settings.PenWidth)), FALSE);
    SendDlgItemMessageA(dialog, IDC_PEN_WIDTH_SPIN, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    SendDlgItemMessageA(dialog, IDC_INCLUDE_URL, BM_SETCHECK, Settings.IfIncludeURL ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(dialog, IDC_HOTKEY, HKM_SETHOTKEY, Settings.HotKey, 0);
    // The field shows a key that types with Strg added, as OK will accept it.
    SetWindowSubclass(GetDlgItem(dialog, IDC_HOTKEY), HotKeyFieldProc, 0, 0);
    const int shape = Settings.SelectMode == 2 ? IDC_SHIFT_FREEHAND : IDC_SHIFT_RECT;
    SendDlgItemMessageA(dialog, shape, BM_SETCHECK, BST_CHECKED, 0);
}

void SettingsDialog::DrawColorSample(HWND, HWND control, const DRAWITEMSTRUCT* item) {
    RECT client;
    GetClientRect(control, &client);
    RECT sample = client;
    InflateRect(&sample, -3, -3);
    HBRUSH brush = CreateSolidBrush(EditedColor);
    FillRect(item->hDC, &sample, brush);
    DeleteObject(brush);
    DrawEdge(item->hDC, &client, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

void SettingsDialog::PickColor(HWND dialog) {
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = EditedColor;
    choose.lpCustColors = CustomColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_SOLIDCOLOR | CC_ANYCOLOR;
    if (!ChooseColorA(&choose)) return;
    EditedColor = choose.rgbResult;
    InvalidateRect(GetDlgItem(dialog, IDC_PEN_COLOR), nullptr, TRUE);
}

bool SettingsDialog::ApplyChanges(HWND dialog) {
    // Not GetDlgItemInt: on Windows it refuses text with anything after the digits, but Wine's takes
    // "12abc" as 12 and "+5" as 5, so the text is checked here by the Windows rule.
    int32_t width = 0;
    if (!PenWidthFromText(DialogItemText(dialog, IDC_PEN_WIDTH), &width)) {
        MessageBoxW(dialog, L"Die Strichbreite muß zwischen 0 und 100 liegen!", L"Fenrik", MB_ICONERROR);
        return false;
    }
    const auto hotKey = static_cast<uint32_t>(SendDlgItemMessageA(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0));
    if (!ConfirmHotKey(dialog, hotKey)) return false;
    // The elements of a braced list are evaluated in their order: every setter runs, in this one.
    const bool stored[] = {
        SetPenWidth(width),
        SetPenColor(EditedColor),
        SetIfIncludeURL(SendDlgItemMessageA(dialog, IDC_INCLUDE_URL, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0),
        SetHotKey(hotKey),
        SetSelectMode(SendDlgItemMessageA(dialog, IDC_SHIFT_FREEHAND, BM_GETCHECK, 0, 0) ? 2 : 1),
    };
    // The values are in use whether stored or not: the user hears that they will not outlive the run.
    if (std::find(std::begin(stored), std::end(stored), false) != std::end(stored))
        MessageBoxW(dialog, L"Die Einstellungen konnten nicht gespeichert werden. Sie gelten, bis Fenrik beendet wird.",
                    L"Fenrik", MB_ICONWARNING);
    return true;
}

bool SettingsDialog::ConfirmHotKey(HWND dialog, uint32_t hotKey) {
    if (!IsAcceptableHotKey(hotKey)) {
        MessageBoxW(dialog,
                    L"Diese Taste schreibt in jedem Programm. Wählen Sie eine Kombination mit Strg oder Alt, oder "
                    L"eine Funktionstaste.",
                    L"Fenrik", MB_ICONWARNING);
        return false;
    }
    // A combination that another program holds never reaches the field, which then stays empty.
    if ((hotKey & 0xFF) == 0 && (Settings.HotKey & 0xFF) != 0 &&
        MessageBoxW(dialog,
                    L"Ohne Tastenkürzel lässt sich Fenrik nur über sein Symbol in der Systray starten. Trotzdem "
                    L"übernehmen?",
                    L"Fenrik", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        SendDlgItemMessageA(dialog, IDC_HOTKEY, HKM_SETHOTKEY, Settings.HotKey, 0);
        return false;
    }
    if (takeHotKey && !takeHotKey(hotKey)) {
        const std::wstring text = L"Die Tastenkombination " + HotKeyName(hotKey) +
                                  L" ist schon von einem anderen Programm belegt. Bitte eine andere wählen.";
        MessageBoxW(dialog, text.c_str(), L"Fenrik", MB_ICONWARNING);
        return false;
    }
    return true;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<SettingsDialog*>(lParam)->window = dialog;
        reinterpret_cast<SettingsDialog*>(lParam)->InitControls(dialog);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_PEN_COLOR)
            self->DrawColorSample(dialog, GetDlgItem(dialog, IDC_PEN_COLOR),
                                  reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (self->ApplyChanges(dialog)) EndDialog(dialog, 1);
            break;
        case IDCANCEL: EndDialog(dialog, 2); break;
        case IDC_PEN_COLOR: self->PickColor(dialog); break;
        }
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (lParam) *reinterpret_cast<HWND*>(lParam) = dialog;
        ShowAboutIcon(dialog);  // replaces the control's own image, which is shared and stays the system's
        return TRUE;
    case WM_DPICHANGED: DestroyIcon(ShowAboutIcon(dialog)); return FALSE;
    case WM_DESTROY:
        DestroyIcon(reinterpret_cast<HICON>(SendMessageA(AboutIconControl(dialog), STM_GETICON, 0, 0)));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 1);
        return FALSE;
    }
    return FALSE;
}
