// Small helpers around the GDI+ wrapper classes that both selection shapes and the output use.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstdint>
#include <new>
#include <utility>

// Allocates a GDI+ wrapper through the GDI+ allocator and constructs it there; null when the
// allocator has no memory. (The wrappers' own operator new is not declared non-throwing, so a
// plain new-expression would construct on a null pointer.) Delete the result with delete.
template <class T, class... Args>
T* GdipNew(Args&&... args) {
    void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(T));
    if (!memory) return nullptr;
    return ::new (memory) T(std::forward<Args>(args)...);
}

// The opaque ARGB colour of a COLORREF 0x00BBGGRR; bits 24-31 are ignored.
inline Gdiplus::ARGB ArgbFromColorref(uint32_t color) {
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// Draws the area `source` of `bitmap` with its top-left pixel at (x, y) of the device context, one
// pixel on one pixel whatever the bitmap's resolution; the part of `source` outside the bitmap is
// left out. 32-bit RGB and 16-bit RGB565 pixels go to GDI as they are, any other format as
// premultiplied 32-bit colours, which are its pixels composited onto black. GDI+ drawing gives the
// same pixels, but under Wine each DrawImage onto a device converts the source anew and costs
// several times a GDI call: too much for the few pixels of a pointer step.
inline void DrawBitmapArea(HDC dc, Gdiplus::Bitmap* bitmap, int32_t x, int32_t y, const Gdiplus::Rect& source) {
    if (!bitmap) return;
    Gdiplus::Rect area = source;
    if (!area.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()))))
        return;
    const Gdiplus::PixelFormat own = bitmap->GetPixelFormat();
    const bool rgb565 = own == PixelFormat16bppRGB565;
    const Gdiplus::PixelFormat format = rgb565 || own == PixelFormat32bppRGB ? own : PixelFormat32bppPARGB;
    Gdiplus::BitmapData pixels;
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, format, &pixels) != Gdiplus::Ok) return;
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {};
    const int bytesPerPixel = rgb565 ? 2 : 4;
    // Rows of the lock as a DIB: top-down (negative height) when they run down in memory; from
    // the bottom up, starting at the lowest address, when GDI+ delivers a negative stride.
    const BYTE* first = static_cast<const BYTE*>(pixels.Scan0);
    if (pixels.Stride < 0) first += static_cast<ptrdiff_t>(area.Height - 1) * pixels.Stride;
    info.header.biSize = sizeof info.header;
    info.header.biWidth = (pixels.Stride < 0 ? -pixels.Stride : pixels.Stride) / bytesPerPixel;
    info.header.biHeight = pixels.Stride < 0 ? area.Height : -area.Height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(8 * bytesPerPixel);
    info.header.biCompression = rgb565 ? BI_BITFIELDS : BI_RGB;
    if (rgb565) {
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
    }
    SetDIBitsToDevice(dc, x + area.X - source.X, y + area.Y - source.Y, static_cast<DWORD>(area.Width),
                      static_cast<DWORD>(area.Height), 0, 0, 0, static_cast<UINT>(area.Height), first,
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    bitmap->UnlockBits(&pixels);
}

// A new bitmap of width x height made for a graphics on `picture`, so that it takes the picture's
// resolution. The graphics is gone again when this returns, before the caller locks the picture's pixels.
inline Gdiplus::Bitmap* NewBitmapForPicture(Gdiplus::Bitmap* picture, INT width, INT height) {
    Gdiplus::Graphics pictureGraphics(picture);
    return GdipNew<Gdiplus::Bitmap>(width, height, &pictureGraphics);
}
