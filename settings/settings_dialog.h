// The settings dialog and the About box.
#pragma once

#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>

// Makes a hot-key word the registered hot key; false when another program holds the combination.
using HotKeyTaker = std::function<bool(uint32_t hotKey)>;

class SettingsDialog {
public:
    COLORREF EditedColor;    // the pen colour chosen so far; reaches Settings only through OK
    HWND window = nullptr;   // the dialog, while it is open
    HotKeyTaker takeHotKey;  // asked at OK for the hot key entered; none: any is accepted

    explicit SettingsDialog(HotKeyTaker hotKeyTaker = nullptr);
    bool ShowModal(HINSTANCE instance, HWND owner);

    void InitControls(HWND dialog);
    void DrawColorSample(HWND dialog, HWND control, const DRAWITEMSTRUCT* item);
    void PickColor(HWND dialog);
    bool ApplyChanges(HWND dialog);
    // True when the hot-key word may be stored; otherwise the user has been told why, or has chosen
    // to keep the key set before, which the field then shows again.
    bool ConfirmHotKey(HWND dialog, uint32_t hotKey);
};

// Keys that write nothing into a program: F1-F24, Druck, Pause and Rollen.
bool TypesNothing(UINT key);
// A hot-key word that leaves typing alone: none, one with Ctrl or Alt, or a key that types nothing.
bool IsAcceptableHotKey(uint32_t hotKey);
// The hot-key control's rule (HKM_SETRULES) for a key pressed with the modifiers held (HOTKEYF_*):
// the combinations taken as invalid (HKCOMB_*) and the modifiers that replace them.
struct HotKeyRule {
    WORD invalidCombinations;
    WORD replacement;
};
HotKeyRule HotKeyRuleFor(UINT key, BYTE held);

// The pen width typed into the dialog: true, with the number in `width`, when the text is a whole
// number from 0 to 100 written as digits, optionally after blanks, with nothing after them.
bool PenWidthFromText(const std::string& text, int32_t* width);

// The name of a key as GetKeyNameTextW gives it, for its virtual-key code and whether it is an
// extended key; empty when the system knows none.
using KeyNameLookup = std::wstring (*)(UINT virtualKey, bool extended);
std::wstring SystemKeyName(UINT virtualKey, bool extended);
// A hot-key word as Windows names the combination: "Strg+", "Alt+", "Umschalt+", then the key's
// name (for a key without one, its code).
std::wstring HotKeyName(uint32_t hotKey, KeyNameLookup keyName = SystemKeyName);

// The colour chooser's custom colours, offered again at every call during the run.
extern COLORREF CustomColors[16];

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The creation parameter, when not null, points to where the dialog's window is stored while it is open.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
