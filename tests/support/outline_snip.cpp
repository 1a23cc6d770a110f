// Checks a freehand snip of the pattern against what its outline alone predicts.
#include "tests/support/outline_snip.h"

#include <algorithm>

#include "tests/support/outline_geometry.h"

namespace {

// Calls `check(x, y, prediction)` for each predicted pixel of a snip of `width` x `height` around
// the outline, `origin` set to the screen point of its pixel (0, 0). False when the size is wrong.
template <class Check>
bool ForEachPredictedPixel(int width, int height, const std::vector<POINT>& path, int penWidth, POINT* origin,
                           Check check) {
    // The bounds start from the press's extra point one pixel to the right, which OutlineFigure
    // also adds; the press point itself comes in with the loop. The path must hold at least the
    // press, as path[0] is read unchecked.
    int left = path[0].x + 1, top = path[0].y, right = path[0].x + 1, bottom = path[0].y;
    for (const POINT& p : path) {
        left = std::min<int>(left, p.x), top = std::min<int>(top, p.y);
        right = std::max<int>(right, p.x), bottom = std::max<int>(bottom, p.y);
    }
    *origin = POINT{left - penWidth / 2, top - penWidth / 2};
    // Half the pen is an integer division, so a pen of 3 grows each side by 1. For the path
    // (10,10), (10,30), (5,30) and a pen of 4 the bounds are x 5 to 11 and y 10 to 30, the origin
    // (3,8) and the size 10 x 24. Returning here keeps `check` from running on coordinates that an
    // image of another size may not have.
    if (width != right - left + 2 * (penWidth / 2) || height != bottom - top + 2 * (penWidth / 2)) return false;
    // Shifting by the negated origin puts the figure into the snip's own pixel coordinates, which
    // PredictOutlinePixel expects.
    const std::vector<POINT> figure = OutlineFigure(path, -origin->x, -origin->y);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const OutlinePixel prediction = PredictOutlinePixel(figure, penWidth, x, y);
            // Uncertain pixels are neither counted nor compared, so the counts tell how much was
            // really tested.
            if (prediction != OutlinePixel::Uncertain) check(x, y, prediction);
        }
    return true;
}

void Count(OutlinePixel prediction, OutlineCounts* counts) {
    if (prediction == OutlinePixel::Stroke) ++counts->stroke;
    if (prediction == OutlinePixel::Inside) ++counts->inside;
    if (prediction == OutlinePixel::Outside) ++counts->outside;
}

}  // namespace

int OutlineMismatches(const Pixels& snip, const std::vector<POINT>& path, const PatternWindow& pattern, int penWidth,
                      OutlineCounts* counts) {
    int wrong = 0;
    *counts = OutlineCounts();
    // Captured by reference below: ForEachPredictedPixel sets it before its first call of the
    // lambda, which needs it to turn a snip pixel back into a screen point.
    POINT origin;
    const bool sized = ForEachPredictedPixel(
        snip.width, snip.height, path, penWidth, &origin, [&](int x, int y, OutlinePixel prediction) {
            Count(prediction, counts);
            const COLORREF expected = prediction == OutlinePixel::Stroke   ? RGB(255, 0, 0)
                                      : prediction == OutlinePixel::Inside ? pattern.ColorAtScreen(x + origin.x, y + origin.y)
                                                                           : RGB(255, 255, 255);
            // The comparison is exact, without tolerance; blended colours near edges are left to
            // the Uncertain band.
            if (snip.at(x, y) != expected) ++wrong;
        });
    return sized ? wrong : -1;
}

int OutlineAlphaMismatches(const std::vector<uint8_t>& alpha, int width, int height, const std::vector<POINT>& path,
                           int penWidth, OutlineCounts* counts) {
    int wrong = 0;
    *counts = OutlineCounts();
    POINT origin;
    // The length is compared first, so that the index y * width + x stays within the vector for
    // each predicted pixel.
    const bool sized =
        alpha.size() == static_cast<size_t>(width) * height &&
        ForEachPredictedPixel(width, height, path, penWidth, &origin, [&](int x, int y, OutlinePixel prediction) {
            Count(prediction, counts);
            if (alpha[static_cast<size_t>(y) * width + x] != (prediction == OutlinePixel::Outside ? 0 : 255)) ++wrong;
        });
    // With -1 the counts are all zero, as no pixel was visited.
    return sized ? wrong : -1;
}
