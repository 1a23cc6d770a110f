// Checks a freehand snip of the pattern against what its outline alone predicts.
#include "tests/support/outline_snip.h"

#include <algorithm>

#include "tests/support/outline_geometry.h"

int OutlineMismatches(const Pixels& snip, const std::vector<POINT>& path, const PatternWindow& pattern, int penWidth,
                      OutlineCounts* counts) {
    int left = path[0].x + 1, top = path[0].y, right = path[0].x + 1, bottom = path[0].y;
    for (const POINT& p : path) {
        left = std::min<int>(left, p.x), top = std::min<int>(top, p.y);
        right = std::max<int>(right, p.x), bottom = std::max<int>(bottom, p.y);
    }
    const int originX = left - penWidth / 2, originY = top - penWidth / 2;
    if (snip.width != right - left + 2 * (penWidth / 2) || snip.height != bottom - top + 2 * (penWidth / 2)) return -1;
    const std::vector<POINT> figure = OutlineFigure(path, -originX, -originY);
    int wrong = 0;
    *counts = OutlineCounts();
    for (int y = 0; y < snip.height; ++y)
        for (int x = 0; x < snip.width; ++x) {
            COLORREF expected;
            switch (PredictOutlinePixel(figure, penWidth, x, y)) {
            case OutlinePixel::Stroke:
                expected = RGB(255, 0, 0);
                ++counts->stroke;
                break;
            case OutlinePixel::Inside:
                expected = pattern.ColorAtScreen(x + originX, y + originY);
                ++counts->inside;
                break;
            case OutlinePixel::Outside:
                expected = RGB(255, 255, 255);
                ++counts->outside;
                break;
            default: continue;
            }
            if (snip.at(x, y) != expected) ++wrong;
        }
    return wrong;
}
