/*
 * Predicts the loupe's grid pixel by pixel, looks for a place in a screen grab where every pixel
 * agrees, and cuts the readout's text to its ink so that a drawn sample and the screen compare
 * wherever the text stands. The rectangle that the grid search sets is what the band measurement
 * starts from, and the band in turn bounds the area to read text from. Each step grabs the screen
 * anew, so the loupe must stay unchanged between them.
 */
#include "tests/support/loupe_view.h"

#include <algorithm>

namespace {

const COLORREF kGrid = RGB(0x80, 0x80, 0x80);

// The part of `pixels` that differs from `background`, cut to its bounds; empty when none does.
Pixels CutToInk(const Pixels& pixels, COLORREF background) {
    // The bounds start inside out, so the first differing pixel sets all four, and `right` still
    // at -1 means there was none.
    int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.at(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Pixels cut;
    if (right < 0) return cut;
    cut.width = right - left + 1;
    cut.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) cut.colors.push_back(pixels.at(x, y));
    return cut;
}

}  // namespace

COLORREF ExpectedLoupeGridPixel(int x, int y, int cell, POINT pointer, const PictureColor& color,
                                const std::function<bool(int, int)>& inPicture) {
    // One line and one square: with `cell` 8 the pitch is 9, lines fall on 0, 9, ... 135 and the
    // first square covers 1 to 8.
    const int pitch = cell + 1;
    const bool lineX = x % pitch == 0, lineY = y % pitch == 0;
    // Square 7 of 0 to 14 is the middle one; both its border lines count, 63 to 72 with `cell` 8.
    const bool nearMiddle = x >= 7 * pitch && x <= 8 * pitch && y >= 7 * pitch && y <= 8 * pitch;
    if (nearMiddle) {
        if (lineX || lineY) return RGB(0, 0, 0);
        const int inX = x % pitch - 1, inY = y % pitch - 1;
        if (inX == 0 || inY == 0 || inX == cell - 1 || inY == cell - 1) return RGB(255, 255, 255);
    }
    if (lineX || lineY) return kGrid;
    // Square 7 maps to the pointer itself: with pitch 9, x = 70 gives 70 / 9 = 7, hence pointer.x.
    const int px = pointer.x - 7 + x / pitch, py = pointer.y - 7 + y / pitch;
    return inPicture(px, py) ? color(px, py) : RGB(0, 0, 0);
}

bool FindLoupeGridOnScreen(const RECT& area, POINT pointer, int cell, const PictureColor& color, RECT* grid) {
    // 15 squares and 16 lines, 136 pixels with `cell` 8. A failed grab has size 0 and ends at the
    // next check.
    const int side = 15 * cell + 16;
    const Pixels shown = ScreenPixels(area);
    if (shown.width < side || shown.height < side) return false;
    const auto everywhere = [](int, int) { return true; };
    for (int top = 0; top + side <= shown.height; ++top)
        for (int left = 0; left + side <= shown.width; ++left) {
            // The corner line and the first square first: most places fail there.
            if (shown.at(left, top) != kGrid || shown.at(left + 1, top + 1) != color(pointer.x - 7, pointer.y - 7))
                continue;
            bool all = true;
            for (int y = 0; y < side && all; ++y)
                for (int x = 0; x < side && all; ++x)
                    all = shown.at(left + x, top + y) == ExpectedLoupeGridPixel(x, y, cell, pointer, color, everywhere);
            if (!all) continue;
            *grid = RECT{area.left + left, area.top + top, area.left + left + side, area.top + top + side};
            return true;
        }
    return false;
}

Pixels ReadoutTextPixels(const std::wstring& text) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    RECT area = {0, 0, 400, 60};
    // Made from the screen's context, since a new memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ bitmapBefore = SelectObject(dc, bitmap);
    HGDIOBJ fontBefore = SelectObject(dc, font);
    FillRect(dc, &area, GetSysColorBrush(COLOR_INFOBK));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const Pixels drawn = DcPixels(dc, area);
    // GDI objects must be out of the context before they are deleted.
    SelectObject(dc, fontBefore);
    SelectObject(dc, bitmapBefore);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return CutToInk(drawn, GetSysColor(COLOR_INFOBK));
}

RECT ReadoutBandInside(const RECT& grid) {
    // One column below the grid's left edge, at most 100 rows; 21 grey rows give a band 20 high,
    // none an empty one.
    const Pixels side = ScreenPixels(RECT{grid.left, grid.bottom, grid.left + 1, grid.bottom + 100});
    int height = 0;
    while (height < side.height && side.at(0, height) == kGrid) ++height;
    // The last grey row is the frame below the band.
    return RECT{grid.left + 1, grid.bottom, grid.right - 1, grid.bottom + std::max(0, height - 1)};
}

// Any other colour counts as ink, so a piece of frame within `area` would widen the cut.
Pixels ReadoutTextOnScreen(const RECT& area) { return CutToInk(ScreenPixels(area), GetSysColor(COLOR_INFOBK)); }
