// Freehand selection: an outline drawn live, cut out on white with the outline smoothed.
#pragma once

#include "capture/selection_base.h"

class FreehandSelection : public SelectionBase {
public:
    static constexpr int32_t kMaxPoints = 5000;

    POINT points[kMaxPoints] = {};
    int32_t pointCount = 0;
    Gdiplus::Pen* pen = nullptr;            // owned; made at Begin
    int32_t penWidth = 0;                   // the pen's width in the settings at Begin, which frames every extraction
    Gdiplus::GraphicsPath* path = nullptr;  // owned; the open outline in screen coordinates

    void Release() override;
    void Begin(HWND window, int32_t x, int32_t y) override;
    void Move(HWND window, int32_t x, int32_t y) override;
    void End(HWND window, int32_t x, int32_t y) override;
    void Paint(HDC dc) override;
    Gdiplus::Bitmap* ExtractImage() override;
    Gdiplus::Rect Bounds() override;
};
