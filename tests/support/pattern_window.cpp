// The pattern window paints its client area from a 32-bit DIB of PatternColor.
#include "tests/support/pattern_window.h"

#include <vector>

#include "tests/support/pixels.h"

namespace {

const char kClassName[] = "FenrikTest.Pattern";

// Computes the whole pattern anew from the client size at each WM_PAINT, so no bitmap has to be
// kept between paints.
LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        const int width = client.right, height = client.bottom;
        const std::vector<uint32_t> pixels = PatternPixels(width, height);
        BITMAPINFO info = TopDownDibInfo(width, height);
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
        EndPaint(window, &paint);
        return 0;
    }
    // A nonzero result says the background is done, so nothing is erased before WM_PAINT covers
    // the whole client area.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPatternClass() {
    // A class name can be registered once per module, so later windows reuse the first
    // registration.
    static bool registered = false;
    if (registered) return;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PatternProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    registered = true;
}

}  // namespace

// WS_POPUP without a border makes the client area equal to the window's rectangle. ColorAtScreen
// depends on this: it only subtracts x and y to get from the screen to the pattern.
PatternWindow::PatternWindow(int x, int y, int width, int height) : x_(x), y_(y), width_(width), height_(height) {
    RegisterPatternClass();
    // Not topmost: the capture window, shown later, must come above it as above any other window.
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "Pattern", WS_POPUP, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Shown without activation, so the window that is active stays so.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    // UpdateWindow has WM_PAINT handled at once; the pumping after it gives the screen time to
    // show the result.
    UpdateWindow(window_);
    PumpMessages(300);
}

PatternWindow::~PatternWindow() {
    DestroyWindow(window_);
    // Gives the screen time to settle after the window is gone, while this thread's other windows
    // handle their messages.
    PumpMessages(100);
}

// Handles the queue at least once, even for 0 milliseconds, and may run somewhat longer than asked
// because of the sleep and the handlers.
void PumpMessages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // The sleep keeps the loop from using a whole processor. The unsigned subtraction in the
        // condition stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF color = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return color;
}

// If the name is already registered, the earlier class stays in force with its own background.
void RegisterPlainWindowClass(const char* name, HBRUSH background) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}
