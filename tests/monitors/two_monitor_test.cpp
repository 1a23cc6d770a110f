// The real fenrik.exe on two monitors, the second one left of the primary one, so that the virtual
// screen starts at a negative x (the two-monitors environment of tools/wine-env.sh). There is no
// tray host or hot key there: the test sends the tray icon's left click itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/loupe_view.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kFrame = 4;  // the default pen width

struct SnipCase {
    const char* name;
    RECT page;  // the window with the address field, in screen coordinates
    POINT press, release;
};

void PrintTo(const SnipCase& c, std::ostream* os) { *os << c.name; }

// The pixels of `snip` that differ from the page's pattern inside the rectangle from `press` to
// `release` (both included) and from the red frame around it; -1 when the size is not that of both.
int FramedPatternMismatches(const Pixels& snip, const SnipCase& c) {
    const int width = c.release.x - c.press.x + 1 + 2 * kFrame, height = c.release.y - c.press.y + 1 + 2 * kFrame;
    if (snip.width != width || snip.height != height) return -1;
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < kFrame || y < kFrame || x >= width - kFrame || y >= height - kFrame;
            const int screenX = c.press.x - kFrame + x, screenY = c.press.y - kFrame + y;
            const COLORREF expected =
                frame ? RGB(255, 0, 0) : PatternColor(screenX - c.page.left, screenY - c.page.top);
            if (snip.at(x, y) != expected) ++mismatches;
        }
    return mismatches;
}

// The two monitors of the environment, checked before each case, with no settings of earlier ones.
template <class Case>
class TwoMonitorDesk : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "run in: wine_env_start BUILD_DIR two-monitors";
        ASSERT_EQ(VirtualScreen().left, -1024);
        DeleteSettingsKey();
    }
};

class TwoMonitorTest : public TwoMonitorDesk<SnipCase> {
protected:
    void SetUp() override {
        TwoMonitorDesk::SetUp();
        if (HasFatalFailure()) return;
        PutClipboardText("before the snip");
    }
    void TearDown() override {
        KeyUp(VK_SHIFT);
        XDo("mouseup 1 sleep 0.05");
    }
    // The page of the case shown and the capture started on it.
    void StartCapture() {
        const RECT& page = GetParam().page;
        ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, page.left, page.top, page.right - page.left,
                                page.bottom - page.top, L"http://example.com/left"));
        ASSERT_TRUE(fenrik_.Start());
        PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
        PumpMessages(300);
    }
    void ExpectTheSnipOfTheCase() {
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
        Pixels dib;
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
        EXPECT_EQ(FramedPatternMismatches(dib, GetParam()), 0);
        const std::string html = ClipboardHtml();
        EXPECT_NE(html.find("<a href=\"http://example.com/left\">"), std::string::npos) << html;
    }

    AddressWindowProcess page_;
    FenrikProcess fenrik_;
};

// The arrow taps from `from` to `to`: the ten-pixel steps with Ctrl, then the single ones.
std::vector<KeyTaps> TapsBetween(POINT from, POINT to) {
    const int dx = to.x - from.x, dy = to.y - from.y;
    const WORD across = dx < 0 ? VK_LEFT : VK_RIGHT, down = dy < 0 ? VK_UP : VK_DOWN;
    return {{across, std::abs(dx) / 10, MOD_CONTROL},
            {across, std::abs(dx) % 10},
            {down, std::abs(dy) / 10, MOD_CONTROL},
            {down, std::abs(dy) % 10}};
}

TEST_P(TwoMonitorTest, SnipShowsThePatternAndLinksTheAddressOfTheWindowUnderThePress) {
    const SnipCase& c = GetParam();
    StartCapture();
    ASSERT_TRUE(XDrag(c.press.x, c.press.y, c.release.x, c.release.y, 8, true));
    ExpectTheSnipOfTheCase();
}

TEST_P(TwoMonitorTest, KeysAloneSnipThePatternAndLinkTheAddressOfTheWindowUnderThePress) {
    const SnipCase& c = GetParam();
    StartCapture();
    ASSERT_TRUE(XMoveTo(c.press.x, c.press.y));
    ASSERT_TRUE(WaitForPointerAt(c.press));
    KeyDown(VK_SHIFT);
    TapKey(VK_RETURN);
    for (const KeyTaps& t : TapsBetween(c.press, c.release)) TapKeys(t);
    ASSERT_TRUE(WaitForPointerAt(c.release));
    TapKey(VK_RETURN);
    KeyUp(VK_SHIFT);
    ExpectTheSnipOfTheCase();
}

INSTANTIATE_TEST_SUITE_P(
    Snips, TwoMonitorTest,
    testing::Values(SnipCase{"WhollyOnTheLeftMonitor", {-900, 100, -600, 300}, {-850, 150}, {-751, 249}},
                    SnipCase{"AcrossBothMonitors", {-200, 150, 200, 450}, {-150, 250}, {149, 349}}),
    [](const testing::TestParamInfo<SnipCase>& info) { return std::string(info.param.name); });

class TwoMonitorArrowKeyTest : public TwoMonitorDesk<PointerCase> {
protected:
    FenrikProcess fenrik_;
};

TEST_P(TwoMonitorArrowKeyTest, ArrowsStopAtTheEdgesOfTheMonitors) {
    const PointerCase& c = GetParam();
    ASSERT_TRUE(fenrik_.Start());
    PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    PumpMessages(300);
    ASSERT_TRUE(XMoveTo(c.start.x, c.start.y));
    ASSERT_TRUE(WaitForPointerAt(c.start));
    for (const KeyTaps& t : c.taps) TapKeys(t);
    POINT now = {};
    EXPECT_TRUE(WaitForPointerAt(c.end)) << (GetCursorPos(&now), now.x) << ", " << now.y;
    EXPECT_TRUE(IsWindowVisible(fenrik_.captureWindow()));
}

// The left monitor is 1024 x 768 at (-1024, 0), the primary one 800 x 600 at (0, 0): below the
// primary one lies no monitor. Past an edge and one step back: a step counts from where the
// pointer stopped.
INSTANTIATE_TEST_SUITE_P(
    Edges, TwoMonitorArrowKeyTest,
    testing::Values(
        PointerCase{"LeftEdgeAtTheNegativeOrigin", {-1021, 300}, {{VK_LEFT, 5}, {VK_RIGHT, 1}}, {-1023, 300}},
        PointerCase{"TopEdgeOfTheLeftMonitor", {-500, 2}, {{VK_UP, 1, MOD_CONTROL}, {VK_DOWN, 1}}, {-500, 1}},
        PointerCase{"BottomEdgeOfTheLeftMonitor", {-500, 760}, {{VK_DOWN, 1, MOD_CONTROL}, {VK_UP, 1}}, {-500, 766}},
        PointerCase{"RightEdgeOfThePrimary", {795, 300}, {{VK_RIGHT, 1, MOD_CONTROL}, {VK_LEFT, 1}}, {798, 300}},
        PointerCase{
            "BottomEdgeOfThePrimaryAboveNoMonitor", {400, 595}, {{VK_DOWN, 2, MOD_CONTROL}, {VK_UP, 1}}, {400, 598}},
        PointerCase{"AcrossFromTheLeftMonitorIntoThePrimary", {-5, 300}, {{VK_RIGHT, 1, MOD_CONTROL}}, {5, 300}},
        PointerCase{
            "BesideTheGapStaysOnTheLeftMonitor", {-3, 700}, {{VK_RIGHT, 1, MOD_CONTROL}, {VK_LEFT, 1}}, {-2, 700}}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

// A whole window or monitor chosen with Tab on two monitors: the snip is that area of the frozen
// picture, at the negative origin too.
struct WayCase {
    const char* name;
    int tabs;
    POINT at;
    RECT area;  // what the snip must show, in screen coordinates
    bool linked;
};

void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

class TwoMonitorWayTest : public TwoMonitorDesk<WayCase> {
protected:
    void SetUp() override {
        TwoMonitorDesk::SetUp();
        if (HasFatalFailure()) return;
        PutClipboardText("before the snip");
    }
    void TearDown() override { XDo("mouseup 1 sleep 0.05"); }

    AddressWindowProcess page_;
    FenrikProcess fenrik_;
};

constexpr RECT kLeftPage = {-900, 100, -600, 300};

TEST_P(TwoMonitorWayTest, SnipsTheWholeAreaAsItWasFrozen) {
    const WayCase& c = GetParam();
    ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, kLeftPage.left, kLeftPage.top,
                            kLeftPage.right - kLeftPage.left, kLeftPage.bottom - kLeftPage.top,
                            L"http://example.com/left"));
    ASSERT_TRUE(fenrik_.Start());
    PumpMessages(200);
    const Pixels frozen = ScreenPixels(c.area);
    // The page's pattern below its address field, where the test knows every pixel.
    const POINT onPage = {kLeftPage.left + 150, kLeftPage.top + 100};
    ASSERT_EQ(frozen.at(onPage.x - c.area.left, onPage.y - c.area.top), PatternColor(150, 100));
    PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    PumpMessages(300);
    // Moved after the tray's click, whose double-click a press at its place would be.
    ASSERT_TRUE(XMoveTo(c.at.x, c.at.y));
    ASSERT_TRUE(WaitForPointerAt(c.at));
    for (int i = 0; i < c.tabs; ++i) TapKey(VK_TAB);
    // The outline at the area's top-left pixel shows the choice made.
    ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(c.area.left, c.area.top) == RGB(255, 0, 0); }));
    ASSERT_TRUE(XClick(c.at.x, c.at.y));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }, 10000));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, Framed(frozen, kFrame, RGB(255, 0, 0)), 0), 0);
    const std::string html = ClipboardHtml();
    EXPECT_EQ(html.find("<a href=\"http://example.com/left\">") != std::string::npos, c.linked) << html;
}

INSTANTIATE_TEST_SUITE_P(Ways, TwoMonitorWayTest,
                         testing::Values(WayCase{"TheWindowOnTheLeftMonitor", 1, {-700, 250}, kLeftPage, true},
                                         WayCase{"TheLeftMonitor", 2, {-300, 500}, {-1024, 0, 0, 768}, false}),
                         [](const testing::TestParamInfo<WayCase>& info) { return std::string(info.param.name); });

struct LoupeEdgeCase {
    const char* name;
    bool drag;           // a rectangle drag from `press`, or the pointer alone before a press
    POINT press;
    POINT pointer;
    bool rightOfPointer;  // where the loupe must sit: right of the pointer, or left of it
    bool belowPointer;
};

void PrintTo(const LoupeEdgeCase& c, std::ostream* os) { *os << c.name; }

class TwoMonitorLoupeTest : public TwoMonitorDesk<LoupeEdgeCase> {
protected:
    void SetUp() override {
        TwoMonitorDesk::SetUp();
        if (HasFatalFailure()) return;
        WriteDwordValue("Magnifier", 1);
        WriteDwordValue("SelectMode", 2);  // a plain drag selects a rectangle
    }
    void TearDown() override { XDo("mouseup 1 sleep 0.05"); }

    FenrikProcess fenrik_;
};

// The loupe flips away from the edges of the left monitor, whose coordinates are negative, and
// stays whole on it: its grid and its readout's band.
TEST_P(TwoMonitorLoupeTest, StaysWholeOnTheLeftMonitorAtItsEdges) {
    const LoupeEdgeCase& c = GetParam();
    // Most of the left monitor, the pattern under the capture window.
    PatternWindow pattern(-1024, 100, 1014, 500);
    SetWindowPos(pattern.handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages(200);
    ASSERT_TRUE(fenrik_.Start());
    PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    PumpMessages(300);
    if (c.drag) {
        ASSERT_TRUE(XPress(c.press.x, c.press.y));
        ASSERT_TRUE(XMoveTo((c.press.x + c.pointer.x) / 2, (c.press.y + c.pointer.y) / 2));
    }
    ASSERT_TRUE(XMoveTo(c.pointer.x, c.pointer.y));
    const RECT leftMonitor = {-1024, 0, 0, 768};
    RECT grid;
    const auto color = [&](int x, int y) { return pattern.ColorAtScreen(x, y); };
    EXPECT_TRUE(WaitUntil([&] { return FindLoupeGridOnScreen(leftMonitor, c.pointer, 8, color, &grid); }, 5000));
    EXPECT_EQ(grid.left > c.pointer.x, c.rightOfPointer);
    EXPECT_EQ(grid.top > c.pointer.y, c.belowPointer);
    const RECT band = ReadoutBandInside(grid);
    EXPECT_GT(band.bottom - band.top, 5) << "the readout's band is there";
    EXPECT_LE(band.bottom, leftMonitor.bottom);
    if (c.drag) {
        ASSERT_TRUE(XRelease());
    }
}

// The left monitor is 1024 x 768 at (-1024, 0). Dragged up and left to its left edge, the loupe
// would sit left of the pointer; before a press at its right edge it would sit right of it, on the
// primary monitor.
INSTANTIATE_TEST_SUITE_P(
    Edges, TwoMonitorLoupeTest,
    testing::Values(LoupeEdgeCase{"DraggedToTheLeftEdge", true, {-850, 450}, {-1015, 300}, true, false},
                    LoupeEdgeCase{"BeforeAPressAtTheRightEdge", false, {}, {-30, 300}, false, true}),
    [](const testing::TestParamInfo<LoupeEdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
