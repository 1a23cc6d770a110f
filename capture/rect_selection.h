// Rectangle selection: a navy-tinted rectangle on the frozen screen, cut out with a frame.
#pragma once

#include "capture/selection_base.h"

// The pixels of `from` that are not in `cut`, as the scan rectangles of that region: bands from top
// to bottom, left to right within a band. Returns their number, at most 4, written to `scans`.
int ScanRectsOfDifference(const Gdiplus::Rect& from, const Gdiplus::Rect& cut, Gdiplus::Rect scans[4]);

class RectSelection : public SelectionBase {
public:
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    // The pen of the settings when the drag began: every extraction frames the snippet with it.
    int32_t penWidth = 0;
    uint32_t penColor = 0;
    Gdiplus::Bitmap* tintedCopy = nullptr;  // owned; exists from Begin to End
    // The pixels shown tinted during the drag: from the press to the pointer, both included, as End
    // will select them. Empty until the first Move.
    Gdiplus::Rect tinted;

    void Release() override;
    void Begin(HWND window, int32_t x, int32_t y) override;
    void Move(HWND window, int32_t x, int32_t y) override;
    void End(HWND window, int32_t x, int32_t y) override;
    void Paint(HDC dc) override;
    Gdiplus::Bitmap* ExtractImage() override;
    Gdiplus::Rect Bounds() override;

private:
    BYTE* tintedPixels = nullptr;                  // the memory that tintedCopy shows
    ScreenSnapshot* tintedPixelsLender = nullptr;  // the snapshot that lent it; null when owned

    void FreeTintedCopy();
    // Writes the snippet into `result`: the area `source` of `picture` where the two overlap, and
    // the colour `frame` (ARGB) on the margin of `p` pixels around the selected rectangle.
    static void WriteFramedArea(Gdiplus::Bitmap& result, Gdiplus::Bitmap* picture, const Gdiplus::Rect& source,
                                int32_t p, uint32_t frame);
    // Draws each of the areas from the same area of `image`, at the same place.
    static void DrawAreasFrom(HDC dc, const Gdiplus::Rect* areas, int count, Gdiplus::Bitmap* image);
};
