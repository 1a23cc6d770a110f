// Predicts from a freehand outline alone what each pixel of its drawing or cut-out must show.
#pragma once

#include <windows.h>
#include <algorithm>
#include <cmath>
#include <vector>

// What a pixel must show: the pen's colour, the cut-out picture, the white ground, or anything
// (near an edge, where smoothing and the platform's pixel rules decide).
enum class OutlinePixel { Stroke, Inside, Outside, Uncertain };

// Appends the points from a to b in n equal integer steps, without a.
inline void AddEdge(std::vector<POINT>& points, POINT a, POINT b, int n) {
    for (int i = 1; i <= n; ++i) points.push_back(POINT{a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
}

// The open figure that a press at points[0] followed by moves to points[1..] leaves, shifted by
// (dx, dy): the press adds the short segment to one pixel right of it, the first move starts again
// at the press point.
inline std::vector<POINT> OutlineFigure(const std::vector<POINT>& pressAndMoves, int dx = 0, int dy = 0) {
    std::vector<POINT> figure;
    const POINT press = pressAndMoves.front();
    figure.push_back(POINT{press.x + dx, press.y + dy});
    figure.push_back(POINT{press.x + 1 + dx, press.y + dy});
    for (const POINT& point : pressAndMoves) figure.push_back(POINT{point.x + dx, point.y + dy});
    return figure;
}

inline double DistanceToSegment(double px, double py, POINT a, POINT b) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double length2 = vx * vx + vy * vy;
    double t = length2 > 0 ? ((px - a.x) * vx + (py - a.y) * vy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * vx), py - (a.y + t * vy));
}

inline double DistanceToFigure(double px, double py, const std::vector<POINT>& figure) {
    double best = DistanceToSegment(px, py, figure[0], figure[0]);
    for (size_t i = 1; i < figure.size(); ++i)
        best = std::min(best, DistanceToSegment(px, py, figure[i - 1], figure[i]));
    return best;
}

// Inside the figure closed from its last point to its first, by the alternate (even-odd) rule.
inline bool InsideAlternate(double px, double py, const std::vector<POINT>& figure) {
    bool inside = false;
    for (size_t i = 0, j = figure.size() - 1; i < figure.size(); j = i++) {
        const POINT a = figure[i], b = figure[j];
        if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// The prediction for pixel (x, y) of an image in the figure's coordinates, for a round-capped
// stroke of `strokeWidth` (0: none) over the figure's alternate-rule fill. Whether a pixel's centre
// lies at integer or half-integer coordinates differs with the drawing mode, so the pixel is taken
// as the square around (x + 0.25, y + 0.25) that covers both, and only pixels that lie wholly on
// one side of an edge are predicted.
inline OutlinePixel PredictOutlinePixel(const std::vector<POINT>& figure, int strokeWidth, int x, int y) {
    const double slack = 1.15;
    const double cx = x + 0.25, cy = y + 0.25;
    const double toStroke = DistanceToFigure(cx, cy, figure);
    const double radius = strokeWidth / 2.0;
    if (strokeWidth > 0 && toStroke + slack <= radius) return OutlinePixel::Stroke;
    if (strokeWidth > 0 && toStroke - slack <= radius) return OutlinePixel::Uncertain;
    const double toEdge = std::min(toStroke, DistanceToSegment(cx, cy, figure.back(), figure.front()));
    if (toEdge <= slack) return OutlinePixel::Uncertain;
    return InsideAlternate(cx, cy, figure) ? OutlinePixel::Inside : OutlinePixel::Outside;
}
