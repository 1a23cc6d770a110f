// Resource and command identifiers, shared by the resource script and the code.
#pragma once

// The About box loads this icon too, sized for its monitor.
#define IDI_TRAY 101
#define IDM_TRAY 102
#define IDD_SETTINGS 103
#define IDD_ABOUT 104
#define IDC_CURSOR_FREEHAND 107
#define IDC_CURSOR_RECT 108
#define IDB_COUNTDOWN_DIGITS 109

#define IDC_INCLUDE_URL 1000
#define IDC_PEN_WIDTH 1001
#define IDC_PEN_WIDTH_SPIN 1002
// WM_DRAWITEM with this identifier paints the colour sample; its WM_COMMAND opens the colour
// chooser.
#define IDC_PEN_COLOR 1003
#define IDC_HOTKEY 1005
// Checked for any SelectMode except 2, which checks IDC_SHIFT_FREEHAND; OK stores 1 or 2.
#define IDC_SHIFT_RECT 1006
#define IDC_SHIFT_FREEHAND 1007

#define ID_SETTINGS 40005
#define ID_ABOUT 40006
#define ID_EXIT 40007
#define ID_SAVE_AS 40008
#define ID_CAPTURE_NOW 40009
#define ID_CAPTURE_IN_3 40010
#define ID_CAPTURE_IN_5 40011
#define ID_CAPTURE_IN_10 40012
#define ID_CANCEL_DELAY 40013
