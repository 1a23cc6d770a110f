// Screen snapshot: one bitmap of all monitors, made at start-up and after display changes, refilled by
// every capture.
#include "capture/screen_snapshot.h"

#include <algorithm>
#include <new>

#include "capture/gdiplus_helpers.h"

namespace {

constexpr int32_t kBandRows = 64;

}  // namespace

RECT VirtualScreenRect() {
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int32_t top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void ScreenSnapshot::Release() {
    delete image;
    image = nullptr;
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    if (!tintMemoryLent) {
        delete[] tintMemory;
        tintMemory = nullptr;
        tintMemorySize = 0;
    }
}

BYTE* ScreenSnapshot::LendTintMemory(size_t size) {
    if (tintMemoryLent) return nullptr;
    if (tintMemorySize < size) {
        delete[] tintMemory;
        tintMemory = new (std::nothrow) BYTE[size];
        tintMemorySize = tintMemory ? size : 0;
    }
    tintMemoryLent = tintMemory != nullptr;
    return tintMemory;
}

bool ScreenSnapshot::Holds(const RECT& area) const {
    return bitmap && origin.x == area.left && origin.y == area.top && width == area.right - area.left &&
           height == area.bottom - area.top;
}

bool ScreenSnapshot::Allocate(HWND window, int32_t w, int32_t h, POINT from) {
    Release();
    // A 32-bit top-down DIB section rather than a compatible bitmap, so that each capture's GDI+
    // bitmap can be made over its pixels instead of as a copy of them: the copy took about 10 ms at
    // 1920x1080 and 4 bytes per screen pixel.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HDC windowDc = GetDC(window);
    bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ReleaseDC(window, windowDc);
    width = w;
    height = h;
    origin = from;
    return bitmap != nullptr;
}

void ScreenSnapshot::Grab() {
    // The pixels are read through the screen's device context: the device context of the hidden
    // capture window does not deliver what the screen shows on every platform. It takes screen
    // coordinates, so the area starts at `origin`, the top-left corner of all monitors.
    HDC screenDc = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screenDc);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    // In bands of rows: for the time of the call Wine holds the area twice more, as an X image and
    // converted (8 bytes per pixel, 16 MB at 1920x1080); bands keep that small and take no longer.
    for (int32_t top = 0; top < height; top += kBandRows)
        BitBlt(memoryDc, 0, top, width, std::min(kBandRows, height - top), screenDc, origin.x, origin.y + top, SRCCOPY);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    ReleaseDC(nullptr, screenDc);

    // The GDI+ bitmap reads the pixels straight from the section's memory: the copy must be done.
    GdiFlush();
    delete image;
    DIBSECTION section;
    if (bitmap && GetObjectA(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits) {
        image = GdipNew<Gdiplus::Bitmap>(width, height, section.dsBm.bmWidthBytes, PixelFormat32bppRGB,
                                         static_cast<BYTE*>(section.dsBm.bmBits));
    } else {
        // Without pixels the bitmap's creation fails, and its wrapper records that.
        image = GdipNew<Gdiplus::Bitmap>(bitmap, static_cast<HPALETTE>(nullptr));
    }
}

void ScreenSnapshot::Draw(HDC dc) {
    HDC memoryDc = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(dc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
}
