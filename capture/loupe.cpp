// The loupe: its measures and place, its pixels and readout drawn from the frozen picture, and its
// repaint on the capture window off-screen.
#include "capture/loupe.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>
#include <new>

#include "capture/screen_snapshot.h"
#include "capture/selection_base.h"

namespace {

// Plans the loupe first and paints it second: a plan holds the magnified pixels, the readout text
// and the place, so every size is known before anything is drawn. The free functions work on a
// device context and a plan alone, while the Loupe methods add what lasts between repaints: the
// font, the off-screen buffer, the drag direction and the rectangle that the loupe last covered.
// That rectangle ties showing, hiding and full painting together, since each of them leaves in it
// what the next one has to erase. Colours here are 0x00RRGGBB, as in 32-bit DIB pixels, not in
// COLORREF order.
constexpr uint32_t kGridColor = 0x808080;
// The middle square's outline: black on the grid line around it, white on its own edge, so that one
// of the two stands out on any colour.
constexpr uint32_t kOutlineOuter = 0x000000;
constexpr uint32_t kOutlineInner = 0xFFFFFF;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The start of the loupe's extent on one axis: `length` long, a gap after or before the pointer,
// flipped to the other side where the monitor ends, kept within it when neither side has room.
LONG PlaceOnAxis(LONG pointer, LONG direction, LONG length, LONG low, LONG high, int gap) {
    // With the pointer at 100, a gap of 20 and a length of 200, `after` starts at 120 and `before`
    // at -119, whose last pixel is 80: the + 1 makes both distances equal, as the end is
    // exclusive.
    const LONG after = pointer + gap;
    const LONG before = pointer - gap + 1 - length;
    LONG start = direction < 0 ? before : after;
    // The other side is taken without a test of its own; the clamp below pulls it back onto the
    // monitor if it does not fit either.
    if (start < low || start + length > high) start = direction < 0 ? after : before;
    // `low` is applied last, so a loupe longer than the monitor starts at the monitor's edge and
    // runs over at the far end.
    return std::max(low, std::min(start, high - length));
}

// The pixels of `picture` around `pointer`, black where they are beyond it.
void ReadAround(Gdiplus::Bitmap* picture, POINT pointer, uint32_t* pixels) {
    // Black goes in first because each early return below, and each pixel beyond the picture,
    // relies on it.
    std::fill_n(pixels, kLoupeSpan * kLoupeSpan, 0u);
    if (!picture) return;
    const int half = kLoupeSpan / 2;
    const Gdiplus::Rect span(pointer.x - half, pointer.y - half, kLoupeSpan, kLoupeSpan);
    Gdiplus::Rect area = span;
    // Only the part on the picture is locked. For a pointer at x = 0 the span starts at -half, the
    // area at 0, and area.X - span.X = half shifts the columns to their place in the output.
    if (!area.Intersect(
            Gdiplus::Rect(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()))))
        return;
    Gdiplus::BitmapData data;
    if (picture->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return;
    for (INT y = 0; y < area.Height; ++y) {
        // The stride is signed and may be negative, so the row offset is computed in ptrdiff_t.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                            static_cast<ptrdiff_t>(y) * data.Stride);
        for (INT x = 0; x < area.Width; ++x)
            pixels[(area.Y - span.Y + y) * kLoupeSpan + area.X - span.X + x] = row[x] & 0x00FFFFFFu;
    }
    picture->UnlockBits(&data);
}

void FillSquare(uint32_t* grid, int side, int left, int top, int width, int height, uint32_t color) {
    for (int y = top; y < top + height; ++y) std::fill_n(grid + y * side + left, width, color);
}

// The magnified pixels with the grid between them and the middle one outlined, as 32-bit pixels
// of a grid of `m.grid` x `m.grid`.
void WriteGrid(const LoupeMetrics& m, const uint32_t* pixels, uint32_t* grid) {
    // The grid lines are never drawn as such: they are what remains of this fill between the
    // squares.
    std::fill_n(grid, m.grid * m.grid, kGridColor);
    // One square and the line before it. At 96 dpi this is 8 + 1 = 9, so the squares start at 1,
    // 10, 19 and so on.
    const int pitch = m.cell + m.line;
    for (int row = 0; row < kLoupeSpan; ++row)
        for (int column = 0; column < kLoupeSpan; ++column)
            FillSquare(grid, m.grid, m.line + column * pitch, m.line + row * pitch, m.cell, m.cell,
                       pixels[row * kLoupeSpan + column]);
    const int middle = m.line + (kLoupeSpan / 2) * pitch;
    const uint32_t inside = pixels[(kLoupeSpan / 2) * kLoupeSpan + kLoupeSpan / 2];
    const int outer = m.cell + 2 * m.line;
    // Three nested squares, each painted over the one before, so the order matters: at 96 dpi a
    // black one of 10 pixels, a white one of 8 and the pixel's own colour in 6 leave two rings one
    // pixel wide.
    FillSquare(grid, m.grid, middle - m.line, middle - m.line, outer, outer, kOutlineOuter);
    FillSquare(grid, m.grid, middle, middle, m.cell, m.cell, kOutlineInner);
    FillSquare(grid, m.grid, middle + m.line, middle + m.line, m.cell - 2 * m.line, m.cell - 2 * m.line, inside);
}

}  // namespace

LoupeMetrics LoupeMetricsFor(UINT dpi) {
    LoupeMetrics m;
    m.cell = MulDiv(8, static_cast<int>(dpi), 96);
    // Whole multiples of 96 dpi only, and at least one pixel: 144 dpi still gives 1, 192 gives 2.
    m.line = std::max(1, static_cast<int>(dpi) / 96);
    // One line more than there are squares, as the grid has a line on both outer edges.
    m.grid = kLoupeSpan * m.cell + (kLoupeSpan + 1) * m.line;
    m.gap = MulDiv(20, static_cast<int>(dpi), 96);
    m.paddingX = MulDiv(4, static_cast<int>(dpi), 96);
    m.paddingY = MulDiv(2, static_cast<int>(dpi), 96);
    return m;
}

SIZE LoupeSize(const LoupeMetrics& m, SIZE text) {
    // One line, not two: the grid's own bottom line serves as the band's upper edge. At 96 dpi the
    // band is the text's height + 5.
    const LONG band = text.cy + 2 * m.paddingY + m.line;
    // The wider of grid and readout decides; at 96 dpi the text needs 10 pixels beyond its own
    // width for padding and side lines.
    return SIZE{std::max<LONG>(m.grid, text.cx + 2 * (m.paddingX + m.line)), m.grid + band};
}

RECT PlaceLoupe(POINT pointer, POINT direction, SIZE size, const RECT& monitor, UINT dpi) {
    const int gap = LoupeMetricsFor(dpi).gap;
    const LONG left = PlaceOnAxis(pointer.x, direction.x, size.cx, monitor.left, monitor.right, gap);
    const LONG top = PlaceOnAxis(pointer.y, direction.y, size.cy, monitor.top, monitor.bottom, gap);
    return RECT{left, top, left + size.cx, top + size.cy};
}

// Shows the size when there is one, else the position, followed by the colour: 0x00FF8000 becomes
// #FF8000. Returns the number of characters in `text`, without the terminator, also when the text
// had to be cut.
int FormatLoupeReadout(wchar_t* text, size_t capacity, POINT position, const SIZE* size, uint32_t color) {
    const unsigned red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    const int length =
        size ? std::swprintf(text, capacity, L"%ld \u00D7 %ld   #%02X%02X%02X", size->cx, size->cy, red, green, blue)
             : std::swprintf(text, capacity, L"%ld, %ld   #%02X%02X%02X", position.x, position.y, red, green, blue);
    if (length >= 0 && static_cast<size_t>(length) < capacity) return length;
    // Cut: swprintf reports no length, or the whole text's, then.
    if (capacity == 0) return 0;
    text[capacity - 1] = L'\0';
    return static_cast<int>(std::wcslen(text));
}

// `scene.pointer` both picks the pixels and places the loupe, so it has to hold for the picture
// and for the device context alike; `scene.position` is only printed.
void PlanLoupe(HDC dc, HFONT font, Gdiplus::Bitmap* picture, const LoupeScene& scene, LoupePlan* plan) {
    ReadAround(picture, scene.pointer, plan->pixels);
    const uint32_t under = plan->pixels[(kLoupeSpan / 2) * kLoupeSpan + kLoupeSpan / 2];
    plan->textLength = FormatLoupeReadout(plan->text, std::size(plan->text), scene.position, scene.size, under);
    // The text is measured in the font it is later drawn in; PaintLoupe needs the same font and
    // dpi, or the readout no longer fits the planned rectangle.
    HGDIOBJ before = SelectObject(dc, font);
    SIZE text = {};
    GetTextExtentPoint32W(dc, plan->text, plan->textLength, &text);
    SelectObject(dc, before);
    const SIZE size = LoupeSize(LoupeMetricsFor(scene.dpi), text);
    plan->at = PlaceLoupe(scene.pointer, scene.direction, size, scene.monitor, scene.dpi);
}

void PaintLoupe(HDC dc, HFONT font, UINT dpi, const LoupePlan& plan) {
    const LoupeMetrics m = LoupeMetricsFor(dpi);
    // Centres the grid under a wider readout; of an odd difference of 5, 2 pixels go to the left
    // and 3 to the right.
    const int gridLeft = plan.at.left + (Width(plan.at) - m.grid) / 2;
    std::unique_ptr<uint32_t[]> grid(new (std::nothrow) uint32_t[static_cast<size_t>(m.grid) * m.grid]);
    // Without memory for the grid its area is left as it was, and the band is still drawn.
    if (grid) {
        WriteGrid(m, plan.pixels, grid.get());
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m.grid;
        // Negative for a top-down DIB, as WriteGrid puts the top row first.
        info.bmiHeader.biHeight = -m.grid;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, gridLeft, plan.at.top, static_cast<DWORD>(m.grid), static_cast<DWORD>(m.grid), 0, 0, 0,
                          static_cast<UINT>(m.grid), grid.get(), &info, DIB_RGB_COLORS);
    }
    // The readout's band: framed in the grid's colour on the sides and below, as the grid is.
    const RECT band = {plan.at.left, plan.at.top + m.grid, plan.at.right, plan.at.bottom};
    // The top is not inset, because the grid's last line already borders it.
    RECT inside = {band.left + m.line, band.top, band.right - m.line, band.bottom - m.line};
    HBRUSH frame = CreateSolidBrush(RGB(kGridColor >> 16, (kGridColor >> 8) & 0xFF, kGridColor & 0xFF));
    FillRect(dc, &band, frame);
    DeleteObject(frame);
    FillRect(dc, &inside, GetSysColorBrush(COLOR_INFOBK));
    // Beside a grid narrower than the band, the band's colour.
    const RECT leftOfGrid = {plan.at.left, plan.at.top, gridLeft, band.top};
    const RECT rightOfGrid = {gridLeft + m.grid, plan.at.top, plan.at.right, band.top};
    FillRect(dc, &leftOfGrid, GetSysColorBrush(COLOR_INFOBK));
    FillRect(dc, &rightOfGrid, GetSysColorBrush(COLOR_INFOBK));
    HGDIOBJ fontBefore = SelectObject(dc, font);
    const int modeBefore = SetBkMode(dc, TRANSPARENT);
    const COLORREF colorBefore = SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(dc, plan.text, plan.textLength, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, colorBefore);
    SetBkMode(dc, modeBefore);
    SelectObject(dc, fontBefore);
}

// Draws straight onto `dc`, without ground or buffer, and returns the rectangle covered, which is
// the caller's to keep track of.
RECT DrawLoupe(HDC dc, HFONT font, Gdiplus::Bitmap* picture, const LoupeScene& scene) {
    LoupePlan plan;
    PlanLoupe(dc, font, picture, scene, &plan);
    PaintLoupe(dc, font, scene.dpi, plan);
    return plan.at;
}

// The caller owns the font and deletes it.
HFONT CreateLoupeFont(UINT dpi) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW font = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) && systemDpi > 0) {
        // The metrics are those of the system's resolution, for a per-monitor aware program too.
        font = metrics.lfMessageFont;
        // The height is scaled with its sign, which marks it as a character height: -12 at a
        // system resolution of 96 becomes -18 for 144 dpi.
        font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), systemDpi);
    } else {
        // 9 points at 72 to the inch: -12 at 96 dpi.
        font.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
    }
    return CreateFontIndirectW(&font);
}

Loupe::~Loupe() {
    if (bufferDc_) {
        // A bitmap cannot be deleted while it is selected, so the context's first one goes back in
        // before the buffer is deleted.
        SelectObject(bufferDc_, bufferBefore_);
        DeleteDC(bufferDc_);
    }
    if (buffer_) DeleteObject(buffer_);
    if (font_) DeleteObject(font_);
}

void Loupe::StartCapture() {
    shownByKeys = false;
    direction_ = POINT{1, 1};
}

void Loupe::PressAt(POINT anchor) {
    anchor_ = anchor;
    direction_ = POINT{1, 1};
}

POINT Loupe::DirectionTo(POINT pointer, bool dragging) {
    if (!dragging) return POINT{1, 1};
    // On the anchor's own column or row the last direction stays, so the loupe does not jump sides
    // there: with the anchor at 100, a move to 90 gives -1, and a return to 100 keeps it.
    if (pointer.x != anchor_.x) direction_.x = pointer.x < anchor_.x ? -1 : 1;
    if (pointer.y != anchor_.y) direction_.y = pointer.y < anchor_.y ? -1 : 1;
    return direction_;
}

void Loupe::DrawGround(HDC dc, ScreenSnapshot& snapshot, SelectionBase* selection) {
    if (selection) {
        selection->Redraw(dc);
    } else {
        snapshot.Draw(dc);
    }
    if (drawOverGround) drawOverGround(dc);
}

HFONT Loupe::FontFor(UINT dpi) {
    if (font_ && fontDpi_ == dpi) return font_;
    // Handles returned earlier for another dpi end here, so callers ask again for each drawing
    // instead of keeping one.
    if (font_) DeleteObject(font_);
    font_ = CreateLoupeFont(dpi);
    fontDpi_ = dpi;
    return font_;
}

HDC Loupe::BufferFor(HDC dc, SIZE size) {
    // A larger buffer is reused as it is, so its size may exceed the area and callers must copy
    // only their part.
    if (bufferDc_ && bufferSize_.cx >= size.cx && bufferSize_.cy >= size.cy) return bufferDc_;
    if (!bufferDc_) {
        bufferDc_ = CreateCompatibleDC(dc);
        if (!bufferDc_) return nullptr;
        bufferBefore_ = GetCurrentObject(bufferDc_, OBJ_BITMAP);
    }
    SelectObject(bufferDc_, bufferBefore_);
    // Deleted before the new one is made, so that both are not held at once; bufferBefore_ is
    // selected meanwhile.
    if (buffer_) DeleteObject(buffer_);
    // Room for the loupe's usual two places at once, so that a wider readout does not make it anew.
    const SIZE made = {std::max(size.cx, bufferSize_.cx), std::max(size.cy, bufferSize_.cy)};
    // Made from `dc`, not from the memory context, whose initial bitmap is monochrome and would
    // give a monochrome buffer.
    buffer_ = CreateCompatibleBitmap(dc, made.cx, made.cy);
    // A size of zero after a failure makes the next call try again.
    bufferSize_ = buffer_ ? made : SIZE{};
    if (!buffer_) return nullptr;
    SelectObject(bufferDc_, buffer_);
    return bufferDc_;
}

void Loupe::Compose(HDC dc, const RECT& area, ScreenSnapshot& snapshot, SelectionBase* selection, const LoupePlan* plan,
                    UINT dpi) {
    // Callers rely on this to pass covered_ when no loupe is shown.
    if (IsEmpty(area)) return;
    HDC buffer = BufferFor(dc, SIZE{Width(area), Height(area)});
    // Without the memory for the bitmap, drawn straight onto the window: the same pixels, in two steps.
    HDC target = buffer ? buffer : dc;
    // Shifts window coordinates so that the area's corner falls on the buffer's (0, 0): for an
    // area at (500, 300), the point (510, 305) lands on (10, 5). Set before SaveDC, so that
    // RestoreDC keeps it for the loupe and the copy.
    if (buffer) SetViewportOrgEx(buffer, -area.left, -area.top, nullptr);
    const int saved = SaveDC(target);
    // Drawn directly, the ground would otherwise be repainted beyond the area.
    if (!buffer) IntersectClipRect(target, area.left, area.top, area.right, area.bottom);
    DrawGround(target, snapshot, selection);
    // Drops the clip and whatever the ground's drawing changed in the context before the loupe
    // goes on top.
    RestoreDC(target, saved);
    if (plan) PaintLoupe(target, FontFor(dpi), dpi, *plan);
    if (!buffer) return;
    // The source corner is given in window coordinates too, since the buffer's origin is still
    // shifted.
    BitBlt(dc, area.left, area.top, Width(area), Height(area), buffer, area.left, area.top, SRCCOPY);
    SetViewportOrgEx(buffer, 0, 0, nullptr);
}

void Loupe::ShowOn(HWND window, ScreenSnapshot& snapshot, SelectionBase* selection, const LoupeScene& scene) {
    HDC dc = GetDC(window);
    LoupePlan plan;
    PlanLoupe(dc, FontFor(scene.dpi), snapshot.image, scene, &plan);
    RECT both;
    // Overlapping places are drawn as one; apart, the old one is drawn without the loupe on its own.
    if (!IsEmpty(covered_) && IntersectRect(&both, &covered_, &plan.at)) {
        UnionRect(&both, &covered_, &plan.at);
        Compose(dc, both, snapshot, selection, &plan, scene.dpi);
    } else {
        // The first time covered_ is empty, and this call does nothing.
        Compose(dc, covered_, snapshot, selection, nullptr, scene.dpi);
        Compose(dc, plan.at, snapshot, selection, &plan, scene.dpi);
    }
    ReleaseDC(window, dc);
    covered_ = plan.at;
}

void Loupe::HideFrom(HWND window, ScreenSnapshot& snapshot, SelectionBase* selection) {
    HDC dc = GetDC(window);
    // No plan is passed, so the dpi goes unused.
    Compose(dc, covered_, snapshot, selection, nullptr, fontDpi_);
    ReleaseDC(window, dc);
    // A second call then finds nothing to erase.
    covered_ = RECT{};
}

void Loupe::Paint(HDC dc, ScreenSnapshot& snapshot, SelectionBase* selection, const LoupeScene& scene) {
    LoupePlan plan;
    PlanLoupe(dc, FontFor(scene.dpi), snapshot.image, scene, &plan);
    const int saved = SaveDC(dc);
    // Keeps the ground from showing for a moment where the loupe goes; that place arrives complete
    // in one copy from the buffer.
    ExcludeClipRect(dc, plan.at.left, plan.at.top, plan.at.right, plan.at.bottom);
    DrawGround(dc, snapshot, selection);
    // Must come before Compose, as the excluded rectangle is just where it draws.
    RestoreDC(dc, saved);
    Compose(dc, plan.at, snapshot, selection, &plan, scene.dpi);
    covered_ = plan.at;
}
