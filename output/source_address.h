// The tests that decide whether a window holds the address of what was snipped.
#pragma once

#include <windows.h>

// The size of the buffer that receives an address: an address has at most 1023 characters.
constexpr int kSourceAddressCapacity = 1024;

// True when the window is an edit control whose text fits the buffer and looks like an address;
// the buffer then holds the text.
bool IsAddressEdit(HWND window, char* buffer, int capacity);
// True when the ANSI text begins with "http://", "https://" or "ftp://", or names an existing
// local file or directory.
bool LooksLikeAddress(const char* text);
