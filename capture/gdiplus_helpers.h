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

// Draws the area `source` of `image` with its top-left pixel at (x, y), one image pixel on one
// target pixel. The destination size is given explicitly: a point destination would be scaled by
// the ratio of the target's resolution to the image's.
inline void DrawImageArea(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int32_t x, int32_t y,
                          const Gdiplus::Rect& source) {
    graphics.DrawImage(image, Gdiplus::Rect(x, y, source.Width, source.Height), source.X, source.Y, source.Width,
                       source.Height, Gdiplus::UnitPixel);
}

// Draws the area `source` of `bitmap` with its top-left pixel at (x, y), one pixel on one pixel,
// through a bitmap over the locked pixels of that area alone; the part of `source` outside the
// bitmap is left out. Drawn onto a window or device context, Wine's GDI+ converts the whole source
// bitmap at every call unless it holds a GDI bitmap of a format that GDI draws as it is: for a
// 16-bit screen copy or a bitmap over memory of ours that is a full-screen conversion per rectangle.
inline void DrawBitmapArea(Gdiplus::Graphics& graphics, Gdiplus::Bitmap* bitmap, int32_t x, int32_t y,
                           const Gdiplus::Rect& source) {
    if (!bitmap) return;
    Gdiplus::Rect area = source;
    if (!area.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()))))
        return;
    const Gdiplus::PixelFormat format = bitmap->GetPixelFormat();
    Gdiplus::BitmapData pixels;
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, format, &pixels) != Gdiplus::Ok) return;
    {
        Gdiplus::Bitmap view(area.Width, area.Height, pixels.Stride, format, static_cast<BYTE*>(pixels.Scan0));
        DrawImageArea(graphics, &view, x + area.X - source.X, y + area.Y - source.Y,
                      Gdiplus::Rect(0, 0, area.Width, area.Height));
    }
    bitmap->UnlockBits(&pixels);
}

// A new bitmap of width x height made for a graphics on `picture`, so that it takes the picture's
// resolution. The graphics is gone again when this returns, before the caller locks the picture's pixels.
inline Gdiplus::Bitmap* NewBitmapForPicture(Gdiplus::Bitmap* picture, INT width, INT height) {
    Gdiplus::Graphics pictureGraphics(picture);
    return GdipNew<Gdiplus::Bitmap>(width, height, &pictureGraphics);
}
