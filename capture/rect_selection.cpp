// Rectangle selection.
#include "capture/rect_selection.h"

void RectSelection::FreeTintedCopy() {
    delete tintedCopy;
    tintedCopy = nullptr;
}

void RectSelection::Release() { FreeTintedCopy(); }

void RectSelection::Begin(HWND, int32_t x, int32_t y) {
    anchorX = cornerX = x;
    anchorY = cornerY = y;
}

void RectSelection::Move(HWND, int32_t x, int32_t y) {
    cornerX = x;
    cornerY = y;
}

void RectSelection::End(HWND, int32_t x, int32_t y) {
    cornerX = x + 1;
    cornerY = y + 1;
    FreeTintedCopy();
}

void RectSelection::Paint(HDC) {}

Gdiplus::Bitmap* RectSelection::ExtractImage() { return nullptr; }
