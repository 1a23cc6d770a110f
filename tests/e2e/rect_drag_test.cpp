// The real fenrik.exe: a drag of the rectangle kind tints the frozen screen while the button is held.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/pixels.h"
#include "tests/support/registry.h"

namespace {

const POINT kAnchor = {300, 250};
const POINT kCorner = {520, 400};
// Inside the rectangle from kAnchor to kCorner, away from the pointer's diagonal path.
const std::vector<POINT> kInside = {{500, 265}, {315, 390}, {470, 290}, {330, 380}};
const std::vector<POINT> kOutside = {{290, 240}, {530, 410}, {600, 300}, {350, 450}};

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

class RectDragTest : public testing::Test {
protected:
    void StartWith(int selectMode) {
        DeleteSettingsKey();
        WriteDwordValue("SelectMode", static_cast<uint32_t>(selectMode));
        pattern_.reset(new PatternWindow(200, 150, 640, 420));
        // Below the capture window, which is not topmost, so that the drag reaches the capture window.
        SetWindowPos(pattern_->handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages(200);
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    void Capture() {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
        PumpMessages(300);
    }
    // A failed expectation must not leave Shift or the button held for the next test.
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }

    // Whether every point shows the pattern tinted, or exactly the pattern when `tinted` is false.
    bool Shows(const std::vector<POINT>& points, bool tinted) {
        for (const POINT& p : points) {
            const COLORREF shown = ScreenPixel(p.x, p.y), under = pattern_->ColorAtScreen(p.x, p.y);
            if (tinted ? !IsTinted(shown, under) : shown != under) return false;
        }
        return true;
    }
    bool CursorStays(POINT hotSpot) {
        PumpMessages(300);
        POINT now;
        return XCursorHotSpot(&now) && SamePoint(now, hotSpot);
    }

    std::unique_ptr<PatternWindow> pattern_;
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

struct DragCase {
    const char* name;
    int selectMode;
    bool withShift;
    bool rectangle;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class RectDragKindTest : public RectDragTest, public testing::WithParamInterface<DragCase> {};

TEST_P(RectDragKindTest, TintsTheRectangleOnlyForTheRectangleKind) {
    const DragCase& c = GetParam();
    StartWith(c.selectMode);
    Capture();
    const POINT plain = c.selectMode == 2 ? kRectHotSpot : kFreehandHotSpot;
    const POINT shifted = c.selectMode == 2 ? kFreehandHotSpot : kRectHotSpot;
    const POINT dragged = c.rectangle ? kRectHotSpot : kFreehandHotSpot;

    // Armed: the cursor follows Shift at once.
    ASSERT_TRUE(XMoveTo(kAnchor.x, kAnchor.y));
    EXPECT_TRUE(WaitForCursorHotSpot(plain));
    KeyDown(VK_SHIFT);
    EXPECT_TRUE(WaitForCursorHotSpot(shifted));
    KeyUp(VK_SHIFT);
    EXPECT_TRUE(WaitForCursorHotSpot(plain));

    if (c.withShift) KeyDown(VK_SHIFT);
    ASSERT_TRUE(XPress(kAnchor.x, kAnchor.y));
    XMoveTo(400, 330);
    XMoveTo(kCorner.x, kCorner.y);
    if (c.rectangle) {
        EXPECT_TRUE(WaitUntil([&] { return Shows(kInside, true) && Shows(kOutside, false); }, 3000));
    } else {
        PumpMessages(500);
        EXPECT_TRUE(WaitUntil([&] { return Shows(kInside, false); }, 3000));
    }
    EXPECT_TRUE(WaitForCursorHotSpot(dragged));

    // During the drag Shift no longer matters, and a second press changes nothing.
    XDo(c.withShift ? "keyup Shift_L" : "keydown Shift_L");
    EXPECT_TRUE(CursorStays(dragged));
    PostMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 450));
    XMoveTo(560, 430);
    // Newly inside the rectangle from the anchor, and inside one from the second press only;
    // both away from the pointer's path.
    const std::vector<POINT> grown = {{545, 300}}, fromSecondPress = {{270, 440}};
    if (c.rectangle) {
        EXPECT_TRUE(WaitUntil([&] { return Shows(grown, true) && Shows(kInside, true); }, 3000));
    } else {
        PumpMessages(500);
        EXPECT_TRUE(WaitUntil([&] { return Shows(grown, false); }, 3000));
    }
    EXPECT_TRUE(Shows(fromSecondPress, false));
    EXPECT_TRUE(CursorStays(dragged));

    XRelease();
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    EXPECT_TRUE(WaitUntil([&] { return Shows(kInside, false); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, RectDragKindTest,
                         testing::Values(DragCase{"Mode1ShiftDrag", 1, true, true},
                                         DragCase{"Mode1PlainDrag", 1, false, false},
                                         DragCase{"Mode2PlainDrag", 2, false, true},
                                         DragCase{"Mode2ShiftDrag", 2, true, false}),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Pressed on one corner pixel and released on the opposite one, in each of the four directions.
struct DirectionCase {
    const char* name;
    POINT press, release;
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

// The two corner pixels (300, 250) and (419, 329) and everything between them, framed by 4 red pixels.
constexpr RECT kCorners = {300, 250, 419, 329};

class RectDirectionTest : public RectDragTest, public testing::WithParamInterface<DirectionCase> {};

TEST_P(RectDirectionTest, TheSnipSpansThePressAndTheReleasePixel) {
    const DirectionCase& c = GetParam();
    StartWith(1);
    PutClipboardText("before the snip");
    // Away from the press point, where the last case may have left the pointer: the drag's first move
    // waits for the pointer to arrive.
    ASSERT_TRUE(XMoveTo((kCorners.left + kCorners.right) / 2, (kCorners.top + kCorners.bottom) / 2));
    Capture();
    KeyDown(VK_SHIFT);
    ASSERT_TRUE(XPress(c.press.x, c.press.y));
    for (int step = 1; step <= 6; ++step)
        XMoveTo(c.press.x + (c.release.x - c.press.x) * step / 6, c.press.y + (c.release.y - c.press.y) * step / 6);
    // Before the release the tint covers exactly the pixels that the snip will hold: the corners' rows
    // and columns are tinted, the ones just beyond them are not.
    const RECT around = {kCorners.left - 1, kCorners.top - 1, kCorners.right + 2, kCorners.bottom + 2};
    int wrongTint = 0;
    auto tintIsTheSnips = [&] {
        const Pixels shown = ScreenPixels(around);
        wrongTint = 0;
        for (int y = around.top; y < around.bottom; ++y)
            for (int x = around.left; x < around.right; ++x) {
                const bool inside =
                    x >= kCorners.left && x <= kCorners.right && y >= kCorners.top && y <= kCorners.bottom;
                const bool edge =
                    x <= kCorners.left || x >= kCorners.right || y <= kCorners.top || y >= kCorners.bottom;
                if (!edge) continue;
                const COLORREF color = shown.at(x - around.left, y - around.top), under = pattern_->ColorAtScreen(x, y);
                wrongTint += inside ? !IsTinted(color, under) : color != under;
            }
        return wrongTint == 0;
    };
    EXPECT_TRUE(WaitUntil(tintIsTheSnips, 3000)) << wrongTint << " pixels on the edges";
    XRelease();
    KeyUp(VK_SHIFT);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    constexpr int kFrame = 4;
    const int width = kCorners.right - kCorners.left + 1 + 2 * kFrame;
    const int height = kCorners.bottom - kCorners.top + 1 + 2 * kFrame;
    ASSERT_EQ(dib.width, width);
    ASSERT_EQ(dib.height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < kFrame || y < kFrame || x >= width - kFrame || y >= height - kFrame;
            const COLORREF expected =
                frame ? RGB(255, 0, 0) : pattern_->ColorAtScreen(kCorners.left - kFrame + x, kCorners.top - kFrame + y);
            wrong += dib.at(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, RectDirectionTest,
    testing::Values(DirectionCase{"DownRight", {kCorners.left, kCorners.top}, {kCorners.right, kCorners.bottom}},
                    DirectionCase{"UpLeft", {kCorners.right, kCorners.bottom}, {kCorners.left, kCorners.top}},
                    DirectionCase{"DownLeft", {kCorners.right, kCorners.top}, {kCorners.left, kCorners.bottom}},
                    DirectionCase{"UpRight", {kCorners.left, kCorners.bottom}, {kCorners.right, kCorners.top}}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST_F(RectDragTest, PressWhileIdleDoesNothing) {
    StartWith(2);
    const DWORD clipboard = GetClipboardSequenceNumber();
    // Another program's press and move reach the hidden window; the user's drag lands on what
    // the screen shows.
    PostMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kAnchor.x, kAnchor.y));
    PostMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kCorner.x, kCorner.y));
    ASSERT_TRUE(XPress(kAnchor.x, kAnchor.y));
    XMoveTo(kCorner.x, kCorner.y);
    PumpMessages(500);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(Shows(kInside, false));
    XRelease();
    PostMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(kCorner.x, kCorner.y));
    PumpMessages(300);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(Shows(kInside, false));
    EXPECT_EQ(GetClipboardSequenceNumber(), clipboard);
}

}  // namespace
