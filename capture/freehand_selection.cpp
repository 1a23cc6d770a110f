// Freehand selection.
#include "capture/freehand_selection.h"

void FreehandSelection::Release() {
    delete pen;
    pen = nullptr;
    delete path;
    path = nullptr;
}

void FreehandSelection::Begin(HWND, int32_t x, int32_t y) {
    points[0] = POINT{x, y};
    pointCount = 1;
}

void FreehandSelection::Move(HWND, int32_t, int32_t) {}

void FreehandSelection::End(HWND, int32_t x, int32_t y) { points[pointCount++] = POINT{x, y}; }

void FreehandSelection::Paint(HDC) {}

Gdiplus::Bitmap* FreehandSelection::ExtractImage() { return nullptr; }
