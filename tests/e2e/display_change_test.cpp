// The real fenrik.exe follows changes of the display's resolution made while it runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/clipboard_access.h"
#include "tests/support/display_size.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

// Press (1180, 720), release (1279, 799) on 1280 x 800: the rectangle up to the screen's last pixel,
// with the default frame of 4 red pixels: 108 x 88 pixels from (1176, 716).
constexpr int kSnipWidth = 108, kSnipHeight = 88, kFrame = 4;
constexpr int kPatternX = 1100, kPatternY = 650;

COLORREF ExpectedCornerSnip(int x, int y) {
    if (x < kFrame || y < kFrame || x >= kSnipWidth - kFrame || y >= kSnipHeight - kFrame) return RGB(255, 0, 0);
    return PatternColor(1176 + x - kPatternX, 716 + y - kPatternY);
}

bool WindowRectIs(HWND window, const RECT& expected) {
    RECT bounds;
    return GetWindowRect(window, &bounds) && EqualRect(&bounds, &expected);
}

class DisplayChangeTest : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    // A failed expectation must not leave Shift or the button held for the next test.
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }
    void Capture() {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    }

    DisplaySizeRestorer restorer_;  // destroyed last: the tool has ended by then
    FenrikProcess fenrik_;
};

TEST_F(DisplayChangeTest, StartedSmallerItSnipsAtTheNewBottomRightCornerPixelExactly) {
    ASSERT_TRUE(SetDisplaySize(1024, 768));
    ASSERT_TRUE(fenrik_.Start());
    ASSERT_TRUE(SetDisplaySize(1280, 800));
    EXPECT_TRUE(WaitUntil([&] { return WindowRectIs(fenrik_.captureWindow(), RECT{0, 0, 1280, 800}); }));

    PatternWindow pattern(kPatternX, kPatternY, 1280 - kPatternX, 800 - kPatternY);
    PutClipboardText("before the snip");
    Capture();
    ASSERT_TRUE(XDrag(1180, 720, 1279, 799, 8, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, kSnipWidth, kSnipHeight, ExpectedCornerSnip), 0);
}

// Whether the display changes while the frozen screen waits for a press, or during a drag.
class DisplayChangeDuringCaptureTest : public DisplayChangeTest, public testing::WithParamInterface<bool> {};

TEST_P(DisplayChangeDuringCaptureTest, CancelsAndTheNextCaptureHasTheNewSize) {
    const bool dragging = GetParam();
    ASSERT_TRUE(fenrik_.Start());
    const DWORD clipboard = GetClipboardSequenceNumber();
    Capture();
    if (dragging) {
        KeyDown(VK_SHIFT);
        ASSERT_TRUE(XPress(900, 700));
        ASSERT_TRUE(XMoveTo(1000, 760));
    }
    ASSERT_TRUE(SetDisplaySize(1024, 768));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    if (dragging) {
        // The release of the cut-short drag publishes nothing.
        XRelease();
        KeyUp(VK_SHIFT);
        PumpMessages(300);
    }

    Capture();
    EXPECT_TRUE(WindowRectIs(fenrik_.captureWindow(), RECT{0, 0, 1024, 768}));
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    EXPECT_EQ(GetClipboardSequenceNumber(), clipboard);
}

INSTANTIATE_TEST_SUITE_P(While, DisplayChangeDuringCaptureTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Dragging" : "Armed");
                         });

}  // namespace
