// A drag of 10 000 mouse moves, freehand and rectangle: the tool takes them all without harm and
// publishes the snip. The freehand outline stops growing at its bound of points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reliability/snips.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kMoves = 10000;
constexpr RECT kBox = {100, 100, 500, 400};  // every point of the drag lies in it, corners included
constexpr int kPatternX = 60, kPatternY = 60;

// The drag as xdotool commands, one per line (a script line has a length limit). It visits the
// box's corners first, pausing at each so that none is merged into a later move, then wanders
// inside the box, never twice on one point in a row, and ends at the bottom-right corner.
std::string LongDrag(bool withShift) {
    auto moveTo = [](LONG x, LONG y) {
        return "mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    std::string script;
    if (withShift) script += "keydown Shift_L sleep 0.05\n";
    script += moveTo(kBox.left, kBox.top) + "sleep 0.05 mousedown 1 sleep 0.05\n";
    const POINT corners[] = {{kBox.right, kBox.top}, {kBox.right, kBox.bottom}, {kBox.left, kBox.bottom}};
    for (const POINT& corner : corners) script += moveTo(corner.x, corner.y) + "sleep 0.05\n";
    const int width = kBox.right - kBox.left - 2, height = kBox.bottom - kBox.top - 2;
    for (int i = 3; i < kMoves - 1; ++i)
        script += moveTo(kBox.left + 1 + (i * 37) % width, kBox.top + 1 + (i * 53) % height);
    script += moveTo(kBox.right - 1, kBox.bottom - 1) + "sleep 0.05 mouseup 1 sleep 0.05\n";
    if (withShift) script += "keyup Shift_L\n";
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
        // The outline's bounds are the box whichever moves got through, and 2 pixels of margin (half
        // the default pen) around them.
        EXPECT_EQ(dib.width, kBox.right - kBox.left + 4);
        EXPECT_EQ(dib.height, kBox.bottom - kBox.top + 4);
    }
    EXPECT_TRUE(fenrik.Exit());
}

INSTANTIATE_TEST_SUITE_P(Shapes, LongDragTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Rectangle" : "Freehand");
                         });

}  // namespace
