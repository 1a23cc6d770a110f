// The tool's tray icon as the user sees it on the taskbar: its picture, the pictures it is to
// show, and the tip that hovering over it brings up.
#pragma once

#include <windows.h>
#include <string>

#include "tests/support/images.h"

// What the tray icon of `size` pixels shows over `background`, from the tool's text pixel maps:
// the scissors alone (`seconds` 0), or with the badge of the seconds left over the bottom right
// corner: the digits of res/countdown_digits.txt scaled by size / 12 (at least 1), black on white,
// with that many pixels of white around and between them.
Pixels TrayIconMapOver(int size, int seconds, COLORREF background);

// Finds the tool's icon on the taskbar by its normal picture; false when the taskbar shows none.
bool FindTrayIcon(RECT* icon, COLORREF* background);
// The seconds (0 for the normal icon) that the icon at `icon` shows now, or -1 for anything else.
int TraySecondsShown(const RECT& icon, COLORREF background);
// The text of the tip the shell shows now for a tray icon; empty when none is shown.
std::wstring ShownTrayTip();
// Moves the pointer onto the icon, and a little on it, so that the shell shows its tip.
bool HoverOver(const RECT& icon);
