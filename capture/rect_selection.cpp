// Rectangle selection: the tinted copy, the live repaint of the changed pixels, the framed snippet.
#include "capture/rect_selection.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "capture/gdiplus_helpers.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"

namespace {

// Navy, alpha 0x40: laid over the frozen picture inside the rectangle.
constexpr Gdiplus::ARGB kTint = 0x40000080;

// The level (of `bits` bits) that a channel of the 16-bit copy holds after the tint: the 8-bit
// value is cut to `bits` bits as the 16-bit clone stores it, widened back by bit replication,
// blended source-over with the tint's channel and stored cut to `bits` bits again.
uint16_t TintedLevel(uint32_t value, int bits, uint32_t tintChannel) {
    const uint32_t alpha = kTint >> 24;
    const uint32_t level = value >> (8 - bits);
    const uint32_t widened = (level << (8 - bits)) | (level >> (2 * bits - 8));
    const uint32_t blended = (tintChannel * alpha + widened * (255 - alpha) + 127) / 255;
    return static_cast<uint16_t>(blended >> (8 - bits));
}

size_t TintedStride(UINT width) { return (static_cast<size_t>(width) * 2 + 3) & ~static_cast<size_t>(3); }

// Writes the whole picture of `source` in PixelFormat16bppRGB565 with the tint applied to
// `pixels`; false when the picture cannot be read. Each pixel goes through tables of the blend
// per channel: a GDI+ alpha fill of a 16-bit copy costs about 115 ms for a 1920x1080 screen
// under Wine, far too long for a button press.
bool WriteTintedPixels(Gdiplus::Bitmap& source, UINT width, UINT height, BYTE* pixels) {
    uint16_t red[256], green[256], blue[256];
    for (uint32_t value = 0; value < 256; ++value) {
        red[value] = static_cast<uint16_t>(TintedLevel(value, 5, (kTint >> 16) & 0xFF) << 11);
        green[value] = static_cast<uint16_t>(TintedLevel(value, 6, (kTint >> 8) & 0xFF) << 5);
        blue[value] = TintedLevel(value, 5, kTint & 0xFF);
    }
    const Gdiplus::Rect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData from = {};
    if (source.LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &from) != Gdiplus::Ok) return false;
    const size_t stride = TintedStride(width);
    for (UINT row = 0; row < height; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(from.Scan0) +
                                                           static_cast<ptrdiff_t>(row) * from.Stride);
        auto* out = reinterpret_cast<uint16_t*>(pixels + row * stride);
        for (UINT column = 0; column < width; ++column) {
            const uint32_t pixel = in[column];
            out[column] = red[(pixel >> 16) & 0xFF] | green[(pixel >> 8) & 0xFF] | blue[pixel & 0xFF];
        }
    }
    source.UnlockBits(&from);
    return true;
}

}  // namespace

int ScanRectsOfDifference(const Gdiplus::Rect& from, const Gdiplus::Rect& cut, Gdiplus::Rect scans[4]) {
    if (from.Width <= 0 || from.Height <= 0) return 0;
    Gdiplus::Rect common = from;
    if (cut.Width <= 0 || cut.Height <= 0 || !common.Intersect(cut)) {
        scans[0] = from;
        return 1;
    }
    int count = 0;
    if (common.Y > from.Y) scans[count++] = Gdiplus::Rect(from.X, from.Y, from.Width, common.Y - from.Y);
    if (common.X > from.X) scans[count++] = Gdiplus::Rect(from.X, common.Y, common.X - from.X, common.Height);
    if (common.GetRight() < from.GetRight())
        scans[count++] = Gdiplus::Rect(common.GetRight(), common.Y, from.GetRight() - common.GetRight(), common.Height);
    if (common.GetBottom() < from.GetBottom())
        scans[count++] = Gdiplus::Rect(from.X, common.GetBottom(), from.Width, from.GetBottom() - common.GetBottom());
    return count;
}

void RectSelection::FreeTintedCopy() {
    delete tintedCopy;
    tintedCopy = nullptr;
    if (tintedPixelsLender) {
        tintedPixelsLender->TakeBackTintMemory();
    } else {
        delete[] tintedPixels;
    }
    tintedPixels = nullptr;
    tintedPixelsLender = nullptr;
}

void RectSelection::Release() { FreeTintedCopy(); }

void RectSelection::Begin(HWND, int32_t x, int32_t y) {
    anchorX = cornerX = x;
    anchorY = cornerY = y;
    tinted = Gdiplus::Rect();
    penWidth = Settings.PenWidth;
    penColor = Settings.PenColor;
    FreeTintedCopy();
    Gdiplus::Bitmap* picture = snapshot ? snapshot->image : nullptr;
    if (!picture) return;
    const UINT height = picture->GetHeight();
    const UINT width = picture->GetWidth();
    if (width == 0 || height == 0) return;
    const size_t size = TintedStride(width) * height;
    tintedPixels = snapshot->LendTintMemory(size);
    if (tintedPixels) {
        tintedPixelsLender = snapshot;
    } else {
        tintedPixels = new (std::nothrow) BYTE[size];
    }
    if (!tintedPixels) return;
    if (WriteTintedPixels(*picture, width, height, tintedPixels)) {
        tintedCopy =
            GdipNew<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height),
                                     static_cast<INT>(TintedStride(width)), PixelFormat16bppRGB565, tintedPixels);
    }
    if (!tintedCopy || tintedCopy->GetLastStatus() != Gdiplus::Ok) {
        FreeTintedCopy();
        return;
    }
    // A clone keeps the resolution of its source.
    tintedCopy->SetResolution(picture->GetHorizontalResolution(), picture->GetVerticalResolution());
}

void RectSelection::Move(HWND window, int32_t x, int32_t y) {
    const Gdiplus::Rect oldRect = tinted;
    cornerX = x;
    cornerY = y;
    // The pointer's pixel is inside, whichever way the drag goes, as the release pixel is at End.
    Gdiplus::Rect newRect;
    NormalizeRect(newRect, std::min(anchorX, x), std::min(anchorY, y), std::max(anchorX, x) + 1,
                  std::max(anchorY, y) + 1);
    tinted = newRect;

    HDC dc = GetDC(window);
    Gdiplus::Rect scans[4];
    // The pixels that have left the rectangle get the frozen picture back, then those that have
    // entered it get the tint.
    Gdiplus::Bitmap* picture = snapshot ? snapshot->image : nullptr;
    DrawAreasFrom(dc, scans, ScanRectsOfDifference(oldRect, newRect, scans), picture);
    DrawAreasFrom(dc, scans, ScanRectsOfDifference(newRect, oldRect, scans), tintedCopy);
    ReleaseDC(window, dc);
}

void RectSelection::DrawAreasFrom(HDC dc, const Gdiplus::Rect* areas, int count, Gdiplus::Bitmap* image) {
    for (int i = 0; i < count; ++i) DrawBitmapArea(dc, image, areas[i].X, areas[i].Y, areas[i]);
}

void RectSelection::End(HWND, int32_t x, int32_t y) {
    // The corners in order first, then the one pixel on the right and bottom: the press and the
    // release pixel are both inside, whichever way the drag went.
    const int32_t left = std::min(anchorX, x), top = std::min(anchorY, y);
    cornerX = std::max(anchorX, x) + 1;
    cornerY = std::max(anchorY, y) + 1;
    anchorX = left;
    anchorY = top;
    FreeTintedCopy();
}

void RectSelection::Paint(HDC dc) {
    if (!tintedCopy) return;
    DrawBitmapArea(dc, tintedCopy, tinted.X, tinted.Y, tinted);
}

Gdiplus::Rect RectSelection::Bounds() {
    Gdiplus::Rect selected;
    return NormalizeRect(selected, anchorX, anchorY, cornerX, cornerY);
}

Gdiplus::Bitmap* RectSelection::ExtractImage() {
    const Gdiplus::Rect selected = Bounds();
    const int32_t p = penWidth;
    Gdiplus::Point origin;
    Gdiplus::Bitmap* picture = Picture(&origin);
    // The snippet's area, in the picture's own coordinates.
    const Gdiplus::Rect source(selected.X - p - origin.X, selected.Y - p - origin.Y, selected.Width + 2 * p,
                               selected.Height + 2 * p);
    Gdiplus::Bitmap* result = NewBitmapForPicture(picture, source.Width, source.Height);
    if (!result) return nullptr;
    // Drawing the opaque area onto the new bitmap copies its pixels, and the frame fills the margin
    // (a fill, as Wine's GDI+ ignores PenAlignmentInset and would centre a stroke on the outline).
    // Written straight into the result's pixels they are the same; drawn through GDI+, Wine blends
    // them one by one, about 45 ms for 1000 x 600 pixels. A result whose creation failed can't be
    // locked, and keeps the failure recorded.
    WriteFramedArea(*result, picture, source, p, ArgbFromColorref(penColor));
    return result;
}

void RectSelection::WriteFramedArea(Gdiplus::Bitmap& result, Gdiplus::Bitmap* picture, const Gdiplus::Rect& source,
                                    int32_t p, uint32_t frame) {
    const Gdiplus::Rect all(0, 0, source.Width, source.Height);
    Gdiplus::BitmapData out;
    if (result.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &out) !=
        Gdiplus::Ok)
        return;
    Gdiplus::Rect onPicture = source;
    Gdiplus::BitmapData in = {};
    const bool readable =
        picture &&
        onPicture.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()))) &&
        picture->LockBits(&onPicture, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &in) == Gdiplus::Ok;
    auto rowOf = [](const Gdiplus::BitmapData& data, INT y) {
        return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    };
    for (INT y = 0; y < source.Height; ++y) {
        uint32_t* row = rowOf(out, y);
        const INT pictureY = source.Y + y - onPicture.Y;
        const uint32_t* from = readable && pictureY >= 0 && pictureY < onPicture.Height ? rowOf(in, pictureY) : nullptr;
        for (INT x = 0; x < source.Width; ++x) {
            if (p != 0 && (x < p || y < p || x >= source.Width - p || y >= source.Height - p)) {
                row[x] = frame;
            } else {
                const INT pictureX = source.X + x - onPicture.X;
                if (from && pictureX >= 0 && pictureX < onPicture.Width) row[x] = 0xFF000000u | from[pictureX];
            }
        }
    }
    if (readable) picture->UnlockBits(&in);
    result.UnlockBits(&out);
}
