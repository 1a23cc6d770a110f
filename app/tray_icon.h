// The notification-area icon: its record, and adding, re-showing and removing it.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <cstdint>
#include <string>

// The 32-bit version-2 layout of the wide record, which every call announces.
constexpr DWORD kTrayRecordSize = NOTIFYICONDATAW_V2_SIZE;

// The full record that adds the icon or shows its balloon again; the icon is loaded anew.
NOTIFYICONDATAW BuildTrayRecord(HWND window);
void NotifyTrayIcon(HWND window, DWORD message);
// Adds the icon without its balloon: for a shell that has restarted and lost it.
void AddTrayIconAgain(HWND window);

// A record that changes nothing of the icon but shows a balloon of its own: title "Fenrik", the
// given text (cut to what the record holds) and the warning icon. For what the user must hear of at
// once, without a window in the way.
NOTIFYICONDATAW BuildBalloonRecord(HWND window, const wchar_t* text);
void ShowTrayBalloon(HWND window, const wchar_t* text);

// The RegisterHotKey modifiers of a hot-key control word (HOTKEYF_* in bits 8-15).
UINT HotKeyModifiers(uint32_t hotKey);
// The start-up balloon's text for a hot key that another program holds.
std::wstring HotKeyTakenText(uint32_t hotKey);
