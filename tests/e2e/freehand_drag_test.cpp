// The real fenrik.exe: a plain drag along a closed outline puts the enclosed area, on white, on the clipboard.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/outline_geometry.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

struct ClipboardDib {
    int width = 0, height = 0, bitCount = 0;
    std::vector<COLORREF> pixels;  // top row first
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads CF_DIB as another program would: an uncompressed 24- or 32-bit DIB, bottom-up or top-down.
bool ReadClipboardDib(ClipboardDib& dib) {
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; })) return false;
    bool ok = false;
    HANDLE data = GetClipboardData(CF_DIB);
    const auto* header = data ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(data)) : nullptr;
    if (header && (header->biBitCount == 24 || header->biBitCount == 32) &&
        (header->biCompression == BI_RGB || header->biCompression == BI_BITFIELDS)) {
        dib.width = header->biWidth;
        dib.height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        dib.bitCount = header->biBitCount;
        const int masks = header->biCompression == BI_BITFIELDS && header->biSize == sizeof *header ? 12 : 0;
        const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize + masks;
        const int stride = (dib.width * dib.bitCount / 8 + 3) & ~3;
        const int bytes = dib.bitCount / 8;
        dib.pixels.resize(static_cast<size_t>(dib.width) * dib.height);
        for (int y = 0; y < dib.height; ++y) {
            const BYTE* row = bits + static_cast<size_t>(header->biHeight < 0 ? y : dib.height - 1 - y) * stride;
            for (int x = 0; x < dib.width; ++x)
                dib.pixels[static_cast<size_t>(y) * dib.width + x] =
                    RGB(row[x * bytes + 2], row[x * bytes + 1], row[x * bytes]);
        }
        ok = true;
    }
    if (header) GlobalUnlock(data);
    CloseClipboard();
    return ok;
}

void EmptyTheClipboard() {
    ASSERT_TRUE(WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }));
    EmptyClipboard();
    CloseClipboard();
}

// The points from a to b in n equal integer steps, without a.
void AddEdge(std::vector<POINT>& points, POINT a, POINT b, int n) {
    for (int i = 1; i <= n; ++i) points.push_back(POINT{a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
}

TEST(FreehandDragTest, PlainDragPutsTheEnclosedPatternOnWhiteOnTheClipboard) {
    DeleteSettingsKey();
    WriteDwordValue("SelectMode", 1);
    WriteDwordValue("IfIncludeURL", 0);
    PatternWindow pattern(300, 200, 300, 200);
    EmptyTheClipboard();
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    // The frozen picture holds the pattern now; the topmost pattern window must not take the drag.
    ShowWindow(pattern.handle(), SW_HIDE);
    PumpMessages(100);

    // A diamond from its top corner clockwise and back; every step is a whole multiple of (7, 5), so
    // the outline stays the same straight edges whichever of the moves the system merges.
    const POINT top = {430, 240}, right = {500, 290}, bottom = {430, 340}, left = {360, 290};
    std::vector<POINT> path = {top};
    AddEdge(path, top, right, 10);
    AddEdge(path, right, bottom, 10);
    AddEdge(path, bottom, left, 10);
    AddEdge(path, left, top, 10);
    ASSERT_TRUE(XDragPath(path.data(), static_cast<int>(path.size()), false));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); }));
    ASSERT_TRUE(WaitUntil([] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }));

    ClipboardDib dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    // The bounds 360..500 x 240..340, grown by 4 / 2 on every side.
    ASSERT_EQ(dib.width, 144);
    ASSERT_EQ(dib.height, 104);
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0);
    EXPECT_EQ(dib.At(0, 0), white);
    EXPECT_EQ(dib.At(143, 0), white);
    EXPECT_EQ(dib.At(0, 103), white);
    EXPECT_EQ(dib.At(143, 103), white);

    const int originX = 358, originY = 238;
    const std::vector<POINT> figure = OutlineFigure(path, -originX, -originY);
    int inside = 0, stroke = 0, wrong = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            const OutlinePixel kind = PredictOutlinePixel(figure, 4, x, y);
            if (kind == OutlinePixel::Uncertain) continue;
            COLORREF expected = white;
            if (kind == OutlinePixel::Stroke) {
                expected = red;
                ++stroke;
            } else if (kind == OutlinePixel::Inside) {
                expected = pattern.ColorAtScreen(x + originX, y + originY);
                ++inside;
            }
            if (dib.At(x, y) != expected && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << ")";
        }
    EXPECT_GT(inside, 0);
    EXPECT_GT(stroke, 0);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
