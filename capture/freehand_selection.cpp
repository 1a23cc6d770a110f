// Freehand selection: the outline grows one segment per mouse move and is cut out of the snapshot on white.
#include "capture/freehand_selection.h"

#include "capture/gdiplus_helpers.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"

#include <new>

namespace {

// Wine's GDI+ draws LineJoinRound as a bevel. Each segment of the path drawn once more on its own,
// aliased, with round caps and a pen 1.5 pixels narrower, fills in what the round joins add. Every
// pixel that the narrower pen sets lies wholly inside the round-joined stroke, so where the joins
// are drawn round the stroke covers these pixels in full and the picture stays the same. Pens below
// one pixel are drawn a pixel wide, which would break that, so strokes below 2.5 pixels are left
// alone: their joins differ by less than a pixel.
void FillRoundJoins(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, const Gdiplus::Pen& pen) {
    const Gdiplus::REAL width = pen.GetWidth() - 1.5f;
    const INT count = path.GetPointCount();
    if (width < 1.0f || count < 2) return;
    Gdiplus::PointF* points = new (std::nothrow) Gdiplus::PointF[count];
    if (!points) return;
    path.GetPathPoints(points, count);
    Gdiplus::Color color;
    pen.GetColor(&color);
    Gdiplus::Pen core(color, width);
    core.SetStartCap(Gdiplus::LineCapRound);
    core.SetEndCap(Gdiplus::LineCapRound);
    for (INT i = 1; i < count; ++i) graphics.DrawLine(&core, points[i - 1], points[i]);
    delete[] points;
}

}  // namespace

void FreehandSelection::Release() {
    delete pen;
    pen = nullptr;
    delete path;
    path = nullptr;
}

void FreehandSelection::Begin(HWND, int32_t x, int32_t y) {
    delete pen;
    pen = GdipNew<Gdiplus::Pen>(Gdiplus::Color(ArgbFromColorref(Settings.PenColor)),
                                static_cast<Gdiplus::REAL>(Settings.PenWidth));
    if (pen) {
        pen->SetStartCap(Gdiplus::LineCapRound);
        pen->SetEndCap(Gdiplus::LineCapRound);
        pen->SetLineJoin(Gdiplus::LineJoinRound);
    }
    delete path;
    path = nullptr;
    pointCount = 0;
    points[0] = POINT{x, y};
    pointCount = 1;
    path = GdipNew<Gdiplus::GraphicsPath>(Gdiplus::FillModeAlternate);
    // A click without a move still leaves a segment, so that the snippet shows the pen's dot.
    if (path) path->AddLine(x, y, x + 1, y);
}

void FreehandSelection::Move(HWND window, int32_t x, int32_t y) {
    // The last entry stays free for End.
    if (pointCount >= kMaxPoints - 1) return;
    if (!pen || !path) return;
    const POINT previous = points[pointCount - 1];
    path->AddLine(static_cast<INT>(previous.x), static_cast<INT>(previous.y), x, y);
    points[pointCount] = POINT{x, y};
    Gdiplus::Graphics graphics(window);
    graphics.DrawLine(pen, static_cast<INT>(previous.x), static_cast<INT>(previous.y), x, y);
    ++pointCount;
}

void FreehandSelection::End(HWND, int32_t x, int32_t y) { points[pointCount++] = POINT{x, y}; }

void FreehandSelection::Paint(HDC dc) {
    if (!pen || !path) return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawPath(pen, path);
    FillRoundJoins(graphics, *path, *pen);
}

Gdiplus::Bitmap* FreehandSelection::ExtractImage() {
    if (!path) return nullptr;
    Gdiplus::Rect bounds;
    path->GetBounds(&bounds);
    const int32_t margin = Settings.PenWidth / 2;
    const Gdiplus::Rect source(bounds.X - margin, bounds.Y - margin, bounds.Width + 2 * margin,
                               bounds.Height + 2 * margin);
    Gdiplus::Bitmap* picture = snapshot ? snapshot->image : nullptr;

    // Declared in the reverse order of their deletion: matrix, brush, result graphics, snapshot graphics.
    Gdiplus::Graphics pictureGraphics(picture);
    Gdiplus::Bitmap* result = GdipNew<Gdiplus::Bitmap>(source.Width, source.Height, &pictureGraphics);
    if (!result) return nullptr;
    Gdiplus::Graphics graphics(result);
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFFu));
    graphics.FillRectangle(&white, 0, 0, source.Width, source.Height);
    Gdiplus::Matrix matrix;
    matrix.Translate(static_cast<Gdiplus::REAL>(-source.X), static_cast<Gdiplus::REAL>(-source.Y));
    path->Transform(&matrix);
    graphics.SetClip(path, Gdiplus::CombineModeReplace);
    // Only the part of the area that lies on the picture, so that nothing but white can show in the
    // margin beyond the screen, whatever the platform does with the pixels beyond an image's edge.
    Gdiplus::Rect onPicture(0, 0, picture ? static_cast<INT>(picture->GetWidth()) : 0,
                            picture ? static_cast<INT>(picture->GetHeight()) : 0);
    if (onPicture.Intersect(source))
        DrawImageArea(graphics, picture, onPicture.X - source.X, onPicture.Y - source.Y, onPicture);
    graphics.ResetClip();
    if (Settings.PenWidth != 0) {
        // Aliased, before the smoothing is switched on.
        if (pen) FillRoundJoins(graphics, *path, *pen);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.DrawPath(pen, path);
    }
    matrix.Invert();
    path->Transform(&matrix);
    return result;
}
