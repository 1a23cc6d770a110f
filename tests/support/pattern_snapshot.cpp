/*
 * Draws PatternPixels into a snapshot's bitmap and wraps that in a GDI+ image, and reads a
 * window's client area back as colours.
 */
#include "tests/support/pattern_snapshot.h"

#include <cstdint>

#include "capture/gdiplus_helpers.h"
#include "tests/support/images.h"
#include "tests/support/pixels.h"

bool MakePatternSnapshot(ScreenSnapshot& snapshot, int width, int height, float dpi) {
    if (!snapshot.Allocate(nullptr, width, height)) return false;
    const std::vector<uint32_t> pixels = PatternPixels(width, height);
    BITMAPINFO info = TopDownDibInfo(width, height);
    HDC screen = GetDC(nullptr);
    const int rows = SetDIBits(screen, snapshot.bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // SetDIBits returns the number of rows it copied, so anything but the full height means an
    // incomplete picture.
    if (rows != height) return false;
    // The previous image is deleted before its pointer is overwritten, and the new one is made
    // only now that the bitmap holds the pattern.
    delete snapshot.image;
    snapshot.image = GdipNew<Gdiplus::Bitmap>(snapshot.bitmap, static_cast<HPALETTE>(nullptr));
    return snapshot.image && snapshot.image->GetLastStatus() == Gdiplus::Ok &&
           snapshot.image->SetResolution(dpi, dpi) == Gdiplus::Ok;
}

std::vector<COLORREF> ReadWindowPixels(HWND window, int width, int height) {
    HDC dc = GetDC(window);
    const Pixels pixels = DcPixels(dc, RECT{0, 0, width, height});
    ReleaseDC(window, dc);
    return pixels.colors;
}
