// The real fenrik.exe operated with the keys: the arrows move the pointer, Enter or Space press and
// release, and the snippet is the one the keys chose, to the pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/outline_snip.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kFrame = 4;  // the default pen width
const COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);

// POINT is a plain C struct without an operator==, so the tests compare the two coordinates here.
bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The points that the pointer passes on the way from `from`: one after each tap, a pixel per tap
// of an arrow, ten with Ctrl.
std::vector<POINT> Walk(POINT from, const std::vector<KeyTaps>& taps) {
    // The start itself is not in the list, so the last entry is where the pointer ends up, and
    // callers that take back() must pass at least one tap. No screen edge stops this walk; it
    // holds only for paths that stay on the screen.
    std::vector<POINT> points;
    POINT at = from;
    for (const KeyTaps& t : taps) {
        // Only Ctrl changes the step; another modifier still counts as one pixel. From (300, 250),
        // nine Right with Ctrl and three without lead to x = 300 + 90 + 3 = 393.
        const int size = (t.modifiers & MOD_CONTROL) ? 10 : 1;
        const int dx = t.vk == VK_LEFT ? -size : t.vk == VK_RIGHT ? size : 0;
        const int dy = t.vk == VK_UP ? -size : t.vk == VK_DOWN ? size : 0;
        for (int i = 0; i < t.count; ++i) {
            at = POINT{at.x + dx, at.y + dy};
            points.push_back(at);
        }
    }
    return points;
}

// The text of another program's window.
std::wstring WindowText(HWND window) {
    // GetWindowText does not fetch the text of a control in another process, hence the message.
    // The buffer starts zeroed, so a tool that does not answer within two seconds yields an empty
    // text instead of blocking the test.
    wchar_t text[64] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

// Taps the groups in their order. Callers then wait for the pointer at the end of the path, which
// shows that the tool has taken all the steps.
void TapAll(const std::vector<KeyTaps>& taps) {
    for (const KeyTaps& t : taps) TapKeys(t);
}

// The pixels of `snip` that are neither the pattern inside the rectangle from `a` to `b` (both
// included) nor the red frame around it; -1 when its size is not that of both.
int FramedRectangleMismatches(const Pixels& snip, POINT a, POINT b, const PatternWindow& pattern) {
    // The corners may come in any order. Both end pixels count, and the frame lies outside them on
    // each side: from (300, 250) to (392, 307) the snip must be 93 + 8 = 101 wide and 58 + 8 = 66
    // high.
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int width = std::abs(b.x - a.x) + 1 + 2 * kFrame, height = std::abs(b.y - a.y) + 1 + 2 * kFrame;
    // A wrong size gets its own value, as comparing pixels would then read past the snip or miss a
    // part of it. Callers expect 0, so -1 fails them too.
    if (snip.width != width || snip.height != height) return -1;
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < kFrame || y < kFrame || x >= width - kFrame || y >= height - kFrame;
            // Pixel (0, 0) of the snip lies a frame's width left of and above the rectangle, so
            // (4, 4) is its top left corner on the screen. The pattern is asked only for pixels
            // inside the frame.
            const COLORREF expected = frame ? kRed : pattern.ColorAtScreen(left - kFrame + x, top - kFrame + y);
            if (snip.at(x, y) != expected) ++mismatches;
        }
    return mismatches;
}

// Shared steps of the keyboard tests. StartWith comes first, since it starts the tool and sets
// window_; then Capture freezes the screen and PointAt puts the pointer at the start. The test
// then drives the selection with keys or mouse and compares the clipboard with pattern_, which
// still gives its colours while hidden.
class KeyboardTest : public testing::Test {
protected:
    void StartWith(int selectMode) {
        // TearDown leaves the settings behind, so each start clears them. With only SelectMode
        // written, the pen keeps its default width, on which the expected frame of kFrame pixels
        // depends. The values are in place before the tool starts.
        DeleteSettingsKey();
        WriteDwordValue("SelectMode", static_cast<uint32_t>(selectMode));
        jpegPath_ = FirstTemporaryJpegPath();
        // The file and the clipboard are put into a known state: a JPEG found later is from this
        // run, and a DIB on the clipboard can only come from a snip, as text alone offers none.
        DeleteFileA(jpegPath_.c_str());
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    void Capture() {
        // The pattern on the screen, to be frozen with it (a capture before has hidden it).
        ShowWindow(pattern_.handle(), SW_SHOWNOACTIVATE);
        // Showing a window does not mean it is painted yet. F11 pressed too early would freeze the
        // screen without the pattern, and every comparison would fail.
        ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(250, 200) == pattern_.ColorAtScreen(250, 200); }));
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
        // The frozen picture holds the pattern now; the topmost pattern window must not take the pointer.
        ShowWindow(pattern_.handle(), SW_HIDE);
        PumpMessages(300);
    }
    void PointAt(POINT p) {
        // The move goes through the X server, so the position is awaited before the next key: a
        // press taken earlier would anchor the selection at the old place.
        ASSERT_TRUE(XMoveTo(p.x, p.y));
        ASSERT_TRUE(WaitForPointerAt(p));
    }
    // A failed expectation must not leave a key or the button held for the next test.
    void TearDown() override {
        KeyUp(VK_SHIFT);
        KeyUp(VK_RETURN);
        XDo("mouseup 1 sleep 0.05");
    }

    // Members are destroyed in reverse order, so the tool's process object goes before the pattern
    // window.
    PatternWindow pattern_{200, 150, 640, 420};
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
    std::string jpegPath_;
};

// Used for rectangles and outlines alike. In mode 2 a plain press starts a rectangle and Shift an
// outline; in mode 1 it is the other way round. A rectangle case is therefore mode 1 with Shift or
// mode 2 without.
struct KeySnipCase {
    const char* name;
    int selectMode;
    bool withShift;
    WORD pressKey;  // Enter or Space
};

void PrintTo(const KeySnipCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<KeySnipCase>& info) { return info.param.name; }

class KeyRectangleTest : public KeyboardTest, public testing::WithParamInterface<KeySnipCase> {};

TEST_P(KeyRectangleTest, KeysAloneSnipTheRectangleToThePixelWithEverythingAReleaseGives) {
    const KeySnipCase& c = GetParam();
    StartWith(c.selectMode);
    Capture();
    const POINT anchor = {300, 250};
    const std::vector<KeyTaps> taps = {
        {VK_RIGHT, 9, MOD_CONTROL}, {VK_RIGHT, 3}, {VK_DOWN, 5, MOD_CONTROL}, {VK_DOWN, 7}, {VK_LEFT, 1}};
    const POINT corner = Walk(anchor, taps).back();
    // The corner worked out by hand: 300 + 90 + 3 - 1 = 392 and 250 + 50 + 7 = 307. It keeps a
    // mistake in Walk from passing unnoticed, as the expected rectangle is built from its result.
    ASSERT_TRUE(SamePoint(corner, POINT{392, 307}));

    PointAt(anchor);
    if (c.withShift) KeyDown(VK_SHIFT);
    TapKey(c.pressKey);
    TapAll(taps);
    // The pointer at the corner shows that the arrows have all been taken, and the window still
    // visible below that none of them ended the selection.
    ASSERT_TRUE(WaitForPointerAt(corner));
    EXPECT_TRUE(IsWindowVisible(window_));
    TapKey(c.pressKey);
    if (c.withShift) KeyUp(VK_SHIFT);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));

    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(FramedRectangleMismatches(dib, anchor, corner, pattern_), 0);
    // JPEG is lossy, so only the size is compared with the clipboard's bitmap, not the pixels.
    const Pixels jpeg = DecodeImageFile(jpegPath_);
    EXPECT_EQ(jpeg.width, dib.width);
    EXPECT_EQ(jpeg.height, dib.height);
    EXPECT_NE(ClipboardHtml().find("Fenrik0001.jpg"), std::string::npos) << ClipboardHtml();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRectangleTest,
                         testing::Values(KeySnipCase{"Mode1ShiftEnter", 1, true, VK_RETURN},
                                         KeySnipCase{"Mode2Space", 2, false, VK_SPACE}),
                         CaseName);

class KeyOutlineTest : public KeyboardTest, public testing::WithParamInterface<KeySnipCase> {};

TEST_P(KeyOutlineTest, KeysAloneSnipTheOutlineOfTheirStepsOnWhite) {
    const KeySnipCase& c = GetParam();
    StartWith(c.selectMode);
    Capture();
    // A closed polygon that is not convex, of ten-pixel and one-pixel steps.
    const POINT press = {400, 260};
    const std::vector<KeyTaps> taps = {{VK_RIGHT, 6, MOD_CONTROL}, {VK_DOWN, 3},
                                       {VK_DOWN, 4, MOD_CONTROL},  {VK_LEFT, 3, MOD_CONTROL},
                                       {VK_DOWN, 3, MOD_CONTROL},  {VK_LEFT, 3, MOD_CONTROL},
                                       {VK_UP, 7, MOD_CONTROL},    {VK_UP, 3}};
    std::vector<POINT> path = {press};
    // The outline runs through every stop of the pointer, so the press point and all 32 steps go
    // into the expected path, not just its corners.
    for (const POINT& p : Walk(press, taps)) path.push_back(p);
    // The steps must cancel out: 60 right against 30 + 30 left, and 3 + 40 + 30 down against 70 +
    // 3 up. The path then closes at the press point without a closing line of its own.
    ASSERT_TRUE(SamePoint(path.back(), press));

    PointAt(press);
    if (c.withShift) KeyDown(VK_SHIFT);
    TapKey(c.pressKey);
    // Shift is let go before the first arrow here, while the rectangle test holds it to the end:
    // the kind of selection is settled by the press.
    if (c.withShift) KeyUp(VK_SHIFT);
    TapAll(taps);
    ASSERT_TRUE(WaitForPointerAt(press));
    TapKey(c.pressKey);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));

    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    OutlineCounts counts;
    EXPECT_EQ(OutlineMismatches(dib, path, pattern_, kFrame, &counts), 0);
    // Zero mismatches would say little if no pixel had counted as stroke or as inside, so both
    // kinds must occur.
    EXPECT_GT(counts.stroke, 0);
    EXPECT_GT(counts.inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOutlineTest,
                         testing::Values(KeySnipCase{"Mode1Enter", 1, false, VK_RETURN},
                                         KeySnipCase{"Mode2ShiftSpace", 2, true, VK_SPACE}),
                         CaseName);

struct NudgeCase {
    const char* name;
    bool endWithEnter;  // otherwise with the button's release
};

void PrintTo(const NudgeCase& c, std::ostream* os) { *os << c.name; }

class NudgedDragTest : public KeyboardTest, public testing::WithParamInterface<NudgeCase> {};

// The arrows move the pointer on from where the mouse left it, with the button still down: (380,
// 300) becomes 380 + 2 = 382 and 300 + 10 - 3 = 307. The drag must end there, whether Enter or the
// button ends it.
TEST_P(NudgedDragTest, ArrowsDuringAMouseDragGiveExactlyTheNudgedRectangle) {
    StartWith(2);  // a plain drag selects a rectangle
    Capture();
    const POINT anchor = {300, 250}, dragged = {380, 300};
    const std::vector<KeyTaps> taps = {{VK_RIGHT, 2}, {VK_DOWN, 1, MOD_CONTROL}, {VK_UP, 3}};
    const POINT corner = Walk(dragged, taps).back();

    ASSERT_TRUE(XPress(anchor.x, anchor.y));
    ASSERT_TRUE(XMoveTo(dragged.x, dragged.y));
    ASSERT_TRUE(WaitForPointerAt(dragged));
    TapAll(taps);
    ASSERT_TRUE(WaitForPointerAt(corner));
    if (GetParam().endWithEnter) {
        TapKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        // The window may hide before the snip is published. Without this wait, the sequence number
        // could be read too early, and the publishing itself would look like an effect of the
        // later release.
        ASSERT_TRUE(WaitUntil([] { return ClipboardText() != "before the snip"; }));
        // The button's release then finds no drag to end.
        const DWORD published = GetClipboardSequenceNumber();
        XRelease();
        // Nothing signals that a release was ignored, so it gets half a second to do harm before
        // the number is compared.
        PumpMessages(500);
        EXPECT_EQ(GetClipboardSequenceNumber(), published);
    } else {
        XRelease();
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    }
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(FramedRectangleMismatches(dib, anchor, corner, pattern_), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, NudgedDragTest,
                         testing::Values(NudgeCase{"EndedByTheRelease", false}, NudgeCase{"EndedByEnter", true}),
                         [](const testing::TestParamInfo<NudgeCase>& info) { return std::string(info.param.name); });

// The mouse moved back a few pixels after the arrows overshot: the snip ends where the mouse is.
struct MouseBackCase {
    const char* name;
    bool pressedWithEnter;  // otherwise with the button, dragged to `dragged`
    // The walk of the arrows starts from `dragged`; when Enter pressed and there was no drag, it
    // equals the anchor.
    POINT anchor, dragged;
    std::vector<KeyTaps> taps;
    // A point the keys have already passed. In the first case they go from 390 to 395 and the
    // mouse returns to 393: the snip must be 144 + 8 = 152 wide, while one ending at the overshoot
    // would be 154 and fail by its size.
    POINT back;
};

void PrintTo(const MouseBackCase& c, std::ostream* os) { *os << c.name; }

class MouseBackTest : public KeyboardTest, public testing::WithParamInterface<MouseBackCase> {};

TEST_P(MouseBackTest, TheMouseMovedBackToAPlaceTheKeysLeftEndsTheSnipThere) {
    const MouseBackCase& c = GetParam();
    StartWith(2);  // a plain press selects a rectangle
    Capture();
    if (c.pressedWithEnter) {
        PointAt(c.anchor);
        TapKey(VK_RETURN);
    } else {
        ASSERT_TRUE(XPress(c.anchor.x, c.anchor.y));
        PointAt(c.dragged);
    }
    TapAll(c.taps);
    ASSERT_TRUE(WaitForPointerAt(Walk(c.dragged, c.taps).back()));
    PumpMessages(300);  // a hand's time, to see the overshoot
    PointAt(c.back);
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(FramedRectangleMismatches(dib, c.anchor, c.back, pattern_), 0)
        << "a snip of " << dib.width << " x " << dib.height;
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, MouseBackTest,
    testing::Values(MouseBackCase{"DraggedThenArrows", false, {250, 200}, {390, 240}, {{VK_RIGHT, 5}}, {393, 240}},
                    MouseBackCase{"KeysAlone", true, {300, 300}, {300, 300}, {{VK_RIGHT, 10}, {VK_DOWN, 5}}, {310, 303}}),
    [](const testing::TestParamInfo<MouseBackCase>& info) { return std::string(info.param.name); });

class ArrowKeyTest : public KeyboardTest, public testing::WithParamInterface<PointerCase> {};

// The ends are written out in the cases because Walk knows no edges. From x = 3, five Left stop at
// 0 and one Right gives 1; counted from beyond the edge it would be -1. At the right, 1275 + 10
// stops at 1279, and one Left gives 1278.
TEST_P(ArrowKeyTest, ArrowsMoveThePointerAndStopAtTheScreensEdges) {
    const PointerCase& c = GetParam();
    StartWith(1);
    Capture();
    PointAt(c.start);
    TapAll(c.taps);
    POINT now = {};
    // The message is evaluated only on failure, so it reads where the pointer stands after the
    // wait has run out.
    EXPECT_TRUE(WaitForPointerAt(c.end)) << (GetCursorPos(&now), now.x) << ", " << now.y;
    EXPECT_TRUE(IsWindowVisible(window_));
}

// Past an edge and one step back: a step counts from where the pointer stopped, not from beyond.
INSTANTIATE_TEST_SUITE_P(
    Steps, ArrowKeyTest,
    testing::Values(PointerCase{"OnePixelPerArrow", {500, 400}, {{VK_LEFT, 4}, {VK_DOWN, 2}}, {496, 402}},
                    PointerCase{"TenPixelsWithCtrl",
                                {500, 400},
                                {{VK_RIGHT, 3, MOD_CONTROL}, {VK_UP, 2, MOD_CONTROL}, {VK_LEFT, 1}},
                                {529, 380}},
                    PointerCase{"StopsAtTheLeftAndTopEdges",
                                {3, 2},
                                {{VK_LEFT, 5}, {VK_UP, 4}, {VK_RIGHT, 1}, {VK_DOWN, 1}},
                                {1, 1}},
                    PointerCase{"StopsAtTheRightAndBottomEdges",
                                {1275, 795},
                                {{VK_RIGHT, 1, MOD_CONTROL}, {VK_DOWN, 1, MOD_CONTROL}, {VK_LEFT, 1}, {VK_UP, 1}},
                                {1278, 798}}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

struct HeldArrowCase {
    const char* name;
    UINT modifiers;
    int step;  // the pixels of each press and repeat
};

void PrintTo(const HeldArrowCase& c, std::ostream* os) { *os << c.name; }

class HeldArrowTest : public KeyboardTest, public testing::WithParamInterface<HeldArrowCase> {};

TEST_P(HeldArrowTest, EveryRepeatOfAHeldArrowTakesAStep) {
    const HeldArrowCase& c = GetParam();
    StartWith(1);
    Capture();
    const POINT start = {500, 400};
    PointAt(start);
    // How many repeats come depends on the keyboard's repeat rate, so no exact distance is
    // expected. The start leaves 779 pixels to the right edge, room for 77 steps of ten; a step
    // cut short there would spoil the check for whole steps.
    HoldKey(VK_RIGHT, 1000, c.modifiers);
    // The Down after all the repeats: once it has moved the pointer, the repeats have been taken.
    TapKey(VK_DOWN);
    POINT now = {};
    // Only y can be awaited, as x is not known beforehand. The last successful poll leaves the
    // position in `now`, which the distance is taken from.
    ASSERT_TRUE(WaitUntil([&] { return GetCursorPos(&now) && now.y == start.y + 1; }));
    const int moved = now.x - start.x;
    EXPECT_EQ(moved % c.step, 0) << moved;
    // The press alone gives one step, so two or more prove that at least one repeat moved the
    // pointer.
    EXPECT_GE(moved / c.step, 2) << moved;
}

INSTANTIATE_TEST_SUITE_P(Repeats, HeldArrowTest,
                         testing::Values(HeldArrowCase{"OnePixelEach", 0, 1},
                                         HeldArrowCase{"TenPixelsEachWithCtrl", MOD_CONTROL, 10}),
                         [](const testing::TestParamInfo<HeldArrowCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, AHeldEnterActsOnceAndTheNextCaptureTakesItAgain) {
    StartWith(2);  // Enter starts a rectangle
    const POINT anchor = {300, 250};
    const std::vector<KeyTaps> taps = {{VK_RIGHT, 4, MOD_CONTROL}, {VK_DOWN, 3, MOD_CONTROL}};
    const POINT corner = Walk(anchor, taps).back();
    // The second round shows that ignoring repeats ends with the key's release: a fresh Enter must
    // start and end a snip again.
    for (int capture = 1; capture <= 2; ++capture) {
        SCOPED_TRACE(testing::Message() << "capture " << capture);
        Capture();
        PointAt(anchor);
        // Its repeats would release at the press point.
        HoldKey(VK_RETURN, 1000);
        TapAll(taps);
        ASSERT_TRUE(WaitForPointerAt(corner));
        EXPECT_TRUE(IsWindowVisible(window_));
        // Its repeats would press again once the release had hidden the window.
        HoldKey(VK_RETURN, 1000);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        Pixels dib;
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
        EXPECT_EQ(FramedRectangleMismatches(dib, anchor, corner, pattern_), 0);
        // Takes the first snip off the clipboard; otherwise the second round's wait for a DIB
        // would succeed at once with the old picture.
        PutClipboardText("before the snip");
    }
}

struct HeldEndCase {
    const char* name;
    WORD key;
};

void PrintTo(const HeldEndCase& c, std::ostream* os) { *os << c.name; }

class HeldEndTest : public KeyboardTest, public testing::WithParamInterface<HeldEndCase> {};

// The held key that ends the snip is not the dialog's: its repeats would close it as OK would.
TEST_P(HeldEndTest, AHeldKeyEndsTheSnipOnceAndNoRepeatReachesTheDialogInFront) {
    StartWith(1);
    const HWND dialog = OpenSettingsDialog(fenrik_);
    ASSERT_NE(dialog, nullptr);
    // Read before the capture, to tell afterwards whether a held Space or Enter has changed the
    // field.
    const std::wstring width = WindowText(GetDlgItem(dialog, IDC_PEN_WIDTH));
    Capture();
    const POINT anchor = {300, 250};
    const std::vector<KeyTaps> taps = {{VK_RIGHT, 3, MOD_CONTROL}, {VK_DOWN, 2, MOD_CONTROL}, {VK_LEFT, 1}};
    const POINT corner = Walk(anchor, taps).back();
    PointAt(anchor);
    TapKey(VK_RETURN, MOD_SHIFT);
    TapAll(taps);
    ASSERT_TRUE(WaitForPointerAt(corner));
    HoldKey(GetParam().key, 1000);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(FramedRectangleMismatches(dib, anchor, corner, pattern_), 0);
    // Late repeats get time to reach the dialog before it is checked for having stayed open and
    // unchanged.
    PumpMessages(500);
    EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "the repeats closed the dialog";
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_PEN_WIDTH)), width) << "the repeats typed into the dialog";
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldEndTest,
                         testing::Values(HeldEndCase{"Enter", VK_RETURN}, HeldEndCase{"Space", VK_SPACE}),
                         [](const testing::TestParamInfo<HeldEndCase>& info) { return std::string(info.param.name); });

struct KeyCancelCase {
    const char* name;
    int selectMode;
    bool withShift;
    WORD pressKey;
    // A KeyTaps rather than a bare key, so that a cancel can carry a modifier, as Alt+F4 does.
    KeyTaps cancel;
};

void PrintTo(const KeyCancelCase& c, std::ostream* os) { *os << c.name; }

class KeySelectionCancelTest : public KeyboardTest, public testing::WithParamInterface<KeyCancelCase> {};

TEST_P(KeySelectionCancelTest, KeepsItsCursorAndACancelLeavesTheClipboardUntouched) {
    const KeyCancelCase& c = GetParam();
    StartWith(c.selectMode);
    Capture();
    // The hot spot tells the two cursors apart. Mode 2 shows the rectangle's cursor without Shift
    // and the freehand one with it; mode 1 swaps them.
    const POINT plain = c.selectMode == 2 ? kRectHotSpot : kFreehandHotSpot;
    const POINT shifted = c.selectMode == 2 ? kFreehandHotSpot : kRectHotSpot;
    PointAt(POINT{400, 300});
    // Armed: Shift switches the cursor.
    EXPECT_TRUE(WaitForCursorHotSpot(plain));
    KeyDown(VK_SHIFT);
    EXPECT_TRUE(WaitForCursorHotSpot(shifted));
    KeyUp(VK_SHIFT);
    EXPECT_TRUE(WaitForCursorHotSpot(plain));

    if (c.withShift) KeyDown(VK_SHIFT);
    TapKey(c.pressKey);
    // The cursor in force at the press must stay to the end. The arrows between the checks move
    // the pointer, which gives the tool a reason to set the cursor anew.
    const POINT dragged = c.withShift ? shifted : plain;
    TapKeys({VK_RIGHT, 5, MOD_CONTROL});
    ASSERT_TRUE(WaitForPointerAt(POINT{450, 300}));
    EXPECT_TRUE(WaitForCursorHotSpot(dragged));
    // During the selection Shift no longer matters.
    if (c.withShift) {
        KeyUp(VK_SHIFT);
    } else {
        KeyDown(VK_SHIFT);
    }
    TapKeys({VK_DOWN, 4, MOD_CONTROL});
    ASSERT_TRUE(WaitForPointerAt(POINT{450, 340}));
    EXPECT_TRUE(WaitForCursorHotSpot(dragged));
    // The case without Shift at the press now also lets it go, so both the pressing and the
    // releasing during a selection are covered.
    if (!c.withShift) KeyUp(VK_SHIFT);
    EXPECT_TRUE(WaitForCursorHotSpot(dragged));

    // Taken just before the cancel. The number also changes when the same text is written again,
    // which comparing the text alone would miss.
    const DWORD clipboard = GetClipboardSequenceNumber();
    TapKeys(c.cancel);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    PumpMessages(300);
    EXPECT_EQ(GetClipboardSequenceNumber(), clipboard);
    EXPECT_EQ(ClipboardText(), "before the snip");
    // StartWith deleted the file, so one found here would mean that the cancelled selection was
    // saved.
    EXPECT_FALSE(FileExists(jpegPath_));
    // A cancel, not the end of the tool.
    EXPECT_TRUE(IsWindow(window_));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySelectionCancelTest,
                         testing::Values(KeyCancelCase{"EscapeFreehand", 1, false, VK_RETURN, {VK_ESCAPE, 1}},
                                         KeyCancelCase{"AltF4Rectangle", 1, true, VK_SPACE, {VK_F4, 1, MOD_ALT}}),
                         [](const testing::TestParamInfo<KeyCancelCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
