// The font another program's window draws its text in, as its WM_GETFONT gives it. A font handle
// means nothing outside its process (and Wine sends no WM_GETFONT to another process), so a message
// hook of the tests' own library reads the font inside that process.
#pragma once

#include <windows.h>

// The request the hook answers: posted to the window, with the asking process's id in wParam.
#define WINDOW_FONT_REQUEST "Fenrik.Test.WindowFontRequest"

// Where the hook puts its answer: a mapping and an event named with the asking process's id.
#define WINDOW_FONT_MAPPING "Fenrik.Test.WindowFont."
#define WINDOW_FONT_READY "Fenrik.Test.WindowFontReady."

// What the hook writes into the mapping: the font's description, or size 0 when it has none.
struct WindowFontReport {
    int size;
    LOGFONTW font;
};

// The description of the font `window` draws its text in: the one WM_GETFONT gives, or the system
// font where it gives none. False when the hook could not read it.
bool ReadWindowFont(HWND window, LOGFONTW* font);
