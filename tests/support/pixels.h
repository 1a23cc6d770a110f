// Pixel helpers shared by the tests: 32-bit DIB descriptions, the pattern as pixels, the tint.
#pragma once

#include <windows.h>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/pattern_window.h"

// The description of a top-down 32-bit DIB, whose pixels are 0x00RRGGBB.
inline BITMAPINFO TopDownDibInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

inline uint32_t DibPixel(COLORREF color) {
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

// PatternColor over width x height pixels, row by row from the top, as 0x00RRGGBB.
inline std::vector<uint32_t> PatternPixels(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = DibPixel(PatternColor(x, y));
    return pixels;
}

// Whether `shown` is `under` with the selection's tint: ARGB 0x40000080 blended source-over onto
// the RGB565 copy of `under`, within one RGB565 step in each channel.
inline bool IsTinted(COLORREF shown, COLORREF under) {
    auto channel = [](int shown8, int under8, int tint8, int bits) {
        const int levels = (1 << bits) - 1;
        const double copy = (under8 >> (8 - bits)) * 255.0 / levels;
        const double alpha = 0x40 / 255.0;
        const double blended = tint8 * alpha + copy * (1.0 - alpha);
        const int shownLevel = shown8 >> (8 - bits);
        return std::fabs(shownLevel - blended * levels / 255.0) <= 1.0;
    };
    return channel(GetRValue(shown), GetRValue(under), 0x00, 5) &&
           channel(GetGValue(shown), GetGValue(under), 0x00, 6) && channel(GetBValue(shown), GetBValue(under), 0x80, 5);
}
