// The real fenrik.exe with the loupe: L shows and hides it for later runs too, an arrow key shows
// it, its grid magnifies the frozen screen, its readout gives the snip's size, and it is never in a snip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/loupe_view.h"
#include "tests/support/outline_snip.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kFrame = 4;  // the default pen width
constexpr int kCell = 8;   // a pixel's square at 96 dpi

class LoupeTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        pattern_.reset(new PatternWindow(200, 150, 640, 420));
        // Below the capture window, which is not topmost, so that the pointer reaches the capture window.
        SetWindowPos(pattern_->handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages(200);
    }
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }

    void Start() {
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    void Capture() {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
        PumpMessages(300);
    }
    void PointAt(POINT p) {
        ASSERT_TRUE(XMoveTo(p.x, p.y));
        ASSERT_TRUE(WaitForPointerAt(p));
    }
    PictureColor Pattern() const {
        const PatternWindow* pattern = pattern_.get();
        return [pattern](int x, int y) { return pattern->ColorAtScreen(x, y); };
    }
    // Whether the loupe's grid for the pointer at `pointer` shows within `area`; where, in `grid`.
    bool ShowsLoupe(POINT pointer, const RECT& area, RECT* grid) {
        return FindLoupeGridOnScreen(area, pointer, kCell, Pattern(), grid);
    }
    bool WaitForLoupe(POINT pointer, const RECT& area, RECT* grid) {
        return WaitUntil([&] { return ShowsLoupe(pointer, area, grid); });
    }
    // Whether the screen shows the frozen pattern, and no loupe, all around the pointer.
    bool ShowsOnlyThePattern(POINT pointer) {
        const RECT nearby = {pointer.x - 180, pointer.y - 180, pointer.x + 180, pointer.y + 180};
        RECT patternArea, around;
        GetWindowRect(pattern_->handle(), &patternArea);
        IntersectRect(&around, &nearby, &patternArea);
        const Pixels shown = ScreenPixels(around);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != pattern_->ColorAtScreen(around.left + x, around.top + y)) return false;
        return true;
    }
    RECT Around(POINT p) const { return RECT{p.x - 200, p.y - 200, p.x + 200, p.y + 200}; }
    // Ends the capture and waits until the screen around the pointer shows the pattern again: a
    // window uncovered repaints when its thread gets to it, and the next grab takes what is there.
    void EndCapture(POINT pointer) {
        TapKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        ASSERT_TRUE(WaitUntil([&] { return ShowsOnlyThePattern(pointer); }));
    }

    std::unique_ptr<PatternWindow> pattern_;
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST_F(LoupeTest, LSwitchesItForThisAndLaterCaptures) {
    Start();
    Capture();
    const POINT at = {400, 300};
    PointAt(at);
    PumpMessages(300);
    EXPECT_TRUE(ShowsOnlyThePattern(at)) << "off by default";

    TapKey('L');
    RECT grid;
    ASSERT_TRUE(WaitForLoupe(at, Around(at), &grid));
    // Below and right of the pointer before a press, a gap away.
    EXPECT_GT(grid.left, at.x + 16);
    EXPECT_GT(grid.top, at.y + 16);
    EXPECT_EQ(ReadDwordValue("Magnifier"), 1u) << "stored for the next run";

    // It follows the pointer, and its old place shows the frozen screen again.
    const POINT next = {470, 340};
    PointAt(next);
    RECT moved;
    EXPECT_TRUE(WaitForLoupe(next, Around(next), &moved));
    const Pixels left = ScreenPixels(RECT{grid.left, grid.top, moved.left, moved.top});
    int stale = 0;
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x)
            if (left.at(x, y) != pattern_->ColorAtScreen(grid.left + x, grid.top + y)) ++stale;
    EXPECT_EQ(stale, 0);
    EndCapture(next);

    // The next capture shows it at once; switched off, the one after does not.
    Capture();
    EXPECT_TRUE(WaitForLoupe(next, Around(next), &moved));
    TapKey('L');
    EXPECT_TRUE(WaitUntil([&] { return ShowsOnlyThePattern(next); }));
    EXPECT_EQ(ReadDwordValue("Magnifier"), 0u);
    EndCapture(next);
    Capture();
    PumpMessages(300);
    EXPECT_TRUE(ShowsOnlyThePattern(next));
}

// What L stored in a run before: on (any value but 0) shows the loupe from the first capture, off
// or missing does not.
TEST_F(LoupeTest, TheStoredChoiceCountsFromTheStart) {
    for (const uint32_t stored : {2u, 0u}) {
        SCOPED_TRACE("Magnifier " + std::to_string(stored));
        DeleteSettingsKey();
        WriteDwordValue("Magnifier", stored);
        FenrikProcess fenrik;
        ASSERT_TRUE(fenrik.Start());
        window_ = fenrik.captureWindow();
        const POINT at = {420, 310};
        PointAt(at);
        Capture();
        RECT grid;
        if (stored) {
            EXPECT_TRUE(WaitForLoupe(at, Around(at), &grid));
        } else {
            PumpMessages(300);
            EXPECT_TRUE(ShowsOnlyThePattern(at));
        }
        EndCapture(at);
        ASSERT_TRUE(fenrik.Exit());
    }
}

TEST_F(LoupeTest, AnArrowKeyShowsItForTheRestOfTheCaptureOnly) {
    Start();
    Capture();
    const POINT at = {400, 300}, stepped = {401, 300};
    PointAt(at);
    TapKey(VK_RIGHT);
    ASSERT_TRUE(WaitForPointerAt(stepped));
    RECT grid;
    EXPECT_TRUE(WaitForLoupe(stepped, Around(stepped), &grid));
    EXPECT_FALSE(ReadDwordValue("Magnifier").has_value()) << "the setting stays as it was";
    EndCapture(stepped);

    Capture();
    PumpMessages(300);
    EXPECT_TRUE(ShowsOnlyThePattern(stepped));
}

TEST_F(LoupeTest, DuringARectangleDragItSitsOnTheDragsSideAndReadsTheSnipsSize) {
    WriteDwordValue("Magnifier", 1);
    WriteDwordValue("SelectMode", 2);  // a plain drag selects a rectangle
    Start();
    Capture();
    const POINT press = {560, 420};
    const POINT corner = {441, 339};  // up and left of the press
    ASSERT_TRUE(XPress(press.x, press.y));
    ASSERT_TRUE(XMoveTo(500, 380));
    ASSERT_TRUE(XMoveTo(corner.x, corner.y));
    RECT grid;
    ASSERT_TRUE(WaitForLoupe(corner, Around(corner), &grid));
    // Above and left of the pointer, off the selection.
    EXPECT_LT(grid.right, corner.x - 16);
    EXPECT_LT(grid.bottom, corner.y - 16);
    const Pixels shownText = ReadoutTextOnScreen(ReadoutBandInside(grid));
    ASSERT_TRUE(XRelease());
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));

    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    const int width = dib.width - 2 * kFrame, height = dib.height - 2 * kFrame;
    EXPECT_EQ(width, press.x - corner.x + 1);
    EXPECT_EQ(height, press.y - corner.y + 1);
    const COLORREF under = pattern_->ColorAtScreen(corner.x, corner.y);
    wchar_t text[64];
    wsprintfW(text, L"%d \u00D7 %d   #%02X%02X%02X", width, height, GetRValue(under), GetGValue(under),
              GetBValue(under));
    const Pixels expected = ReadoutTextPixels(text);
    ASSERT_GT(expected.width, 0);
    EXPECT_EQ(CountMismatches(shownText, expected, 0), 0) << "the readout shows the snip's size and the colour";
}

TEST_F(LoupeTest, WithTheMonitorChosenItReadsTheMonitorsSize) {
    WriteDwordValue("Magnifier", 1);
    Start();
    Capture();
    const POINT at = {400, 300}, next = {401, 300};
    PointAt(at);
    TapKey(VK_TAB);
    TapKey(VK_TAB);  // the drag, a window, a monitor
    PointAt(next);
    RECT grid;
    ASSERT_TRUE(WaitForLoupe(next, Around(next), &grid));
    const COLORREF under = pattern_->ColorAtScreen(next.x, next.y);
    wchar_t text[64];
    wsprintfW(text, L"%d \u00D7 %d   #%02X%02X%02X", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
              GetRValue(under), GetGValue(under), GetBValue(under));
    const Pixels expected = ReadoutTextPixels(text);
    EXPECT_TRUE(WaitUntil([&] {
        return CountMismatches(ReadoutTextOnScreen(ReadoutBandInside(grid)), expected, 0) == 0;
    })) << "the readout shows the monitor's size";
    EndCapture(next);
}

// A freehand loop that ends with the loupe inside it: the snip must be the same whether the loupe
// is shown or not, and the next capture's picture must not hold it either.
TEST_F(LoupeTest, ASnipWithItEqualsTheSnipWithoutIt) {
    // Right, down, left, and up to just below the press: the loupe, down and right of the pointer
    // (no move left of the press), lies inside the loop at the release.
    std::vector<POINT> path = {{300, 250}};
    for (int i = 1; i <= 8; ++i) path.push_back(POINT{300 + 30 * i, 250});
    for (int i = 1; i <= 7; ++i) path.push_back(POINT{540, 250 + 30 * i});
    for (int i = 1; i <= 8; ++i) path.push_back(POINT{540 - 30 * i, 460});
    for (int i = 1; i <= 6; ++i) path.push_back(POINT{300, 460 - 33 * i});
    const POINT last = path.back();
    ASSERT_TRUE(SamePoint(last, POINT{300, 262}));

    WriteDwordValue("Magnifier", 1);
    Start();
    std::vector<Pixels> snips;
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "with the loupe" : "without it");
        Capture();
        if (!shown) {
            TapKey('L');
            ASSERT_TRUE(WaitUntil([&] { return ReadDwordValue("Magnifier") == 0u; }));
        }
        ASSERT_TRUE(XPress(path[0].x, path[0].y));
        for (size_t i = 1; i < path.size(); ++i) {
            ASSERT_TRUE(XMoveTo(path[i].x, path[i].y));
            PumpMessages(30);
        }
        RECT grid;
        if (shown) {
            ASSERT_TRUE(WaitForLoupe(last, Around(last), &grid));
            EXPECT_GT(grid.left, 300);
            EXPECT_LT(grid.bottom, 460) << "inside the loop";
        }
        ASSERT_TRUE(XRelease());
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        ASSERT_TRUE(WaitUntil([&] { return ShowsOnlyThePattern(last); })) << "the next grab takes the screen";
        Pixels dib;
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
        OutlineCounts counts;
        EXPECT_EQ(OutlineMismatches(dib, path, *pattern_, kFrame, &counts), 0);
        EXPECT_GT(counts.inside, 0);
        snips.push_back(dib);
    }
    ASSERT_EQ(snips.size(), 2u);
    EXPECT_EQ(CountMismatches(snips[0], snips[1], 0), 0);
}

}  // namespace
