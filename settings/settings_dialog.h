// The settings dialog and the About box.
#pragma once

#include <windows.h>
#include <cstdint>
#include <string>

class SettingsDialog {
public:
    COLORREF EditedColor;  // the pen colour chosen so far; reaches Settings only through OK

    SettingsDialog();
    bool ShowModal(HWND owner);

    void InitControls(HWND dialog);
    void DrawColorSample(HWND dialog, HWND control, const DRAWITEMSTRUCT* item);
    void PickColor(HWND dialog);
    bool ApplyChanges(HWND dialog);
};

// The pen width typed into the dialog: true, with the number in `width`, when the text is a whole
// number from 0 to 100 written as digits, optionally after blanks, with nothing after them.
bool PenWidthFromText(const std::string& text, int32_t* width);

// The colour chooser's custom colours, offered again at every call during the run.
extern COLORREF CustomColors[16];

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
