// Screen snapshot: one screen-sized bitmap made at start-up, refilled by every capture.
#include "capture/screen_snapshot.h"

#include "capture/gdiplus_helpers.h"

void ScreenSnapshot::Release() {
    delete image;
    image = nullptr;
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
}

bool ScreenSnapshot::Allocate(HWND window, int32_t w, int32_t h) {
    Release();
    HDC windowDc = GetDC(window);
    bitmap = CreateCompatibleBitmap(windowDc, w, h);
    ReleaseDC(window, windowDc);
    width = w;
    height = h;
    return bitmap != nullptr;
}

void ScreenSnapshot::Grab() {
    // The pixels are read through the screen's device context: the device context of the hidden
    // capture window does not deliver what the screen shows on every platform. The capture window
    // covers the screen from (0, 0), so the rectangle is the same.
    HDC screenDc = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screenDc);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, width, height, screenDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    ReleaseDC(nullptr, screenDc);

    delete image;
    image = GdipNew<Gdiplus::Bitmap>(bitmap, static_cast<HPALETTE>(nullptr));
}

void ScreenSnapshot::Draw(HDC dc) {
    HDC memoryDc = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(dc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
}
