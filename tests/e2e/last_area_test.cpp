// The real fenrik.exe: R on the frozen screen takes the area of the last snip again, in a later run
// too, as a rectangle whose corner the arrow keys and the mouse still move.
#include <gtest/gtest.h>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kFrame = 4;  // the default pen width

class LastAreaTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    void TearDown() override { XDo("mouseup 1 sleep 0.05"); }

    void Capture() {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
        PumpMessages(300);
    }
    // R, `stepsRight` taps of the right arrow, and Enter once the pointer is at `corner`.
    void SnipLastArea(POINT corner, int stepsRight) {
        Capture();
        TapKey('R');
        TapKeys(KeyTaps{VK_RIGHT, stepsRight});
        ASSERT_TRUE(WaitForPointerAt(corner));
        TapKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    }
    // The clipboard's snip against the pattern inside `area` (screen pixels), framed in red.
    void ExpectSnipOf(const RECT& area) {
        Pixels inside;
        inside.width = area.right - area.left;
        inside.height = area.bottom - area.top;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) inside.colors.push_back(pattern_.ColorAtScreen(x, y));
        Pixels dib;
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
        EXPECT_EQ(CountMismatches(dib, Framed(inside, kFrame, RGB(255, 0, 0)), 0), 0);
        PutClipboardText("before the snip");
    }

    PatternWindow pattern_{200, 150, 640, 420};
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

TEST_F(LastAreaTest, RTakesTheLastSnipsAreaAgainForTheArrowsToAdjustAndAfterARestartToo) {
    ASSERT_TRUE(SnipRectangle(fenrik_, 300, 250, 419, 329, 6));
    ExpectSnipOf(RECT{300, 250, 420, 330});

    // The pointer on the area's bottom-right pixel; two steps right make it two pixels wider.
    SnipLastArea(POINT{421, 329}, 2);
    ExpectSnipOf(RECT{300, 250, 422, 330});

    // The area of that snip, kept across the restart.
    DWORD exitCode = 1;
    ASSERT_TRUE(fenrik_.Exit(&exitCode));
    ASSERT_TRUE(fenrik_.Start());
    window_ = fenrik_.captureWindow();
    SnipLastArea(POINT{421, 329}, 0);
    ExpectSnipOf(RECT{300, 250, 422, 330});
}

TEST_F(LastAreaTest, TheMouseMovesTheCornerOfRsRectangleAndAClickEndsIt) {
    ASSERT_TRUE(SnipRectangle(fenrik_, 300, 250, 419, 329, 6));
    Capture();
    TapKey('R');
    ASSERT_TRUE(WaitForPointerAt(POINT{419, 329}));
    ASSERT_TRUE(XMoveTo(460, 350));
    ASSERT_TRUE(XClick(460, 350));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    ExpectSnipOf(RECT{300, 250, 461, 351});
}

TEST_F(LastAreaTest, AStoredValueThatIsNoAreaOnTheMonitorsSnipsNothing) {
    const struct {
        const char* name;
        DWORD type;
        int32_t data[5];
        DWORD size;
    } cases[] = {
        {"a DWORD", REG_DWORD, {300}, 4},
        {"too short", REG_BINARY, {300, 250, 420}, 12},
        {"too long", REG_BINARY, {300, 250, 420, 330, 0}, 20},
        {"an area's bytes as text", REG_SZ, {300, 250, 420, 330}, 16},
        {"empty", REG_BINARY, {300, 250, 300, 330}, 16},
        {"inverted", REG_BINARY, {420, 330, 300, 250}, 16},
        {"on no monitor", REG_BINARY, {3000, 2500, 3100, 2600}, 16},
    };
    const POINT at = {500, 400};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRawValue("LastArea", c.type, c.data, c.size);
        ASSERT_TRUE(XMoveTo(at.x, at.y));
        ASSERT_TRUE(WaitForPointerAt(at));
        Capture();
        const DWORD clipboard = GetClipboardSequenceNumber();
        TapKey('R');
        // An area would have put the pointer on its bottom-right pixel at once.
        PumpMessages(500);
        POINT now = {};
        GetCursorPos(&now);
        EXPECT_TRUE(now.x == at.x && now.y == at.y) << now.x << ", " << now.y;
        EXPECT_TRUE(IsWindowVisible(window_));
        TapKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        EXPECT_EQ(GetClipboardSequenceNumber(), clipboard);
    }
}

}  // namespace
