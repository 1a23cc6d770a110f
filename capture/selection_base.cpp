// What both selection shapes share: binding to the snapshot, the target window, the repaint.
#include "capture/selection_base.h"

#include "capture/gdiplus_helpers.h"
#include "capture/monitor_dpi.h"
#include "capture/screen_snapshot.h"

#include <cstdlib>
#include <cstring>

namespace {

Gdiplus::Bitmap* AtResolution(Gdiplus::Bitmap* image, UINT dpi) {
    if (image) image->SetResolution(static_cast<Gdiplus::REAL>(dpi), static_cast<Gdiplus::REAL>(dpi));
    return image;
}

}  // namespace

Gdiplus::Rect& NormalizeRect(Gdiplus::Rect& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    rect.X = x1 < x2 ? x1 : x2;
    rect.Y = y1 < y2 ? y1 : y2;
    rect.Width = std::abs(x2 - x1);
    rect.Height = std::abs(y2 - y1);
    return rect;
}

void SelectionBase::StartAt(HWND window, ScreenSnapshot* snapshotToUse, int32_t x, int32_t y) {
    // Move the window beyond its own bottom-right corner, which is that of all monitors, for a
    // moment, so that WindowFromPoint finds the window the user pressed on in the frozen picture.
    // The press point is in client coordinates; the window's origin makes it a screen point.
    RECT bounds;
    GetWindowRect(window, &bounds);
    SetWindowPos(window, nullptr, bounds.right + 1, bounds.bottom + 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND target = WindowFromPoint(POINT{bounds.left + x, bounds.top + y});
    SetWindowPos(window, nullptr, bounds.left, bounds.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    StartFor(window, snapshotToUse, x, y, target);
}

void SelectionBase::StartFor(HWND window, ScreenSnapshot* snapshotToUse, int32_t x, int32_t y, HWND target) {
    snapshot = snapshotToUse;
    targetWindow = target;
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    monitorDpi = MonitorDpiAt(POINT{bounds.left + x, bounds.top + y});
    Begin(window, x, y);
}

Gdiplus::Bitmap* SelectionBase::ExtractSnippet() { return AtResolution(ExtractImage(), monitorDpi); }

Gdiplus::Bitmap* SelectionBase::ExtractTransparentSnippet() {
    return AtResolution(ExtractTransparentImage(), monitorDpi);
}

void SelectionBase::Reset() {
    snapshot = nullptr;
    delete ownPicture;
    ownPicture = nullptr;
    targetWindow = nullptr;
    Release();
}

void SelectionBase::Redraw(HDC dc) {
    if (!snapshot) return;
    snapshot->Draw(dc);
    Paint(dc);
}

bool SelectionBase::KeepPicture() {
    Gdiplus::Bitmap* picture = snapshot ? snapshot->image : nullptr;
    snapshot = nullptr;
    if (!picture) return true;
    Gdiplus::Rect area = Bounds();
    area.Inflate(1, 1);
    // Nothing of it on the screen: no pixels to keep, and none to read later.
    if (!area.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()))))
        return true;
    Gdiplus::Bitmap* copy = GdipNew<Gdiplus::Bitmap>(area.Width, area.Height, PixelFormat32bppRGB);
    const Gdiplus::Rect all(0, 0, area.Width, area.Height);
    Gdiplus::BitmapData from, to;
    bool copied = false;
    if (copy && copy->GetLastStatus() == Gdiplus::Ok &&
        picture->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &from) == Gdiplus::Ok) {
        if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB, &to) == Gdiplus::Ok) {
            for (INT y = 0; y < area.Height; ++y)
                std::memcpy(static_cast<BYTE*>(to.Scan0) + static_cast<ptrdiff_t>(y) * to.Stride,
                            static_cast<const BYTE*>(from.Scan0) + static_cast<ptrdiff_t>(y) * from.Stride,
                            static_cast<size_t>(area.Width) * 4);
            copy->UnlockBits(&to);
            copied = true;
        }
        picture->UnlockBits(&from);
    }
    if (!copied) {
        delete copy;
        return false;
    }
    // Extractions make their bitmaps at the picture's resolution.
    copy->SetResolution(picture->GetHorizontalResolution(), picture->GetVerticalResolution());
    delete ownPicture;
    ownPicture = copy;
    ownOrigin = Gdiplus::Point(area.X, area.Y);
    return true;
}

Gdiplus::Bitmap* SelectionBase::Picture(Gdiplus::Point* origin) const {
    if (ownPicture) {
        *origin = ownOrigin;
        return ownPicture;
    }
    *origin = Gdiplus::Point(0, 0);
    return snapshot ? snapshot->image : nullptr;
}
