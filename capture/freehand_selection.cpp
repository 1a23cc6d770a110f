// Freehand selection: the outline grows one segment per mouse move and is cut out of the snapshot on white.
#include "capture/freehand_selection.h"

#include "capture/gdiplus_helpers.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Wine's GDI+ draws LineJoinRound as a bevel. Each segment of the path drawn once more as a figure
// of its own, aliased, with round caps and a pen 1.5 pixels narrower, fills in what the round joins
// add. Every pixel that the narrower pen sets lies wholly inside the round-joined stroke, so where
// the joins are drawn round the stroke covers these pixels in full and the picture stays the same.
// Pens below one pixel are drawn a pixel wide, which would break that, so strokes below 2.5 pixels
// are left alone: their joins differ by less than a pixel. One path of separate figures strokes the
// same pixels as one line per segment, in a third of the time under Wine.
void FillRoundJoins(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, const Gdiplus::Pen& pen) {
    const Gdiplus::REAL width = pen.GetWidth() - 1.5f;
    const INT count = path.GetPointCount();
    if (width < 1.0f || count < 2) return;
    Gdiplus::PointF* points = new (std::nothrow) Gdiplus::PointF[count];
    if (!points) return;
    path.GetPathPoints(points, count);
    Gdiplus::GraphicsPath segments;
    for (INT i = 1; i < count; ++i) {
        segments.StartFigure();
        segments.AddLine(points[i - 1], points[i]);
    }
    delete[] points;
    Gdiplus::Color color;
    pen.GetColor(&color);
    Gdiplus::Pen core(color, width);
    core.SetStartCap(Gdiplus::LineCapRound);
    core.SetEndCap(Gdiplus::LineCapRound);
    graphics.DrawPath(&core, &segments);
}

// Writes the cut-out's ground into `result`: white, and inside `outline` (in the result's
// coordinates, filled by its own rule) the pixels of the area `source` of `picture`, where that
// lies on the picture; nothing but white shows in the margin beyond the screen. These are the
// pixels of a white fill and of the area drawn clipped to the outline, and the outline's region
// gives the clip's pixels. Drawn through GDI+ onto an image, Wine blends both pixel by pixel:
// about 60 ms for 1000 x 600 pixels.
void WriteCutOut(Gdiplus::Bitmap& result, Gdiplus::Bitmap* picture, const Gdiplus::Rect& source,
                 const Gdiplus::GraphicsPath& outline) {
    const Gdiplus::Rect all(0, 0, source.Width, source.Height);
    Gdiplus::BitmapData out;
    if (result.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &out) !=
        Gdiplus::Ok)
        return;
    auto rowOf = [](const Gdiplus::BitmapData& data, INT y) {
        return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    };
    for (INT y = 0; y < source.Height; ++y) std::fill_n(rowOf(out, y), source.Width, 0xFFFFFFFFu);

    Gdiplus::Rect onPicture = source;
    Gdiplus::BitmapData in = {};
    if (picture &&
        onPicture.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()))) &&
        picture->LockBits(&onPicture, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &in) == Gdiplus::Ok) {
        const Gdiplus::Rect lit(onPicture.X - source.X, onPicture.Y - source.Y, onPicture.Width, onPicture.Height);
        const Gdiplus::Region inside(&outline);
        Gdiplus::Matrix identity;
        const UINT count = inside.GetRegionScansCount(&identity);
        std::unique_ptr<Gdiplus::Rect[]> scans(count ? new (std::nothrow) Gdiplus::Rect[count] : nullptr);
        INT reported = static_cast<INT>(count);
        if (!scans || inside.GetRegionScans(&identity, scans.get(), &reported) != Gdiplus::Ok) reported = 0;
        for (INT i = 0; i < reported && i < static_cast<INT>(count); ++i) {
            Gdiplus::Rect scan = scans[i];
            if (!scan.Intersect(lit)) continue;
            for (INT y = scan.Y; y < scan.GetBottom(); ++y) {
                uint32_t* row = rowOf(out, y);
                const uint32_t* from = rowOf(in, y - lit.Y);
                for (INT x = scan.X; x < scan.GetRight(); ++x) row[x] = 0xFF000000u | from[x - lit.X];
            }
        }
        picture->UnlockBits(&in);
    }
    result.UnlockBits(&out);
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

    Gdiplus::Bitmap* result = NewBitmapForPicture(picture, source.Width, source.Height);
    if (!result) return nullptr;
    Gdiplus::Matrix matrix;
    matrix.Translate(static_cast<Gdiplus::REAL>(-source.X), static_cast<Gdiplus::REAL>(-source.Y));
    path->Transform(&matrix);
    // Before a graphics is made on the result: its pixels are written while it is locked.
    WriteCutOut(*result, picture, source, *path);
    Gdiplus::Graphics graphics(result);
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
