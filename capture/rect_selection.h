// Rectangle selection: a navy-tinted rectangle on the frozen screen, cut out with a frame.
#pragma once

#include <cstddef>

#include "capture/selection_base.h"

class RectSelection : public SelectionBase {
public:
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    Gdiplus::Bitmap* tintedCopy = nullptr;  // owned; exists from Begin to End

    void Release() override;
    void Begin(HWND window, int32_t x, int32_t y) override;
    void Move(HWND window, int32_t x, int32_t y) override;
    void End(HWND window, int32_t x, int32_t y) override;
    void Paint(HDC dc) override;
    Gdiplus::Bitmap* ExtractImage() override;

private:
    BYTE* tintedPixels = nullptr;  // owned; the memory that tintedCopy shows
    size_t tintedSize = 0;

    void FreeTintedCopy();
    // Draws each scan rectangle of `region` from the same rectangle of `image`.
    static void DrawRegionFrom(Gdiplus::Graphics& graphics, const Gdiplus::Region& region, Gdiplus::Image* image);
};
