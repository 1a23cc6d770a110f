// The real fenrik.exe on two monitors, the second one left of the primary one, so that the virtual
// screen starts at a negative x (the two-monitors environment of tools/wine-env.sh). There is no
// tray host or hot key there: the test sends the tray icon's left click itself.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/capture_window.h"
#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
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

class TwoMonitorTest : public testing::TestWithParam<SnipCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "run in: wine_env_start BUILD_DIR two-monitors";
        ASSERT_EQ(VirtualScreen().left, -1024);
        DeleteSettingsKey();
        PutClipboardText("before the snip");
    }
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }

    AddressWindowProcess page_;
    FenrikProcess fenrik_;
};

TEST_P(TwoMonitorTest, SnipShowsThePatternAndLinksTheAddressOfTheWindowUnderThePress) {
    const SnipCase& c = GetParam();
    const RECT& page = c.page;
    ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, page.left, page.top, page.right - page.left,
                            page.bottom - page.top, L"http://example.com/left"));
    ASSERT_TRUE(fenrik_.Start());
    PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    PumpMessages(300);

    ASSERT_TRUE(XDrag(c.press.x, c.press.y, c.release.x, c.release.y, 8, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(FramedPatternMismatches(dib, c), 0);
    const std::string html = ClipboardHtml();
    EXPECT_NE(html.find("<a href=\"http://example.com/left\">"), std::string::npos) << html;
}

INSTANTIATE_TEST_SUITE_P(
    Snips, TwoMonitorTest,
    testing::Values(SnipCase{"WhollyOnTheLeftMonitor", {-900, 100, -600, 300}, {-850, 150}, {-751, 249}},
                    SnipCase{"AcrossBothMonitors", {-200, 150, 200, 450}, {-150, 250}, {149, 349}}),
    [](const testing::TestParamInfo<SnipCase>& info) { return std::string(info.param.name); });

}  // namespace
