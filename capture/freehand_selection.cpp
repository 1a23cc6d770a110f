// Freehand selection: the outline grows one segment per mouse move and is cut out of the snapshot on white.
#include "capture/freehand_selection.h"

#include "capture/gdiplus_helpers.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// Wine's GDI+ draws LineJoinRound as a bevel. The pixels that lie wholly inside the round join at a
// point of `path` are therefore set to the pen's colour on their own, by GDI or directly: where the
// joins are drawn round the stroke covers such pixels in full, so the picture stays the same, and
// where they are bevelled this fills in what the round joins add, short of the edge. A pixel is
// taken as the square from (x - 0.5, y - 0.5) to (x + 1, y + 1), which holds it whether the
// platform puts pixel centres on integer or on half-integer coordinates. Calls `row(y, left,
// right)` for each row of such pixels around each point, `right` excluded.
template <class RowVisitor>
void ForEachRoundJoinRow(const Gdiplus::GraphicsPath& path, Gdiplus::REAL penWidth, RowVisitor row) {
    const double radius = penWidth / 2.0;
    const INT count = path.GetPointCount();
    if (radius <= 0 || count <= 0) return;
    std::unique_ptr<Gdiplus::PointF[]> points(new (std::nothrow) Gdiplus::PointF[count]);
    if (!points || path.GetPathPoints(points.get(), count) != Gdiplus::Ok) return;
    for (INT i = 0; i < count; ++i) {
        const double cx = points[i].X, cy = points[i].Y;
        for (LONG y = static_cast<LONG>(std::floor(cy - radius)); y <= static_cast<LONG>(std::ceil(cy + radius)); ++y) {
            const double dy = std::max(std::fabs(y - 0.5 - cy), std::fabs(y + 1.0 - cy));
            if (dy > radius) continue;
            const double half = std::sqrt(radius * radius - dy * dy);
            const LONG left = static_cast<LONG>(std::ceil(cx - half + 0.5));
            const LONG right = static_cast<LONG>(std::floor(cx + half - 1.0)) + 1;
            if (left < right) row(y, left, right);
        }
    }
}

// Writes the cut-out's ground into `result`: `ground` (premultiplied ARGB), and inside `outline` (in
// the result's coordinates, filled by its own rule) the pixels of the area `source` of `picture`,
// where that lies on the picture; nothing but the ground shows in the margin beyond the screen. These
// are the pixels of a fill and of the area drawn clipped to the outline, and the outline's region
// gives the clip's pixels. Drawn through GDI+ onto an image, Wine blends both pixel by pixel:
// about 60 ms for 1000 x 600 pixels. With a pen, the pixels wholly inside its round joins follow.
void WriteCutOut(Gdiplus::Bitmap& result, Gdiplus::Bitmap* picture, const Gdiplus::Rect& source,
                 const Gdiplus::GraphicsPath& outline, const Gdiplus::Pen* pen, uint32_t ground) {
    const Gdiplus::Rect all(0, 0, source.Width, source.Height);
    Gdiplus::BitmapData out;
    if (result.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &out) !=
        Gdiplus::Ok)
        return;
    auto rowOf = [](const Gdiplus::BitmapData& data, INT y) {
        return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    };
    for (INT y = 0; y < source.Height; ++y) std::fill_n(rowOf(out, y), source.Width, ground);

    Gdiplus::Rect onPicture = source;
    Gdiplus::BitmapData in = {};
    if (picture &&
        onPicture.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()))) &&
        picture->LockBits(&onPicture, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &in) == Gdiplus::Ok) {
        const Gdiplus::Rect lit(onPicture.X - source.X, onPicture.Y - source.Y, onPicture.Width, onPicture.Height);
        const Gdiplus::Region inside(&outline);
        Gdiplus::Matrix identity;
        // A count from a failed region or matrix is no count.
        const bool made = inside.GetLastStatus() == Gdiplus::Ok && identity.GetLastStatus() == Gdiplus::Ok;
        const UINT count = made ? inside.GetRegionScansCount(&identity) : 0;
        const bool counted = made && inside.GetLastStatus() == Gdiplus::Ok;
        std::unique_ptr<Gdiplus::Rect[]> scans(counted && count ? new (std::nothrow) Gdiplus::Rect[count] : nullptr);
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
    if (pen) {
        Gdiplus::Color color;
        pen->GetColor(&color);
        ForEachRoundJoinRow(outline, pen->GetWidth(), [&](LONG y, LONG left, LONG right) {
            if (y < 0 || y >= source.Height) return;
            std::fill(rowOf(out, y) + std::max<LONG>(left, 0), rowOf(out, y) + std::min<LONG>(right, source.Width),
                      color.GetValue());
        });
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
    penWidth = Settings.PenWidth;
    pen = GdipNew<Gdiplus::Pen>(Gdiplus::Color(ArgbFromColorref(Settings.PenColor)),
                                static_cast<Gdiplus::REAL>(penWidth));
    if (pen) {
        pen->SetStartCap(Gdiplus::LineCapRound);
        pen->SetEndCap(Gdiplus::LineCapRound);
        pen->SetLineJoin(Gdiplus::LineJoinRound);
    }
    delete path;
    path = nullptr;
    pointCount = 0;
    tracing = StorePoint(x, y);
    path = GdipNew<Gdiplus::GraphicsPath>(Gdiplus::FillModeAlternate);
    // A click without a move still leaves a segment, so that the snippet shows the pen's dot.
    if (path) path->AddLine(x, y, x + 1, y);
}

bool FreehandSelection::StorePoint(int32_t x, int32_t y) {
    if (pointCount == pointCapacity) {
        // No fixed bound: the outline lasts as long as the drag, and as far as the memory goes.
        if (pointCapacity > INT32_MAX / 2) return false;
        const int32_t capacity = pointCapacity ? 2 * pointCapacity : 1024;
        POINT* grown = new (std::nothrow) POINT[capacity];
        if (!grown) return false;
        std::copy_n(points, pointCount, grown);
        delete[] points;
        points = grown;
        pointCapacity = capacity;
    }
    points[pointCount++] = POINT{x, y};
    return true;
}

void FreehandSelection::AddSegment(HWND window, int32_t x, int32_t y) {
    const POINT previous = points[pointCount - 1];
    // Without the memory for the point the outline ends where it is, and the snip is what was traced.
    if (!StorePoint(x, y)) {
        tracing = false;
        return;
    }
    path->AddLine(static_cast<INT>(previous.x), static_cast<INT>(previous.y), x, y);
    Gdiplus::Graphics graphics(window);
    graphics.DrawLine(pen, static_cast<INT>(previous.x), static_cast<INT>(previous.y), x, y);
}

void FreehandSelection::Move(HWND window, int32_t x, int32_t y) {
    if (tracing && pen && path) AddSegment(window, x, y);
}

void FreehandSelection::End(HWND window, int32_t x, int32_t y) {
    // The release point joins the outline as a move to it would: the window shows what is cut out.
    if (tracing && pen && path) {
        const POINT last = points[pointCount - 1];
        if (last.x != x || last.y != y) AddSegment(window, x, y);
    }
    tracing = false;
}

void FreehandSelection::Paint(HDC dc) {
    if (!pen || !path) return;
    {
        Gdiplus::Graphics graphics(dc);
        graphics.DrawPath(pen, path);
    }
    Gdiplus::Color color;
    pen->GetColor(&color);
    HBRUSH brush = CreateSolidBrush(color.ToCOLORREF());
    // Only the rows that the drawing reaches: a repaint of a small area (the loupe's place) would
    // otherwise cost a GDI call for each row of each point of the whole outline.
    RECT reached = {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX};
    if (GetClipBox(dc, &reached) == ERROR) reached = RECT{LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX};
    ForEachRoundJoinRow(*path, pen->GetWidth(), [&](LONG y, LONG left, LONG right) {
        if (y < reached.top || y >= reached.bottom || right <= reached.left || left >= reached.right) return;
        const RECT pixels = {left, y, right, y + 1};
        FillRect(dc, &pixels, brush);
    });
    DeleteObject(brush);
}

Gdiplus::Rect FreehandSelection::Bounds() {
    Gdiplus::Rect bounds;
    if (!path || path->GetBounds(&bounds) != Gdiplus::Ok) return Gdiplus::Rect();
    return bounds;
}

Gdiplus::Bitmap* FreehandSelection::ExtractImage() { return ExtractOnGround(0xFFFFFFFFu); }

// Transparent black: drawn over it, the outline's anti-aliased edge keeps the part of the pen that covers it.
Gdiplus::Bitmap* FreehandSelection::ExtractTransparentImage() { return ExtractOnGround(0); }

Gdiplus::Bitmap* FreehandSelection::ExtractOnGround(uint32_t ground) {
    if (!path) return nullptr;
    Gdiplus::Rect bounds;
    if (path->GetBounds(&bounds) != Gdiplus::Ok) return nullptr;
    const int32_t margin = penWidth / 2;
    const Gdiplus::Rect source(bounds.X - margin, bounds.Y - margin, bounds.Width + 2 * margin,
                               bounds.Height + 2 * margin);
    // The outline in the snippet's coordinates, as a copy: the selection's own path stays as it is
    // even when a step fails.
    Gdiplus::GraphicsPath outline;
    Gdiplus::Matrix matrix;
    matrix.Translate(static_cast<Gdiplus::REAL>(-source.X), static_cast<Gdiplus::REAL>(-source.Y));
    if (outline.AddPath(path, FALSE) != Gdiplus::Ok || matrix.GetLastStatus() != Gdiplus::Ok ||
        outline.Transform(&matrix) != Gdiplus::Ok)
        return nullptr;
    // The drag's pen, whatever the settings are now; a width of 0 leaves the outline out.
    Gdiplus::Pen* frame = penWidth != 0 ? pen : nullptr;

    Gdiplus::Point origin;
    Gdiplus::Bitmap* picture = Picture(&origin);
    Gdiplus::Bitmap* result = NewBitmapForPicture(picture, source.Width, source.Height);
    if (!result) return nullptr;
    // Before a graphics is made on the result: its pixels are written while it is locked.
    WriteCutOut(*result, picture, Gdiplus::Rect(source.X - origin.X, source.Y - origin.Y, source.Width, source.Height),
                outline, frame, ground);
    if (frame) {
        Gdiplus::Graphics graphics(result);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.DrawPath(frame, &outline);
    }
    return result;
}
