// The loupe: where it sits, its readout's text, its pixels drawn from a known picture, and its
// repaint on a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "capture/freehand_selection.h"
#include "capture/loupe.h"
#include "capture/rect_selection.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/loupe_view.h"
#include "tests/support/pattern_snapshot.h"
#include "tests/support/pattern_window.h"
#include "tests/support/pixels.h"
#include "tests/support/settings_guard.h"

namespace {

// Checks the loupe in four stages, from plain arithmetic to a live window: its placement and the
// drag's direction, the readout text, its pixels on a memory bitmap, and its repaint on a topmost
// window. Drawing is judged against a reference made from the same pattern picture, and a sentinel
// colour filled in beforehand shows which pixels were left alone. The repaint tests also hook GDI
// imports and count calls through the global `drawing`. Their order matters: show the loupe, fill
// with the sentinel, start recording, move the loupe, then read the pixels before the reference is
// painted over them.
std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The colours are printed as raw COLORREF values, whose low byte is red, so the digits read blue,
// green, red: RGB(0x12, 0x34, 0x56) appears as 563412.
std::string DescribePixel(int x, int y, COLORREF shown, COLORREF wanted) {
    char text[64];
    wsprintfA(text, "%d,%d: %06X instead of %06X", x, y, shown, wanted);
    return text;
}

// The right and bottom edges are outside, as GDI treats a RECT. An empty rectangle therefore
// contains no pixel, and adjoining rectangles share none.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// One placement: `direction` holds the sign of the drag on each axis, and `topLeft` is the
// expected corner. The test adds the loupe's size to it to get the far corner.
struct PlaceCase {
    const char* name;
    POINT pointer;
    POINT direction;
    UINT dpi;
    RECT monitor;
    POINT topLeft;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceLoupeTest : public testing::TestWithParam<PlaceCase> {};

// The loupe's size is the grid's (136 at 96 dpi, 196 at 144) and a band; any size does for the
// placement, and these are the usual ones.
TEST_P(PlaceLoupeTest, SitsAGapAwayOnTheDragsSideAndWholeOnTheMonitor) {
    const PlaceCase& c = GetParam();
    // A resolution other than 96 gets the size for 144, so a case at a third resolution would need
    // its own size here.
    const SIZE size = c.dpi == 96 ? SIZE{136, 160} : SIZE{196, 230};
    const RECT at = PlaceLoupe(c.pointer, c.direction, size, c.monitor, c.dpi);
    // Going right, left is the pointer plus the gap: 400 + 20 = 420. Going left, the last pixel
    // lies 20 before the pointer, at 380, so the exclusive right edge is 381 and left is 381 - 136
    // = 245.
    EXPECT_EQ(Describe(at), Describe(RECT{c.topLeft.x, c.topLeft.y, c.topLeft.x + size.cx, c.topLeft.y + size.cy}));
    EXPECT_GE(at.left, c.monitor.left);
    EXPECT_GE(at.top, c.monitor.top);
    // The edges may be equal because right and bottom are exclusive: with the pointer at 1124,
    // 1124 + 20 + 136 = 1280 still fits. At 1125 it would be 1281, so the loupe flips to 1125 - 19
    // - 136 = 970.
    EXPECT_LE(at.right, c.monitor.right);
    EXPECT_LE(at.bottom, c.monitor.bottom);
}

// When neither side has room the loupe is held at the monitor's edge. On a monitor 200 wide with
// the pointer at 100, the right side would end at 256 and the left side would start at -55, so
// left becomes 0.
const RECT kScreen = {0, 0, 1280, 800};
// A monitor left of the primary one has negative coordinates, so a test against zero instead of
// the monitor's own edges would fail here. From -1020 going left the loupe would start at -1175,
// beyond -1024, and flips to -1020 + 20 = -1000.
const RECT kLeftMonitor = {-1024, 0, 0, 768};

// At 96 dpi the gap is 20 pixels: the loupe starts 20 pixels right of or below the pointer, or
// ends 20 pixels left of or above it (its last pixel there); at 144 dpi 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceLoupeTest,
    testing::Values(PlaceCase{"DownRight", {400, 300}, {1, 1}, 96, kScreen, {420, 320}},
                    PlaceCase{"UpLeft", {400, 300}, {-1, -1}, 96, kScreen, {245, 121}},
                    PlaceCase{"UpRight", {400, 300}, {1, -1}, 96, kScreen, {420, 121}},
                    PlaceCase{"DownLeft", {400, 300}, {-1, 1}, 96, kScreen, {245, 320}},
                    PlaceCase{"RightEdgeJustFits", {1124, 300}, {1, 1}, 96, kScreen, {1144, 320}},
                    PlaceCase{"RightEdgeFlipsLeft", {1125, 300}, {1, 1}, 96, kScreen, {970, 320}},
                    PlaceCase{"BottomEdgeFlipsUp", {400, 700}, {1, 1}, 96, kScreen, {420, 521}},
                    PlaceCase{"LeftEdgeFlipsRight", {50, 300}, {-1, 1}, 96, kScreen, {70, 320}},
                    PlaceCase{"TopEdgeFlipsDown", {400, 50}, {1, -1}, 96, kScreen, {420, 70}},
                    PlaceCase{"BottomRightCornerFlipsBoth", {1270, 790}, {1, 1}, 96, kScreen, {1115, 611}},
                    PlaceCase{"TopLeftCornerFlipsBoth", {5, 5}, {-1, -1}, 96, kScreen, {25, 25}},
                    PlaceCase{"NegativeMonitorLeftEdge", {-1020, 300}, {-1, -1}, 96, kLeftMonitor, {-1000, 121}},
                    PlaceCase{"NegativeMonitorRightEdge", {-10, 300}, {1, 1}, 96, kLeftMonitor, {-165, 320}},
                    PlaceCase{"NoRoomEitherSideKeepsWithin", {100, 300}, {1, 1}, 96, RECT{0, 0, 200, 800}, {0, 320}},
                    PlaceCase{"DownRightAt144", {400, 300}, {1, 1}, 144, kScreen, {430, 330}},
                    PlaceCase{"UpLeftAt144", {400, 300}, {-1, -1}, 144, kScreen, {175, 41}},
                    PlaceCase{"RightEdgeAt144", {1100, 300}, {1, 1}, 144, kScreen, {875, 330}},
                    PlaceCase{"NegativeMonitorAt144", {-1020, 700}, {-1, 1}, 144, kLeftMonitor, {-990, 441}}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// The drag's direction follows the pointer from the press; level with the press on an axis, the
// loupe keeps the side it had there, so that it does not jump across the pointer.
TEST(LoupeDirectionTest, GoesFromThePressToThePointerAndKeepsItsSideWhenLevel) {
    Loupe loupe;
    // The steps run in order on one Loupe and depend on each other. At (100, 180) the pointer is
    // level with the press on x, so the expected -1 is the side left by the step to (40, 180)
    // before it.
    const struct {
        POINT pointer;
        bool dragging;
        POINT direction;
    } steps[] = {{{50, 50}, false, {1, 1}},   {{150, 20}, true, {1, -1}},  {{40, 180}, true, {-1, 1}},
                 {{100, 180}, true, {-1, 1}}, {{100, 100}, true, {-1, 1}}, {{130, 100}, true, {1, 1}},
                 {{130, 60}, true, {1, -1}},  {{90, 100}, true, {-1, -1}}, {{90, 100}, false, {1, 1}}};
    loupe.PressAt(POINT{100, 100});
    for (const auto& step : steps) {
        // Without a drag the answer is down and right wherever the pointer is: the last two steps
        // share the point (90, 100), yet give (-1, -1) while dragging and (1, 1) when not.
        const POINT direction = loupe.DirectionTo(step.pointer, step.dragging);
        EXPECT_EQ(direction.x, step.direction.x) << step.pointer.x << "," << step.pointer.y;
        EXPECT_EQ(direction.y, step.direction.y) << step.pointer.x << "," << step.pointer.y;
    }
    // A new press starts down and right again.
    loupe.PressAt(POINT{10, 10});
    // The pointer is on the press itself, level on both axes, so the result can come only from the
    // side that a new press starts with.
    const POINT level = loupe.DirectionTo(POINT{10, 10}, true);
    EXPECT_EQ(level.x, 1);
    EXPECT_EQ(level.y, 1);
}

// `sized` chooses what the readout begins with: the position when false, the size in its place
// when true. `color` is 0xRRGGBB, with red in the high byte, unlike a COLORREF.
struct ReadoutCase {
    const char* name;
    POINT position;
    bool sized;
    SIZE size;
    uint32_t color;
    const wchar_t* text;
};

void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.name; }

class ReadoutTest : public testing::TestWithParam<ReadoutCase> {};

TEST_P(ReadoutTest, ShowsThePositionOrTheSizeAndTheColour) {
    const ReadoutCase& c = GetParam();
    wchar_t text[64];
    // A null size asks for the position. In the "Size" case both are passed, and the expected text
    // holds just 100 and 50, so a size takes precedence over the position.
    const int length = FormatLoupeReadout(text, 64, c.position, c.sized ? &c.size : nullptr, c.color);
    EXPECT_EQ(std::wstring(text), std::wstring(c.text));
    // The returned length leaves out the terminating null: "640, 480   #1E90FF" counts as 18.
    EXPECT_EQ(length, static_cast<int>(std::wstring(c.text).size()));
}

// The colour 0x0A0B0C has three different channels, each below 0x10, so both a swapped order and a
// dropped leading zero would show in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadoutTest,
    testing::Values(ReadoutCase{"Position", {640, 480}, false, {}, 0x1E90FF, L"640, 480   #1E90FF"},
                    ReadoutCase{"Size", {640, 480}, true, {100, 50}, 0x1E90FF, L"100 \u00D7 50   #1E90FF"},
                    ReadoutCase{"NegativePosition", {-1024, 0}, false, {}, 0x000000, L"-1024, 0   #000000"},
                    ReadoutCase{"LargeSize", {0, 0}, true, {11520, 2160}, 0xFFFFFF, L"11520 \u00D7 2160   #FFFFFF"},
                    ReadoutCase{"ColourChannelsInOrder", {1, 2}, false, {}, 0x0A0B0C, L"1, 2   #0A0B0C"}),
    [](const testing::TestParamInfo<ReadoutCase>& info) { return std::string(info.param.name); });

// The full text has 18 characters and the buffer has room for 7 and the terminator. The length
// must describe what was written, not what would have been needed.
TEST(ReadoutTest, ACutTextIsAPrefixAndEnds) {
    wchar_t text[8];
    const int length = FormatLoupeReadout(text, 8, POINT{640, 480}, nullptr, 0x1E90FF);
    EXPECT_LT(length, 8);
    EXPECT_EQ(std::wstring(text).size(), static_cast<size_t>(length));
    // `find` gives 0 only if the cut text matches from the very start of the full one.
    EXPECT_EQ(std::wstring(L"640, 480   #1E90FF").find(text), 0u);
}

constexpr int kPictureWidth = 400, kPictureHeight = 300;
// Marks pixels that nothing has drawn on. The checks for untouched pixels rely on it differing
// from what the code under test would draw there.
const COLORREF kSentinel = RGB(0x12, 0x34, 0x56);
const COLORREF kGrid = RGB(0x80, 0x80, 0x80);

// A 32-bit memory bitmap to draw on, filled with the sentinel, and its pixels read back.
class Canvas {
public:
    // The window-less DC comes first, then the bitmap selected into it. `before_` keeps the DC's
    // own bitmap, which has to go back in before the DC is deleted.
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = TopDownDibInfo(width, height);
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        before_ = SelectObject(dc_, bitmap_);
        HBRUSH brush = CreateSolidBrush(kSentinel);
        RECT all = {0, 0, width, height};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas() {
        // The order matters: GDI does not delete a bitmap properly while it is selected into a DC,
        // so the old one is put back first.
        SelectObject(dc_, before_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would hold the same DC and bitmap handles, and both destructors would delete them.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    COLORREF at(int x, int y) const {
        // GDI may batch its calls, and memory of a DIB section is current only after a flush.
        // Without it the read could see pixels from before the last drawing.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the index is y * width + x. The coordinates
        // are not checked, so callers stay within the canvas.
        const uint32_t p = bits_[static_cast<size_t>(y) * width_ + x];
        // A 32-bit DIB pixel holds red in bits 16 to 23, while a COLORREF holds it in the low
        // byte, so the channels are taken apart and put together again.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ before_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// The expected measurements at one resolution, written out as numbers rather than asked of
// LoupeMetricsFor, so that an error there cannot cancel itself out.
struct DrawCase {
    const char* name;
    UINT dpi;
    POINT pointer;
    int cell;
    int gap;
    int margin;  // above and below the text
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawLoupeTest : public testing::TestWithParam<DrawCase> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the
    // snapshot's image without checking it again.
    void SetUp() override { ASSERT_TRUE(MakePatternSnapshot(snapshot_, kPictureWidth, kPictureHeight)); }
    ScreenSnapshot snapshot_;
};

TEST_P(DrawLoupeTest, MagnifiesThePicturePixelForPixelWithTheReadoutBelow) {
    const DrawCase& c = GetParam();
    Canvas canvas(600, 600);
    HFONT font = CreateLoupeFont(c.dpi);
    ASSERT_NE(font, nullptr);
    LoupeScene scene = {};
    scene.pointer = c.pointer;
    scene.direction = POINT{1, 1};
    // The monitor is the whole canvas, with room down and right in each case, so no flip occurs:
    // the farthest pointer, 396, gives 396 + 20 + 136 = 552, below 600.
    scene.monitor = RECT{0, 0, 600, 600};
    scene.dpi = c.dpi;
    // The shown position is shifted from the pointer, so a readout that printed the pointer's
    // place on the canvas would not match.
    scene.position = POINT{c.pointer.x + 1000, c.pointer.y + 2000};
    const RECT at = DrawLoupe(canvas.dc(), font, snapshot_.image, scene);

    // For a cell of 8 this is 15 * 8 + 16 = 136, and for 12 it is 196, the same widths the
    // placement tests use.
    const int grid = 15 * c.cell + 16;
    // The pointer is inside the picture in every case, even at (396, 298), so there is a pattern
    // colour for the readout to name.
    const COLORREF under = PatternColor(c.pointer.x, c.pointer.y);
    wchar_t text[64];
    wsprintfW(text, L"%d, %d   #%02X%02X%02X", c.pointer.x + 1000, c.pointer.y + 2000, GetRValue(under),
              GetGValue(under), GetBValue(under));
    // The readout's text fits the grid's width here: the loupe is as wide as the grid.
    EXPECT_EQ(Describe(RECT{at.left, at.top, at.left + grid, at.top + grid}),
              Describe(RECT{c.pointer.x + c.gap, c.pointer.y + c.gap, c.pointer.x + c.gap + grid,
                            c.pointer.y + c.gap + grid}));
    ASSERT_EQ(at.right - at.left, grid);

    // Near a corner the magnified area reaches past the picture: at (3, 2) there are just three
    // columns to the left of the pointer. This tells the expected-pixel helper which source pixels
    // exist.
    const auto inPicture = [](int x, int y) { return x >= 0 && y >= 0 && x < kPictureWidth && y < kPictureHeight; };
    // The counter is incremented only for a pixel that differs, since it stands to the right of
    // the &&. It is still 0 at the first one, and that is the place recorded.
    int wrongGrid = 0;
    std::string first;
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x)
            if (canvas.at(at.left + x, at.top + y) !=
                    ExpectedLoupeGridPixel(x, y, c.cell, c.pointer, PatternColor, inPicture) &&
                wrongGrid++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(wrongGrid, 0) << "first at " << first;

    // The band: a grey frame on its sides and below, and inside it the text in the tooltip colours,
    // centred, as DrawText puts it there in the same font.
    const RECT inside = {at.left + 1, at.top + grid, at.right - 1, at.bottom - 1};
    // The reference uses the same coordinates on a second canvas, so the two can be compared at
    // equal x and y with no offset. The background is filled before the text because smoothed
    // glyph edges blend with what is beneath them.
    Canvas expected(600, 600);
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(expected.dc(), &inside, background);
    DeleteObject(background);
    // The font has to be selected before the measurement, as the extent is that of the DC's
    // current font.
    HGDIOBJ before = SelectObject(expected.dc(), font);
    SIZE extent;
    GetTextExtentPoint32W(expected.dc(), text, lstrlenW(text), &extent);
    // The height is the text, a margin above and below, and one line of frame at the bottom. No
    // line is added at the top, where the grid ends.
    EXPECT_EQ(at.bottom - at.top - grid, extent.cy + 2 * c.margin + 1) << "the band's height";
    SetBkMode(expected.dc(), TRANSPARENT);
    SetTextColor(expected.dc(), GetSysColor(COLOR_INFOTEXT));
    RECT textArea = inside;
    DrawTextW(expected.dc(), text, -1, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font goes out of the DC here because it is deleted at the end of the test while
    // `expected` still exists.
    SelectObject(expected.dc(), before);
    int wrongBand = 0, textPixels = 0;
    for (int y = at.top + grid; y < at.bottom; ++y)
        for (int x = at.left; x < at.right; ++x) {
            // Within the band, the pixels outside `inside` are its first and last column and its
            // bottom row, which are the frame.
            const bool frame = !Inside(inside, x, y);
            const COLORREF want = frame ? kGrid : expected.at(x, y);
            // Counts the pixels of the reference that differ from the background. If both canvases
            // lacked the text they would still agree, and this count would reveal it.
            if (!frame && want != GetSysColor(COLOR_INFOBK)) ++textPixels;
            if (canvas.at(x, y) != want) ++wrongBand;
        }
    EXPECT_EQ(wrongBand, 0);
    EXPECT_GT(textPixels, 20) << "the text was drawn";

    // Looks at the rest of the canvas, where a pixel that has lost the sentinel means the loupe
    // drew outside the rectangle it returned.
    int touched = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (!Inside(at, x, y) && canvas.at(x, y) != kSentinel) ++touched;
    EXPECT_EQ(touched, 0) << "pixels outside " << Describe(at);
    DeleteObject(font);
}

// From 96 to 144 dpi the measures grow by half: 8 to 12, 20 to 30 and 2 to 3. The two corner cases
// put part of the magnified area outside the picture, on opposite sides.
INSTANTIATE_TEST_SUITE_P(Cases, DrawLoupeTest,
                         testing::Values(DrawCase{"At96", 96, {120, 90}, 8, 20, 2},
                                         DrawCase{"At144", 144, {120, 90}, 12, 30, 3},
                                         DrawCase{"NearThePicturesCorner", 96, {3, 2}, 8, 20, 2},
                                         DrawCase{"BeyondThePicturesEnd", 96, {396, 298}, 8, 20, 2}),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(LoupeMetricsTest, ScaleWithTheMonitorsResolution) {
    const LoupeMetrics at96 = LoupeMetricsFor(96), at144 = LoupeMetricsFor(144), at192 = LoupeMetricsFor(192);
    EXPECT_EQ(at96.cell, 8);
    EXPECT_EQ(at144.cell, 12);
    EXPECT_EQ(at192.cell, 16);
    EXPECT_EQ(at96.grid, 15 * 8 + 16);
    // At 192 dpi the added 16 doubles along with the cell, giving 240 + 32 = 272, twice the 136 at
    // 96 dpi.
    EXPECT_EQ(at192.grid, 15 * 16 + 16 * 2);
    // A readout wider than the grid widens the loupe; the band is the text's height with its margins.
    EXPECT_EQ(LoupeSize(at96, SIZE{100, 13}).cx, 136);
    // The text decides the width once it and 5 pixels on either side exceed the grid: 200 + 10 =
    // 210 against 136. A text of 100 needs just 110, so the grid's width stays.
    EXPECT_EQ(LoupeSize(at96, SIZE{200, 13}).cx, 200 + 2 * 5);
    // The parts are the grid, the text of 13, two margins of 2 and one line of frame, 154 in
    // total.
    EXPECT_EQ(LoupeSize(at96, SIZE{100, 13}).cy, 136 + 13 + 4 + 1);
}

// What reaches the window's device contexts while the hooks are in place: every GDI call that
// draws onto them is counted.
struct WindowDrawing {
    // The replacement functions have fixed Windows signatures with no room for a context pointer,
    // so they find the window and the counters in this global.
    HWND window = nullptr;
    HDC dc = nullptr;  // the last one GetDC gave for the window
    int blits = 0;     // BitBlt onto it
    int others = 0;    // any other drawing onto it
} drawing;

// The replacements reach the real functions through these pointers. They refer to members of the
// recorder that set them, so they are valid just while it lives, and one recorder can be active at
// a time.
ImportHook* getDcHook = nullptr;
ImportHook* bitBltHook = nullptr;
ImportHook* setDiBitsHook = nullptr;
ImportHook* fillRectHook = nullptr;
ImportHook* drawTextHook = nullptr;

HDC WINAPI RecordGetDc(HWND window) {
    // The real call is made first because the DC to remember is its result. Requests for other
    // windows pass through unrecorded.
    HDC dc = getDcHook->original<HDC(WINAPI*)(HWND)>()(window);
    if (window == drawing.window) drawing.dc = dc;
    return dc;
}

BOOL WINAPI RecordBitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    // Compares the destination alone. A copy into an off-screen DC is not counted, even if the
    // window is its source.
    if (dc == drawing.dc) ++drawing.blits;
    return bitBltHook->original<BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, DWORD)>()(dc, x, y, width, height,
                                                                                                source, sx, sy, rop);
}

int WINAPI RecordSetDiBits(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start, UINT lines,
                           const void* bits, const BITMAPINFO* info, UINT usage) {
    // Drawing into a memory DC is expected and not counted; the test forbids this call just on the
    // window's own DC, where the intermediate state would be visible.
    if (dc == drawing.dc) ++drawing.others;
    return setDiBitsHook->original<int(WINAPI*)(HDC, int, int, DWORD, DWORD, int, int, UINT, UINT, const void*,
                                                const BITMAPINFO*, UINT)>()(dc, x, y, width, height, sx, sy, start,
                                                                            lines, bits, info, usage);
}

int WINAPI RecordFillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (dc == drawing.dc) ++drawing.others;
    return fillRectHook->original<int(WINAPI*)(HDC, const RECT*, HBRUSH)>()(dc, rect, brush);
}

int WINAPI RecordDrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    if (dc == drawing.dc) ++drawing.others;
    return drawTextHook->original<int(WINAPI*)(HDC, LPCWSTR, int, LPRECT, UINT)>()(dc, text, length, rect, format);
}

// Counts, for the life of the object, what is drawn onto `window` through its GetDC.
class WindowDrawingRecorder {
public:
    explicit WindowDrawingRecorder(HWND window)
        : getDc_("user32.dll", "GetDC", reinterpret_cast<void*>(RecordGetDc)),
          bitBlt_("gdi32.dll", "BitBlt", reinterpret_cast<void*>(RecordBitBlt)),
          setDiBits_("gdi32.dll", "SetDIBitsToDevice", reinterpret_cast<void*>(RecordSetDiBits)),
          fillRect_("user32.dll", "FillRect", reinterpret_cast<void*>(RecordFillRect)),
          drawText_("user32.dll", "DrawTextW", reinterpret_cast<void*>(RecordDrawText)) {
        // The counters start from zero with each recorder, so an earlier test's drawing does not
        // carry over.
        drawing = WindowDrawing{};
        drawing.window = window;
        getDcHook = &getDc_;
        bitBltHook = &bitBlt_;
        setDiBitsHook = &setDiBits_;
        fillRectHook = &fillRect_;
        drawTextHook = &drawText_;
    }
    // The counts are left in place on purpose of the reader: the test ends the recorder's scope
    // first and checks `drawing` afterwards.
    ~WindowDrawingRecorder() { drawing.window = nullptr; }
    // All five hooks are required, because a count of zero proves nothing if the function was
    // never being watched.
    bool installed() const {
        return getDc_.installed() && bitBlt_.installed() && setDiBits_.installed() && fillRect_.installed() &&
               drawText_.installed();
    }

private:
    ImportHook getDc_, bitBlt_, setDiBits_, fillRect_, drawText_;
};

// What lies beneath the loupe: the bare picture, or the picture with one of the two selections
// drawn on it.
enum GroundKind { NoSelection, Rectangle, Freehand };

struct RepaintCase {
    const char* name;
    GroundKind ground;
    POINT first, second;     // the pointer's two places
    bool drawnOver = false;  // something drawn over the ground, as a chosen window's outline is
};

// A band across both of the loupe's places in the repaint tests, drawn over the ground.
void DrawBandOver(HDC dc) {
    // For the pointer at (40, 30) the loupe starts at (60, 50) and its grid is 136 high, so rows
    // 95 to 104 of the band run through it and have to come back when it leaves.
    const RECT band = {30, 95, 380, 105};
    HBRUSH brush = CreateSolidBrush(RGB(0x20, 0xC0, 0x40));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
}

void PrintTo(const RepaintCase& c, std::ostream* os) { *os << c.name; }

// A real window at the screen's origin showing the pattern snapshot, on which the loupe is put and moved.
class LoupeRepaintTest : public testing::TestWithParam<RepaintCase> {
protected:
    void SetUp() override {
        // A null background brush means that Windows erases nothing, so the pixels in the window
        // are those the test and the loupe put there.
        RegisterPlainWindowClass("FenrikTest.Loupe", static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        // Topmost keeps ordinary windows from covering the pixels that are read back. At the
        // screen's origin, window and screen coordinates are the same, so one POINT serves for
        // both.
        window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "FenrikTest.Loupe", "", WS_POPUP, 0, 0,
                                  kPictureWidth, kPictureHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        PumpMessages(200);
        ASSERT_TRUE(MakePatternSnapshot(snapshot_, kPictureWidth, kPictureHeight));
    }
    void TearDown() override {
        // Cases without a selection leave the pointer null; otherwise the drag is ended before the
        // object is deleted, while its window still exists.
        if (selection_) selection_->Reset();
        delete selection_;
        DestroyWindow(window_);
    }
    LoupeScene SceneAt(POINT pointer) const {
        LoupeScene scene = {};
        scene.pointer = pointer;
        scene.direction = POINT{1, 1};
        // Taking the window's area as the monitor keeps the loupe wholly inside the window, where
        // its pixels can be read.
        scene.monitor = RECT{0, 0, kPictureWidth, kPictureHeight};
        scene.dpi = 96;
        scene.position = pointer;
        return scene;
    }
    // The whole window drawn as a repaint without the loupe draws it, and with `loupe` the loupe
    // over it; returns the loupe's rectangle.
    RECT DrawFresh(const LoupeScene& scene, bool loupe) {
        // The layers go from bottom to top: the picture with any selection, then the band, then
        // the loupe. Another order would give a reference that the loupe could not match.
        HDC dc = GetDC(window_);
        if (selection_) {
            selection_->Redraw(dc);
        } else {
            snapshot_.Draw(dc);
        }
        if (GetParam().drawnOver) DrawBandOver(dc);
        RECT at = {};
        if (loupe) {
            HFONT font = CreateLoupeFont(96);
            at = DrawLoupe(dc, font, snapshot_.image, scene);
            DeleteObject(font);
        }
        ReleaseDC(window_, dc);
        return at;
    }
    void Fill(COLORREF color) {
        HDC dc = GetDC(window_);
        HBRUSH brush = CreateSolidBrush(color);
        RECT all = {0, 0, kPictureWidth, kPictureHeight};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }

    HWND window_ = nullptr;
    ScreenSnapshot snapshot_;
    // Owned by the fixture: the test body creates it and TearDown deletes it.
    SelectionBase* selection_ = nullptr;
};

// The loupe's old place gets the frozen picture and the selection's drawing back, its new place
// shows it, and nothing else of the window is drawn: the same pixels as the whole window drawn
// afresh with the loupe over it, where the two places are.
TEST_P(LoupeRepaintTest, RedrawsOnlyTheOldAndTheNewPlace) {
    const RepaintCase& c = GetParam();
    if (c.ground == Rectangle) selection_ = new RectSelection;
    if (c.ground == Freehand) selection_ = new FreehandSelection;
    if (selection_) {
        SettingsGuard settings;
        // The pen is set before StartAt because a rectangle drag takes its pen at the press.
        Settings.PenWidth = 4;
        Settings.PenColor = RGB(255, 0, 0);
        selection_->StartAt(window_, &snapshot_, 60, 50);
        // Across both of the loupe's places.
        for (const POINT& p : {POINT{300, 280}, POINT{390, 120}, c.second}) selection_->Move(window_, p.x, p.y);
    }
    Loupe loupe;
    // Set before the first ShowOn, so that both calls know what lies over the ground.
    if (c.drawnOver) loupe.drawOverGround = DrawBandOver;
    loupe.ShowOn(window_, snapshot_, selection_, SceneAt(c.first));
    // This must be a copy: covered() refers to the loupe's own rectangle, which the next ShowOn
    // changes.
    const RECT old = loupe.covered();
    // Wipes out the loupe just shown. Whatever the next ShowOn does not draw stays in the sentinel
    // colour, so omissions and excess drawing both become visible.
    Fill(kSentinel);
    {
        // The recorder covers the second ShowOn alone, since Fill also draws on the window with
        // FillRect and would be counted.
        WindowDrawingRecorder recorder(window_);
        ASSERT_TRUE(recorder.installed());
        loupe.ShowOn(window_, snapshot_, selection_, SceneAt(c.second));
    }
    const RECT now = loupe.covered();
    ASSERT_FALSE(EqualRect(&old, &now));
    RECT common;
    // IntersectRect returns zero when the rectangles share no pixel. A move by one pixel overlaps;
    // from (40, 30) to (200, 100) the first place ends at x 196 and the second starts at 220.
    const bool apart = !IntersectRect(&common, &old, &now);
    // Each place is drawn off-screen and put on the window in one step; overlapping ones as one.
    EXPECT_EQ(drawing.blits, apart ? 2 : 1);
    EXPECT_EQ(drawing.others, 0);

    // Read before DrawFresh, which paints over the window.
    const std::vector<COLORREF> shown = ReadWindowPixels(window_, kPictureWidth, kPictureHeight);
    // The reference: the whole window drawn afresh, the loupe drawn over it.
    const RECT drawn = DrawFresh(SceneAt(c.second), true);
    EXPECT_EQ(Describe(drawn), Describe(now));
    const std::vector<COLORREF> fresh = ReadWindowPixels(window_, kPictureWidth, kPictureHeight);
    RECT both;
    UnionRect(&both, &old, &now);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // Overlapping places are redrawn as their bounding rectangle, which can include pixels
            // of neither. After a move from (150, 80) to (151, 81) the pixel (306, 100) is in no
            // loupe place but in the union, and must show the ground.
            const bool redrawn = apart ? Inside(old, x, y) || Inside(now, x, y) : Inside(both, x, y);
            const COLORREF want = redrawn ? fresh[static_cast<size_t>(y) * kPictureWidth + x] : kSentinel;
            const COLORREF got = shown[static_cast<size_t>(y) * kPictureWidth + x];
            if (got != want && wrong++ == 0) first = DescribePixel(x, y, got, want);
        }
    EXPECT_EQ(wrong, 0) << "first at " << first;

    Fill(kSentinel);
    // The sentinel again stands in for the window's contents, so hiding has to rebuild the ground
    // from the snapshot and selection rather than rely on what was there.
    loupe.HideFrom(window_, snapshot_, selection_);
    EXPECT_TRUE(IsRectEmpty(&loupe.covered()));
    const std::vector<COLORREF> hidden = ReadWindowPixels(window_, kPictureWidth, kPictureHeight);
    // With `loupe` false the scene is not used; this paints the ground alone as the reference.
    DrawFresh(SceneAt(c.second), false);
    const std::vector<COLORREF> ground = ReadWindowPixels(window_, kPictureWidth, kPictureHeight);
    wrong = 0;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // After hiding, just the last place is expected to be redrawn. The older one was
            // already restored by the move and must keep the sentinel.
            const COLORREF want = Inside(now, x, y) ? ground[static_cast<size_t>(y) * kPictureWidth + x] : kSentinel;
            const COLORREF got = hidden[static_cast<size_t>(y) * kPictureWidth + x];
            if (got != want && wrong++ == 0) first = DescribePixel(x, y, got, want);
        }
    EXPECT_EQ(wrong, 0) << "after hiding, first at " << first;
}

// Each ground is tried with a move of one pixel, which expects a single blit of the union, and
// with one far enough for two separate blits. The band is tried with the far move.
INSTANTIATE_TEST_SUITE_P(Cases, LoupeRepaintTest,
                         testing::Values(RepaintCase{"PictureOnePixel", NoSelection, {100, 60}, {101, 60}},
                                         RepaintCase{"PictureApart", NoSelection, {40, 30}, {200, 100}},
                                         RepaintCase{"RectangleOnePixel", Rectangle, {150, 80}, {150, 81}},
                                         RepaintCase{"RectangleApart", Rectangle, {40, 30}, {200, 100}},
                                         RepaintCase{"FreehandOnePixel", Freehand, {150, 80}, {151, 81}},
                                         RepaintCase{"FreehandApart", Freehand, {40, 30}, {200, 100}},
                                         RepaintCase{"PictureWithABandOver", NoSelection, {40, 30}, {200, 100}, true}),
                         [](const testing::TestParamInfo<RepaintCase>& info) { return std::string(info.param.name); });

}  // namespace
