#include "tests/support/pattern_snapshot.h"

#include <cstdint>

#include "capture/gdiplus_helpers.h"
#include "tests/support/pixels.h"

bool MakePatternSnapshot(ScreenSnapshot& snapshot, int width, int height, float dpi) {
    if (!snapshot.Allocate(nullptr, width, height)) return false;
    const std::vector<uint32_t> pixels = PatternPixels(width, height);
    BITMAPINFO info = TopDownDibInfo(width, height);
    HDC screen = GetDC(nullptr);
    const int rows = SetDIBits(screen, snapshot.bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) return false;
    delete snapshot.image;
    snapshot.image = GdipNew<Gdiplus::Bitmap>(snapshot.bitmap, static_cast<HPALETTE>(nullptr));
    return snapshot.image && snapshot.image->GetLastStatus() == Gdiplus::Ok &&
           snapshot.image->SetResolution(dpi, dpi) == Gdiplus::Ok;
}

std::vector<COLORREF> ReadWindowPixels(HWND window, int width, int height) {
    // What was drawn through GDI must have reached the window before it is read.
    GdiFlush();
    BITMAPINFO info = TopDownDibInfo(width, height);
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HBITMAP copy = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HGDIOBJ previous = SelectObject(memoryDc, copy);
    BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<COLORREF> colors(static_cast<size_t>(width) * height);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; pixels && i < colors.size(); ++i)
        colors[i] = RGB((pixels[i] >> 16) & 0xFF, (pixels[i] >> 8) & 0xFF, pixels[i] & 0xFF);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    DeleteObject(copy);
    ReleaseDC(window, windowDc);
    return colors;
}
