// A topmost window that shows a known pattern, so that a test can predict every pixel of the
// screen it covers.
#pragma once

#include <windows.h>
#include <cstdint>

// The pattern's colour (COLORREF) at pixel (x, y) of the window: distinct channels everywhere.
inline COLORREF PatternColor(int x, int y) {
    return RGB((x * 7 + y) & 0xFF, (y * 5 + 40) & 0xFF, (x * 3 + y * 2 + 90) & 0xFF);
}

class PatternWindow {
public:
    // Shows the pattern over the screen rectangle (x, y, width, height) and waits until it is drawn.
    PatternWindow(int x, int y, int width, int height);
    ~PatternWindow();
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

    HWND handle() const { return window_; }
    int left() const { return x_; }
    int top() const { return y_; }
    // The pattern colour at screen pixel (sx, sy), which must lie inside the window.
    COLORREF ColorAtScreen(int sx, int sy) const { return PatternColor(sx - x_, sy - y_); }

private:
    HWND window_ = nullptr;
    int x_, y_, width_, height_;
};

// Registers a window class of this module that does nothing of its own (DefWindowProcA) and fills its
// background with `background` (none: null).
void RegisterPlainWindowClass(const char* name, HBRUSH background = nullptr);

// Dispatches the messages of this thread for a while, so windows paint and settle.
void PumpMessages(DWORD milliseconds);
// The colour a screen pixel shows now, read through the screen's device context.
COLORREF ScreenPixel(int x, int y);
