// The real fenrik.exe on a desktop as large as three 4K monitors side by side (the 11520x2160
// environment of tools/test.sh): the frozen screen covers it, and a snip at its far corner is exact.
#include <gtest/gtest.h>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kWidth = 11520, kHeight = 2160;
constexpr int kPatternX = kWidth - 300, kPatternY = kHeight - 200;
// Press (11400, 2040), release (11519, 2159): up to the desktop's last pixel, with the default
// frame of 4 red pixels: 128 x 128 pixels from (11396, 2036).
constexpr int kSnipWidth = 128, kSnipHeight = 128, kFrame = 4;

COLORREF ExpectedSnip(int x, int y) {
    if (x < kFrame || y < kFrame || x >= kSnipWidth - kFrame || y >= kSnipHeight - kFrame) return RGB(255, 0, 0);
    return PatternColor(11396 + x - kPatternX, 2036 + y - kPatternY);
}

TEST(LargeDesktopTest, SnipAtTheFarCornerIsPixelExact) {
    ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), kWidth) << "run in: wine_env_start BUILD_DIR 11520x2160";
    ASSERT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), kHeight);
    DeleteSettingsKey();
    PatternWindow pattern(kPatternX, kPatternY, kWidth - kPatternX, kHeight - kPatternY);
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    PutClipboardText("before the snip");
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    ASSERT_TRUE(XDrag(11400, 2040, 11519, 2159, 8, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); }, 10000));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    EXPECT_TRUE(fenrik.Exit());
}

}  // namespace
