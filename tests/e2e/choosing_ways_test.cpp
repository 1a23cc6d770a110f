// The real fenrik.exe: Tab's ways of choosing on the frozen screen. The window way snips the window
// under the pointer as the capture froze it, the monitor way the whole monitor, each exactly as a
// rectangle drawn over that area would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kFrame = 4;  // the default pen width
const COLORREF kRed = RGB(255, 0, 0);
// The page behind, another program's window with an address field, and a window of this test in
// front of its bottom-right part.
constexpr RECT kBack = {200, 150, 700, 500};
constexpr RECT kFront = {550, 380, 850, 580};
constexpr POINT kOnBack = {260, 300}, kOnFront = {700, 450}, kOnNoWindow = {1000, 100};

class ChoosingWaysTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
        ASSERT_TRUE(back_.Start(AddressWindowProcess::Serve, kBack.left, kBack.top, kBack.right - kBack.left,
                                kBack.bottom - kBack.top, L"http://example.com/back"));
        front_ = std::make_unique<PatternWindow>(kFront.left, kFront.top, kFront.right - kFront.left,
                                                 kFront.bottom - kFront.top);
        SetWindowPos(front_->handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_TRUE(WaitUntil([&] { return WindowFromPoint(POINT{600, 420}) == front_->handle(); }));
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }

    // The screen as the capture will freeze it, read just before.
    Pixels ReadBeforeCapture(const RECT& area) {
        PumpMessages(200);
        return ScreenPixels(area);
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
    // Whether the frozen screen shows the outline of `area`: the pen's colour on the pixels of its
    // edge, the frozen picture just inside it and just outside it.
    bool ShowsOutline(const RECT& area, const Pixels& frozenInside) {
        const POINT edge[] = {{area.left, area.top},
                              {area.right - 1, area.bottom - 1},
                              {area.left + 3, area.top + 50},
                              {area.left + 50, area.bottom - 4}};
        for (const POINT& p : edge)
            if (ScreenPixel(p.x, p.y) != kRed) return false;
        const POINT inside = {area.left + 4, area.top + 60};
        return ScreenPixel(inside.x, inside.y) == frozenInside.at(inside.x - area.left, inside.y - area.top);
    }
    bool ShowsNoOutline(const RECT& area, const Pixels& frozen) {
        return ScreenPixel(area.left, area.top) == frozen.at(0, 0) &&
               ScreenPixel(area.right - 1, area.bottom - 1) == frozen.at(frozen.width - 1, frozen.height - 1);
    }
    void ExpectSnipOf(const Pixels& frozen) {
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        Pixels dib;
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
        EXPECT_EQ(CountMismatches(dib, Framed(frozen, kFrame, kRed), 0), 0);
    }

    AddressWindowProcess back_;
    std::unique_ptr<PatternWindow> front_;
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

// The part `area` of a picture of the screen area `whole`.
Pixels Within(const Pixels& picture, const RECT& whole, const RECT& area) {
    Pixels part;
    part.width = area.right - area.left;
    part.height = area.bottom - area.top;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) part.colors.push_back(picture.at(x - whole.left, y - whole.top));
    return part;
}

// The picture read before the capture is the one the test set up: the patterns of both windows.
void ExpectThePatterns(const Pixels& backPicture, const PatternWindow& front) {
    EXPECT_EQ(backPicture.at(kOnBack.x - kBack.left, kOnBack.y - kBack.top),
              PatternColor(kOnBack.x - kBack.left, kOnBack.y - kBack.top));
    EXPECT_EQ(backPicture.at(kOnFront.x - kBack.left - 100, kOnFront.y - kBack.top),
              front.ColorAtScreen(kOnFront.x - 100, kOnFront.y));
}

TEST_F(ChoosingWaysTest, TheWindowWayOutlinesAndSnipsEachWindowWithWhatWasInFrontAndItsAddress) {
    const Pixels back = ReadBeforeCapture(kBack), front = ReadBeforeCapture(kFront);
    ExpectThePatterns(back, *front_);
    const struct {
        const char* name;
        POINT at;
        const RECT& area;
        const Pixels& picture;
        bool withEnter;
        bool linked;
    } cases[] = {
        {"the window behind, with a click", kOnBack, kBack, back, false, true},
        {"the window in front, with Enter", kOnFront, kFront, front, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardText("before the snip");
        // Each capture starts with the drag: one Tab gives the window way every time.
        PointAt(c.at);
        Capture();
        EXPECT_TRUE(WaitForCursorHotSpot(kFreehandHotSpot));
        TapKey(VK_TAB);
        EXPECT_TRUE(WaitForCursorHotSpot(kRectHotSpot));
        EXPECT_TRUE(WaitUntil([&] { return ShowsOutline(c.area, c.picture); }));
        // The outline follows the pointer from window to window, and over no window there is none.
        const RECT& other = &c.area == &kBack ? kFront : kBack;
        const Pixels& otherPicture = &c.area == &kBack ? front : back;
        PointAt(&c.area == &kBack ? kOnFront : kOnBack);
        EXPECT_TRUE(WaitUntil([&] { return ShowsOutline(other, otherPicture) && ShowsNoOutline(c.area, c.picture); }));
        PointAt(kOnNoWindow);
        EXPECT_TRUE(WaitUntil([&] { return ShowsNoOutline(other, otherPicture); }));
        XClick(kOnNoWindow.x, kOnNoWindow.y);
        PumpMessages(300);
        EXPECT_TRUE(IsWindowVisible(window_)) << "a click over no window snips nothing";
        EXPECT_EQ(ClipboardText(), "before the snip");

        PointAt(c.at);
        EXPECT_TRUE(WaitUntil([&] { return ShowsOutline(c.area, c.picture); }));
        if (c.withEnter) {
            TapKey(VK_RETURN);
        } else {
            XClick(c.at.x, c.at.y);
        }
        ExpectSnipOf(c.picture);
        const std::string html = ClipboardHtml();
        EXPECT_EQ(html.find("<a href=\"http://example.com/back\">") != std::string::npos, c.linked) << html;
    }
}

TEST_F(ChoosingWaysTest, AWindowClosedAfterTheHotKeyIsSnippedAsItWasFrozen) {
    const Pixels front = ReadBeforeCapture(kFront);
    PointAt(kOnFront);
    Capture();
    front_.reset();
    ASSERT_TRUE(WaitUntil([&] { return WindowFromPoint(kOnFront) == window_; }));
    TapKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return ShowsOutline(kFront, front); }));
    XClick(kOnFront.x, kOnFront.y);
    ExpectSnipOf(front);
}

TEST_F(ChoosingWaysTest, TabCyclesThroughTheMonitorWayBackToTheDragAndShiftTabGoesBack) {
    const RECT screen = VirtualScreen();
    const Pixels back = ReadBeforeCapture(kBack);
    PointAt(kOnBack);
    Capture();
    TapKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return ShowsOutline(kBack, back); }));
    TapKey(VK_TAB);  // the monitor's outline instead of the window's
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(0, 0) == kRed && ShowsNoOutline(kBack, back); }));
    EXPECT_TRUE(WaitForCursorHotSpot(kRectHotSpot));
    TapKey(VK_TAB);  // the drag again: no outline, and the cursor of a plain drag
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(0, 0) != kRed; }));
    EXPECT_TRUE(WaitForCursorHotSpot(kFreehandHotSpot));
    XDo("keydown Shift_L key Tab keyup Shift_L");  // back to the monitor
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(screen.right - 1, screen.bottom - 1) == kRed; }));
    XDo("keydown Shift_L key Tab keyup Shift_L");  // and to the window
    EXPECT_TRUE(WaitUntil([&] { return ShowsOutline(kBack, back) && ScreenPixel(0, 0) != kRed; }));
    XDo("keydown Shift_L key Tab keyup Shift_L");  // and to the drag, which draws as before
    EXPECT_TRUE(WaitUntil([&] { return ShowsNoOutline(kBack, back); }));
    const RECT dragged = {300, 250, 420, 330};
    ASSERT_TRUE(XDrag(dragged.left, dragged.top, dragged.right - 1, dragged.bottom - 1, 6, true));
    ExpectSnipOf(Within(back, kBack, dragged));
}

TEST_F(ChoosingWaysTest, TheMonitorWaySnipsTheWholeMonitorWithTheAddressOfTheWindowClicked) {
    const RECT screen = VirtualScreen();
    const Pixels back = ReadBeforeCapture(kBack);
    PointAt(kOnNoWindow);
    Capture();
    XDo("keydown Shift_L key Tab keyup Shift_L");
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(0, 0) == kRed; }));
    EXPECT_TRUE(WaitForCursorHotSpot(kRectHotSpot));
    PointAt(kOnBack);
    XClick(kOnBack.x, kOnBack.y);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    ASSERT_EQ(dib.width, screen.right - screen.left + 2 * kFrame);
    ASSERT_EQ(dib.height, screen.bottom - screen.top + 2 * kFrame);
    int wrong = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            const bool frame = x < kFrame || y < kFrame || x >= dib.width - kFrame || y >= dib.height - kFrame;
            const int sx = x - kFrame, sy = y - kFrame;
            if (frame) {
                wrong += dib.at(x, y) != kRed;
            } else if (sx >= kBack.left && sx < kBack.right && sy >= kBack.top && sy < kBack.bottom) {
                wrong += dib.at(x, y) != back.at(sx - kBack.left, sy - kBack.top);
            }
        }
    EXPECT_EQ(wrong, 0);
    const std::string html = ClipboardHtml();
    EXPECT_NE(html.find("<a href=\"http://example.com/back\">"), std::string::npos) << html;
}

}  // namespace
