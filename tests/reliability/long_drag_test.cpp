// A drag of 10 000 mouse moves, freehand and rectangle: the tool takes them all without harm and
// publishes the snip. The freehand outline follows the pointer to the release, however long the drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reliability/snips.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/outline_snip.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kMoves = 10000;
constexpr RECT kBox = {100, 100, 500, 400};  // every point of the drag lies in it, corners included
constexpr int kPatternX = 60, kPatternY = 60;

// The drag as xdotool commands, one per line (a script line has a length limit). It visits the
// box's corners first, pausing at each so that none is merged into a later move, then wanders,
// never twice on one point in a row. The rectangle's drag wanders inside the box and ends at the
// bottom-right corner. The freehand drag closes the box first and then wanders along its top
// edge only: whichever of those moves get through, they add no area (a horizontal edge crosses no
// row), so the cut-out is the box whatever the system merged.
std::string LongDrag(bool rectangle) {
    auto moveTo = [](LONG x, LONG y) {
        return "mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    std::string script;
    if (rectangle) script += "keydown Shift_L sleep 0.05\n";
    script += moveTo(kBox.left, kBox.top) + "sleep 0.05 mousedown 1 sleep 0.05\n";
    std::vector<POINT> corners = {{kBox.right, kBox.top}, {kBox.right, kBox.bottom}, {kBox.left, kBox.bottom}};
    if (!rectangle) corners.push_back(POINT{kBox.left, kBox.top});
    for (const POINT& corner : corners) script += moveTo(corner.x, corner.y) + "sleep 0.05\n";
    const int width = kBox.right - kBox.left - 2, height = kBox.bottom - kBox.top - 2;
    for (int i = static_cast<int>(corners.size()); i < kMoves - 1; ++i) {
        const LONG x = kBox.left + 1 + (i * 37) % width;
        script += moveTo(x, rectangle ? kBox.top + 1 + (i * 53) % height : kBox.top);
    }
    const POINT last = rectangle ? POINT{kBox.right - 1, kBox.bottom - 1} : POINT{kBox.left + 1, kBox.top};
    script += moveTo(last.x, last.y) + "sleep 0.05 mouseup 1 sleep 0.05\n";
    if (rectangle) script += "keyup Shift_L\n";
    return script;
}

COLORREF RectangleSnip(int x, int y) {
    // Press at the box's top-left, release one pixel inside its bottom-right: the box itself, framed
    // by 4 red pixels.
    const int width = kBox.right - kBox.left + 8, height = kBox.bottom - kBox.top + 8;
    if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4) return RGB(255, 0, 0);
    return PatternColor(kBox.left - 4 + x - kPatternX, kBox.top - 4 + y - kPatternY);
}

class LongDragTest : public testing::TestWithParam<bool> {};

TEST_P(LongDragTest, TenThousandMovesEndInAPublishedSnip) {
    const bool rectangle = GetParam();
    DeleteSettingsKey();
    PatternWindow pattern(kPatternX, kPatternY, 520, 420);
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    EmptyTheClipboard();
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    ASSERT_TRUE(XDo(LongDrag(rectangle)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); }, 60000));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }, 10000));
    EXPECT_EQ(WaitForSingleObject(fenrik.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the tool ended";
    if (rectangle) {
        EXPECT_EQ(CountMismatches(dib, kBox.right - kBox.left + 8, kBox.bottom - kBox.top + 8, RectangleSnip), 0);
    } else {
        // The box outlined by the default pen (4 red pixels wide) and cut out.
        OutlineCounts counts;
        EXPECT_EQ(OutlineMismatches(dib, {{kBox.left, kBox.top}, {kBox.right, kBox.top}, {kBox.right, kBox.bottom},
                                          {kBox.left, kBox.bottom}, {kBox.left, kBox.top}},
                                    pattern, 4, &counts),
                  0);
        EXPECT_GT(counts.inside, 0);
    }
    EXPECT_TRUE(fenrik.Exit());
}

// The outline first closes a small box, then wanders along its top edge for 8000 moves (which add no
// area), and its last stretch goes round a large box that holds the small one. The snippet is the
// large box: the area between the two boxes shows the screen, the small box, enclosed twice, is
// white. The press, the small box, the last stretch and the release are real input. Real moves that
// come faster than the tool takes them are merged, so the wandering moves are sent to the capture
// window instead: each one reaches the tool, and all have been taken before the last stretch comes.
TEST(LongFreehandDragTest, TheLastStretchOfAVeryLongDragIsInTheSnippet) {
    constexpr RECT kSmall = {100, 100, 300, 250}, kLarge = {100, 100, 500, 400};
    constexpr int kWander = 8000;
    DeleteSettingsKey();
    PatternWindow pattern(kPatternX, kPatternY, 520, 420);
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    EmptyTheClipboard();
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));

    const std::vector<POINT> smallBox = {{kSmall.right, kSmall.top},
                                         {kSmall.right, kSmall.bottom},
                                         {kSmall.left, kSmall.bottom},
                                         {kSmall.left, kSmall.top}};
    const std::vector<POINT> lastStretch = {{kLarge.left, kLarge.bottom},
                                            {kLarge.right, kLarge.bottom},
                                            {kLarge.right, kLarge.top},
                                            {kSmall.right, kSmall.top}};
    auto moves = [](const std::vector<POINT>& points) {
        std::string script;
        for (const POINT& p : points)
            script += "mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.05\n";
        return script;
    };
    ASSERT_TRUE(XDo("mousemove --sync 100 100 sleep 0.05 mousedown 1 sleep 0.05\n" + moves(smallBox)));
    // The small box's last edge drawn: the tool has taken the press and the moves so far.
    ASSERT_TRUE(
        WaitUntil([&] { return ScreenPixel(kSmall.left, (kSmall.top + kSmall.bottom) / 2) == RGB(255, 0, 0); }));
    const HWND window = fenrik.captureWindow();
    for (int i = 0; i < kWander; ++i)
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON,
                     MAKELPARAM(kSmall.left + 1 + (i * 37) % (kSmall.right - kSmall.left - 2), kSmall.top));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kSmall.left, kSmall.top));
    ASSERT_TRUE(XDo(moves(lastStretch) + "mouseup 1 sleep 0.05\n"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 60000));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }, 10000));

    // The default pen: 4 red pixels wide.
    std::vector<POINT> outline = {{kSmall.left, kSmall.top}};
    outline.insert(outline.end(), smallBox.begin(), smallBox.end());
    outline.insert(outline.end(), lastStretch.begin(), lastStretch.end());
    OutlineCounts counts;
    EXPECT_EQ(OutlineMismatches(dib, outline, pattern, 4, &counts), 0);
    EXPECT_GT(counts.inside, 0);
    EXPECT_GT(counts.outside, 0);
    EXPECT_TRUE(fenrik.Exit());
}

INSTANTIATE_TEST_SUITE_P(Shapes, LongDragTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Rectangle" : "Freehand");
                         });

}  // namespace
