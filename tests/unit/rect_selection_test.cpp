// The rectangle selection: its rectangle, the framed snippet, and the live tint on a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "capture/gdiplus_helpers.h"
#include "capture/rect_selection.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"
#include "tests/support/pattern_snapshot.h"
#include "tests/support/pattern_window.h"
#include "tests/support/pixels.h"
#include "tests/support/settings_guard.h"

namespace {

// Checks the rectangle selection from its corner arithmetic through the extracted, framed image to
// the tint on a live window. A pattern snapshot gives a known colour for each coordinate, so
// results can be compared pixel by pixel. The extraction tests run a drag without a window,
// through Begin and End, and then call ExtractImage. The window tests use StartAt, Move and
// Redraw, and read the window back to tell tinted, frozen and untouched pixels apart. The snapshot
// is set before the drag begins and stays alive throughout it.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The three channels differ, so a frame drawn with red and blue exchanged would not pass.
constexpr COLORREF kPenColor = RGB(0x20, 0x50, 0xA0);
constexpr COLORREF kSentinel = RGB(0x12, 0x34, 0x56);

// The far edges are excluded, so a rectangle of zero width or height contains nothing. The window
// test relies on this for its state before the first move.
bool Contains(const Gdiplus::Rect& r, int x, int y) {
    return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
}

// The channels are taken out one by one to print red first: RGB(0x12, 0x34, 0x56) gives 123456.
std::string Describe(COLORREF c) {
    char text[16];
    wsprintfA(text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Two points in any order, followed by the rectangle expected from them.
struct NormalizeCase {
    const char* name;
    int x1, y1, x2, y2;
    int x, y, width, height;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class NormalizeRectTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeRectTest, SpansFromTheSmallerToTheLargerCoordinate) {
    const NormalizeCase& c = GetParam();
    // Starts from values that no case expects as a whole, so a field that was not filled in is
    // noticed.
    Gdiplus::Rect rect(-1, -1, -1, -1);
    Gdiplus::Rect& filled = NormalizeRect(rect, c.x1, c.y1, c.x2, c.y2);
    // The result must be the rectangle passed in, not a copy, so that a caller can use either.
    EXPECT_EQ(&filled, &rect);
    EXPECT_EQ(rect.X, c.x);
    EXPECT_EQ(rect.Y, c.y);
    EXPECT_EQ(rect.Width, c.width);
    EXPECT_EQ(rect.Height, c.height);
}

// The sizes are plain differences: from 5 to 2 is a width of 3, and equal points give 0. Counting
// the last pixel as well is left to the selection.
INSTANTIATE_TEST_SUITE_P(Points, NormalizeRectTest,
                         testing::Values(NormalizeCase{"FirstRightOfSecond", 5, 7, 2, 10, 2, 7, 3, 3},
                                         NormalizeCase{"FirstBelowSecond", 2, 10, 5, 7, 2, 7, 3, 3},
                                         NormalizeCase{"SamePoint", 4, 9, 4, 9, 4, 9, 0, 0},
                                         NormalizeCase{"DownRight", 100, 100, 200, 150, 100, 100, 100, 50},
                                         NormalizeCase{"UpLeft", 200, 150, 100, 100, 100, 100, 100, 50},
                                         NormalizeCase{"NegativeCoordinates", -3, 5, 2, -1, -3, -1, 5, 6}),
                         [](const testing::TestParamInfo<NormalizeCase>& info) {
                             return std::string(info.param.name);
                         });

struct ReleaseCase {
    const char* name;
    int pressX, pressY;
    int releaseX, releaseY;  // (0, 0) is where a cancel ends the drag
    // Both end pixels count, so a drag from 100 to 50 covers 50 to 100, which is 51 pixels, and a
    // release on the pressed pixel still selects 1 x 1.
    Gdiplus::Rect selected;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

// Whichever way the drag goes, the press and the release pixel are both inside.
const ReleaseCase kReleaseCases[] = {
    {"DownRight", 100, 100, 199, 149, {100, 100, 100, 50}}, {"UpLeft", 100, 100, 50, 60, {50, 60, 51, 41}},
    {"UpRight", 100, 100, 150, 60, {100, 60, 51, 41}},      {"DownLeft", 100, 100, 50, 140, {50, 100, 51, 41}},
    {"SamePixel", 100, 100, 100, 100, {100, 100, 1, 1}},    {"OnePixelUpLeft", 100, 100, 99, 99, {99, 99, 2, 2}},
    {"Cancelled", 100, 100, 0, 0, {0, 0, 101, 101}},
};

// The parameters are the drag, the pen's width and the snapshot's resolution.
class ExtractImageTest : public testing::TestWithParam<std::tuple<ReleaseCase, int, float>> {
protected:
    SettingsGuard settings_;
};

TEST_P(ExtractImageTest, FramesTheSelectedAreaWithThePen) {
    const ReleaseCase& c = std::get<0>(GetParam());
    const int p = std::get<1>(GetParam());
    ScreenSnapshot snapshot;
    // GDI+ can scale a bitmap by its resolution when drawing it. A snapshot at 72 dpi therefore
    // has to give the same pixels as one at 96.
    ASSERT_TRUE(MakePatternSnapshot(snapshot, kWidth, kHeight, std::get<2>(GetParam())));
    Settings.PenWidth = p;
    Settings.PenColor = kPenColor;

    RectSelection selection;
    // Begin is called directly here with no window, so the snapshot has to be assigned by hand
    // beforehand.
    selection.snapshot = &snapshot;
    selection.Begin(nullptr, c.pressX, c.pressY);
    selection.End(nullptr, c.releaseX, c.releaseY);
    Gdiplus::Rect selected;
    // NormalizeRect yields differences, so the stored corners cannot simply be the press and
    // release points: 100 to 199 would give 99, while 100 is expected. After End they already span
    // the last pixel.
    NormalizeRect(selected, selection.anchorX, selection.anchorY, selection.cornerX, selection.cornerY);
    EXPECT_TRUE(selected.Equals(c.selected))
        << selected.X << "," << selected.Y << " " << selected.Width << "x" << selected.Height;

    Gdiplus::Bitmap* result = selection.ExtractImage();
    ASSERT_NE(result, nullptr);
    // The frame lies outside the selected area and takes nothing from it: 100 x 50 with a pen of 4
    // gives 108 x 58.
    const int width = c.selected.Width + 2 * p, height = c.selected.Height + 2 * p;
    ASSERT_EQ(result->GetLastStatus(), Gdiplus::Ok);
    ASSERT_EQ(result->GetWidth(), static_cast<UINT>(width));
    ASSERT_EQ(result->GetHeight(), static_cast<UINT>(height));
    // ARGB has red above blue and a COLORREF the reverse, so the channels are moved one by one,
    // with full opacity on top.
    const Gdiplus::ARGB pen =
        0xFF000000u | (GetRValue(kPenColor) << 16) | (GetGValue(kPenColor) << 8) | GetBValue(kPenColor);
    // The area starts one pen width in. With a pen of 0 it fills the whole image and no frame
    // pixel is expected.
    const Gdiplus::Rect area(p, p, c.selected.Width, c.selected.Height);
    int areaWrong = 0, frameWrong = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Gdiplus::Color color;
            result->GetPixel(x, y, &color);
            Gdiplus::ARGB expected = pen;
            if (Contains(area, x, y)) {
                // Goes from the image back to the picture: the pixel at (p, p) came from the top
                // left of the selection.
                const COLORREF under = PatternColor(c.selected.X + x - p, c.selected.Y + y - p);
                expected = 0xFF000000u | (GetRValue(under) << 16) | (GetGValue(under) << 8) | GetBValue(under);
            }
            if (color.GetValue() == expected) continue;
            ++(Contains(area, x, y) ? areaWrong : frameWrong);
            if (first.empty()) first = "first at " + std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(areaWrong, 0) << first;
    EXPECT_EQ(frameWrong, 0) << first;
    // The caller owns the bitmap that ExtractImage returns.
    delete result;
    selection.Reset();
}

// The widths include 0, for no frame, and 100, which is far larger than some selections: a single
// pixel then becomes an image of 201 x 201.
INSTANTIATE_TEST_SUITE_P(Releases, ExtractImageTest,
                         testing::Combine(testing::ValuesIn(kReleaseCases), testing::Values(0, 1, 2, 4, 5, 100),
                                          testing::Values(96.0f, 72.0f)),
                         [](const testing::TestParamInfo<ExtractImageTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_Pen" +
                                    std::to_string(std::get<1>(info.param)) + "_" +
                                    std::to_string(static_cast<int>(std::get<2>(info.param))) + "dpi";
                         });

// The frame is the pen of the drag: settings changed after the press leave every extraction as it was.
TEST(RectSelectionTest, LaterSettingsChangeNeitherTheFrameNorItsColour) {
    SettingsGuard settings;
    ScreenSnapshot snapshot;
    ASSERT_TRUE(MakePatternSnapshot(snapshot, kWidth, kHeight));
    const COLORREF blue = RGB(0, 0, 255);
    const struct {
        int penWidth;
        COLORREF penColor;
    } laterSettings[] = {{5, kPenColor}, {20, blue}, {0, blue}, {100, blue}};
    // A drag with a pen of 0 matters as much as one of 5: a width set later must not give it a
    // frame.
    for (int dragWidth : {5, 0}) {
        SCOPED_TRACE(testing::Message() << "dragged with a pen of " << dragWidth);
        Settings.PenWidth = dragWidth;
        Settings.PenColor = kPenColor;
        RectSelection selection;
        selection.snapshot = &snapshot;
        selection.Begin(nullptr, 30, 20);
        Settings.PenWidth = 50;  // changed during the drag: the press counts
        Settings.PenColor = blue;
        selection.End(nullptr, 69, 39);  // 40 x 20 pixels from (30, 20)
        const int width = 40 + 2 * dragWidth, height = 20 + 2 * dragWidth;
        // The same finished drag is extracted several times, so an extraction must also leave the
        // selection fit for the next.
        for (const auto& later : laterSettings) {
            SCOPED_TRACE(testing::Message() << "then set to " << later.penWidth);
            Settings.PenWidth = later.penWidth;
            Settings.PenColor = later.penColor;
            std::unique_ptr<Gdiplus::Bitmap> result(selection.ExtractImage());
            ASSERT_NE(result, nullptr);
            ASSERT_EQ(result->GetWidth(), static_cast<UINT>(width));
            ASSERT_EQ(result->GetHeight(), static_cast<UINT>(height));
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // With a drag width of 5 the image is 50 x 30 and the frame is its outer 5
                    // pixels. With 0 none of the four comparisons can hold, so every pixel is
                    // expected from the picture.
                    const bool frame =
                        x < dragWidth || y < dragWidth || x >= width - dragWidth || y >= height - dragWidth;
                    const COLORREF expected = frame ? kPenColor : PatternColor(30 + x - dragWidth, 20 + y - dragWidth);
                    Gdiplus::Color color;
                    result->GetPixel(x, y, &color);
                    // The comparison adds 1 for a pixel that differs and 0 for one that matches.
                    wrong += RGB(color.GetR(), color.GetG(), color.GetB()) != expected;
                }
            EXPECT_EQ(wrong, 0);
        }
        selection.Reset();
    }
}

COLORREF TintedPixel(const RectSelection& selection, int x, int y) {
    Gdiplus::Color color;
    selection.tintedCopy->GetPixel(x, y, &color);
    return RGB(color.GetR(), color.GetG(), color.GetB());
}

// Memory for the tinted copy is kept from one selection to the next; two selections at once
// must not share it.
TEST(RectSelectionTest, SelectionsAtTheSameTimeKeepTheirOwnTintedCopies) {
    ScreenSnapshot snapshot;
    ASSERT_TRUE(MakePatternSnapshot(snapshot, kWidth, kHeight));
    RectSelection first, second, third;
    first.snapshot = second.snapshot = third.snapshot = &snapshot;
    first.Begin(nullptr, 0, 0);
    ASSERT_NE(first.tintedCopy, nullptr);
    // Remembers the first selection's colour before the second begins; overwriting shared memory
    // would change it.
    const COLORREF before = TintedPixel(first, 10, 10);

    // A black picture for the second selection.
    delete snapshot.image;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, snapshot.bitmap);
    PatBlt(memory, 0, 0, kWidth, kHeight, BLACKNESS);
    // The bitmap has to leave the DC before a GDI+ bitmap is made from it, as GDI+ does not
    // support one that is still selected.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    snapshot.image = GdipNew<Gdiplus::Bitmap>(snapshot.bitmap, static_cast<HPALETTE>(nullptr));
    second.Begin(nullptr, 0, 0);
    ASSERT_NE(second.tintedCopy, nullptr);
    // The first drag has not ended, so its tinted copy must still show the pattern, although
    // another was made from the black picture.
    EXPECT_EQ(Describe(TintedPixel(first, 10, 10)), Describe(before));
    const COLORREF tintedBlack = TintedPixel(second, 10, 10);
    // Shows that the two pictures really differ once tinted; otherwise the comparison before it
    // could not detect sharing.
    EXPECT_NE(Describe(tintedBlack), Describe(before));

    // Both drags end here, which leaves their memory free for reuse. The third must then show the
    // present black picture, not the pattern left by the first.
    first.End(nullptr, 5, 5);
    second.End(nullptr, 5, 5);
    third.Begin(nullptr, 0, 0);
    ASSERT_NE(third.tintedCopy, nullptr);
    EXPECT_EQ(Describe(TintedPixel(third, 10, 10)), Describe(tintedBlack));
    third.End(nullptr, 5, 5);
}

// A topmost window at the screen's origin on which the selection draws; the snapshot is the
// pattern at the resolution of the test's parameter.
class TintedWindowTest : public testing::TestWithParam<float> {
protected:
    void SetUp() override {
        // Without a background brush Windows does not erase the window, so the sentinel stays
        // wherever the selection draws nothing.
        RegisterPlainWindowClass("FenrikTest.Target", static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "FenrikTest.Target", "", WS_POPUP, 0, 0, kWidth,
                                  kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        PumpMessages(200);
        ASSERT_TRUE(MakePatternSnapshot(snapshot_, kWidth, kHeight, GetParam()));
    }
    void TearDown() override { DestroyWindow(window_); }

    void Fill(COLORREF color) {
        HDC dc = GetDC(window_);
        HBRUSH brush = CreateSolidBrush(color);
        RECT all = {0, 0, kWidth, kHeight};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }
    void ShowSnapshot() {
        HDC dc = GetDC(window_);
        snapshot_.Draw(dc);
        ReleaseDC(window_, dc);
    }
    void Redraw(SelectionBase& selection) {
        HDC dc = GetDC(window_);
        selection.Redraw(dc);
        ReleaseDC(window_, dc);
    }

    // The order is tied to the letters "SFT" in the failure message, which are indexed by these
    // values.
    enum Expect { Sentinel, Frozen, Tinted };
    // Counts the pixels that do not show what `expect` says of them; names the first.
    template <class Expectation>
    int CountWrong(Expectation expect, std::string& first) {
        // The window is read once and then compared in memory, so the pixels judged all come from
        // the same moment.
        const std::vector<COLORREF> shown = ReadWindowPixels(window_, kWidth, kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const COLORREF color = shown[static_cast<size_t>(y) * kWidth + x];
                const COLORREF under = PatternColor(x, y);
                const Expect e = expect(x, y);
                const bool right = e == Sentinel ? color == kSentinel
                                   : e == Frozen ? color == under
                                                 : IsTinted(color, under);
                if (right) continue;
                if (wrong++ == 0)
                    first = "first at " + std::to_string(x) + "," + std::to_string(y) + ": " + Describe(color) +
                            " over " + Describe(under) + ", expected " + std::string(1, "SFT"[e]);
            }
        return wrong;
    }

    HWND window_ = nullptr;
    ScreenSnapshot snapshot_;
};

// Well inside the window, so the moves can go to either side of it on both axes.
const POINT kAnchor = {200, 150};
// Grow, grow, shrink towards the anchor, cross the anchor, stay, cross on one axis, back to the anchor.
const POINT kMoves[] = {{260, 200}, {330, 260}, {230, 170}, {140, 90}, {140, 90}, {120, 190}, {200, 150}};

// What a release at `to` snips: the pixels from the anchor's to the pointer's, both included.
Gdiplus::Rect SnippedFromAnchorTo(POINT to) {
    // For the pointer at (140, 90) this gives (140, 90) and 61 x 61. Back on the anchor it gives
    // one pixel, not an empty rectangle.
    return Gdiplus::Rect(std::min(kAnchor.x, to.x), std::min(kAnchor.y, to.y), std::abs(to.x - kAnchor.x) + 1,
                         std::abs(to.y - kAnchor.y) + 1);
}

TEST_P(TintedWindowTest, MoveShowsTheCurrentRectangleTintedAndTouchesOnlyTheDifference) {
    // The two passes complement each other: one checks that successive moves add up to the right
    // picture, the other what a single move draws.
    for (const bool sentinel : {false, true}) {
        SCOPED_TRACE(sentinel ? "sentinel painted before each move" : "snapshot shown before the drag");
        RectSelection selection;
        selection.StartAt(window_, &snapshot_, kAnchor.x, kAnchor.y);
        ASSERT_NE(selection.tintedCopy, nullptr);
        // Move draws just the changes, so the first pass needs the picture on the window
        // beforehand.
        ShowSnapshot();
        Gdiplus::Rect before;  // nothing is tinted before the first move
        for (const POINT& to : kMoves) {
            SCOPED_TRACE("move to " + std::to_string(to.x) + "," + std::to_string(to.y));
            const Gdiplus::Rect after = SnippedFromAnchorTo(to);
            // Repainting before every move removes the traces of earlier ones, so what remains
            // visible was drawn by this move.
            if (sentinel) Fill(kSentinel);
            selection.Move(window_, to.x, to.y);
            EXPECT_EQ(selection.cornerX, to.x);
            EXPECT_EQ(selection.cornerY, to.y);
            std::string first;
            const int wrong = CountWrong(
                [&](int x, int y) {
                    const bool inAfter = Contains(after, x, y), inBefore = Contains(before, x, y);
                    if (!sentinel) return inAfter ? Tinted : Frozen;
                    // A pixel that entered the rectangle is tinted and one that left it gets the
                    // picture back. One that stayed in or out is untouched, so the repeated move
                    // to (140, 90) must draw nothing at all.
                    if (inAfter != inBefore) return inAfter ? Tinted : Frozen;
                    return Sentinel;
                },
                first);
            EXPECT_EQ(wrong, 0) << first;
            // Kept for the next step, whose changes are relative to the rectangle now shown.
            before = after;
        }
        selection.Reset();
    }
}

TEST_P(TintedWindowTest, RedrawShowsTheTintedRectangleDuringTheDragAndNothingAfterReset) {
    RectSelection selection;
    selection.StartAt(window_, &snapshot_, kAnchor.x, kAnchor.y);
    selection.Move(window_, 90, 250);
    const Gdiplus::Rect rect = SnippedFromAnchorTo(POINT{90, 250});
    // Unlike Move, Redraw must cover the entire window, so no sentinel pixel may survive it.
    Fill(kSentinel);
    Redraw(selection);
    std::string first;
    EXPECT_EQ(CountWrong([&](int x, int y) { return Contains(rect, x, y) ? Tinted : Frozen; }, first), 0) << first;

    selection.Reset();
    // Reset gives up the tinted copy. A Redraw after it has no drag to show and must leave the
    // window as it is, picture included.
    EXPECT_EQ(selection.tintedCopy, nullptr);
    Fill(kSentinel);
    Redraw(selection);
    EXPECT_EQ(CountWrong([](int, int) { return Sentinel; }, first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, TintedWindowTest, testing::Values(96.0f, 72.0f),
                         [](const testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "dpi";
                         });

}  // namespace
