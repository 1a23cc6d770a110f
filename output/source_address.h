// The tests that decide whether a window holds the address of what was snipped.
#pragma once

#include <windows.h>

// The size of the buffer that receives an address, in UTF-16 units: an address has at most 1023.
constexpr int kSourceAddressCapacity = 1024;

// True when the window is an edit control whose text fits the buffer and looks like an address;
// the buffer then holds the text.
bool IsAddressEdit(HWND window, wchar_t* buffer, int capacity);
// True when the text begins with "http://", "https://" or "ftp://", or is a fully qualified local
// path (a drive letter, a colon and a backslash) of an existing file or directory.
bool LooksLikeAddress(const wchar_t* text);
