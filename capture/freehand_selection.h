// Freehand selection: an outline drawn live, cut out on white with the outline smoothed.
#pragma once

#include "capture/selection_base.h"

class FreehandSelection : public SelectionBase {
public:
    POINT* points = nullptr;  // owned; the press point and the points of the outline, in order
    int32_t pointCount = 0;
    int32_t pointCapacity = 0;
    bool tracing = false;                   // from Begin until End, or until the memory for a point is missing
    Gdiplus::Pen* pen = nullptr;            // owned; made at Begin
    int32_t penWidth = 0;                   // the pen's width in the settings at Begin, which frames every extraction
    Gdiplus::GraphicsPath* path = nullptr;  // owned; the open outline in screen coordinates

    ~FreehandSelection() override { delete[] points; }

    void Release() override;
    void Begin(HWND window, int32_t x, int32_t y) override;
    void Move(HWND window, int32_t x, int32_t y) override;
    void End(HWND window, int32_t x, int32_t y) override;
    void Paint(HDC dc) override;
    Gdiplus::Bitmap* ExtractImage() override;
    Gdiplus::Bitmap* ExtractTransparentImage() override;
    Gdiplus::Rect Bounds() override;

private:
    // The cut-out on a ground of that premultiplied ARGB colour, the outline drawn over it.
    Gdiplus::Bitmap* ExtractOnGround(uint32_t ground);
    // Appends a point, the array growing with the outline; false when there is no memory for it.
    bool StorePoint(int32_t x, int32_t y);
    // Adds the segment from the last point to (x, y) to the outline and draws it on the window.
    void AddSegment(HWND window, int32_t x, int32_t y);
};
