// The notification-area icon: its record, and adding, re-showing and removing it.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <cstdint>
#include <string>

// The 32-bit version-2 layout of the record, which every call announces.
constexpr DWORD kTrayRecordSize = 488;

// The full record that adds the icon or shows its balloon again; the icon is loaded anew.
NOTIFYICONDATAA BuildTrayRecord(HWND window);
void NotifyTrayIcon(HWND window, DWORD message);
// Adds the icon without its balloon: for a shell that has restarted and lost it.
void AddTrayIconAgain(HWND window);

// A record that changes nothing of the icon but shows a balloon of its own: title "Fenrik", the
// given ANSI text (cut to what the record holds) and the warning icon. For what the user must hear
// of at once, without a window in the way.
NOTIFYICONDATAA BuildBalloonRecord(HWND window, const char* text);
void ShowTrayBalloon(HWND window, const char* text);

// The RegisterHotKey modifiers of a hot-key control word (HOTKEYF_* in bits 8-15).
UINT HotKeyModifiers(uint32_t hotKey);
// The start-up balloon's text for a hot key that another program holds.
std::string HotKeyTakenText(uint32_t hotKey);
