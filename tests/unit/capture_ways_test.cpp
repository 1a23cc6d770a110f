// The outline of the monitor way, drawn by the application record in the test process over the
// frozen picture: the pen's colour and width, and the frozen picture back when the way changes.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "capture/selection_base.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

class CaptureWaysTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(app_.CreateWindows(AppInstance));
        PumpMessages(300);  // WM_APP_INIT
    }
    void TearDown() override {
        if (IsWindow(app_.ownerWindow)) DestroyWindow(app_.ownerWindow);
    }
    void Tab() { SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_TAB, 0); }

    SettingsGuard settings_;
    // The top-left corner of the monitor, where the monitor's outline lies over a known picture.
    PatternWindow pattern_{0, 0, 300, 200};
    CaptureWnd app_;
};

TEST_F(CaptureWaysTest, TheMonitorsOutlineHasThePensColourAndWidthAndGoesWithTheWay) {
    Settings.PenColor = 0x0000A0FF;
    const COLORREF pen = RGB(0xFF, 0xA0, 0x00);
    const struct {
        int32_t penWidth;
        int outline;  // pixels
    } cases[] = {{6, 6}, {1, 1}, {0, 1}};
    SetCursorPos(600, 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.penWidth);
        Settings.PenWidth = c.penWidth;
        app_.StartCapture();
        Tab();
        Tab();  // the monitor
        ASSERT_EQ(app_.choice.way, MonitorWay);
        PumpMessages(100);
        int wrong = 0;
        for (int i = 0; i < c.outline; ++i) {
            wrong += ScreenPixel(i, 150) != pen;  // the left edge
            wrong += ScreenPixel(250, i) != pen;  // the top edge
        }
        wrong += ScreenPixel(c.outline, 150) != PatternColor(c.outline, 150);
        wrong += ScreenPixel(250, c.outline) != PatternColor(250, c.outline);
        wrong += ScreenPixel(c.outline + 20, c.outline + 20) != PatternColor(c.outline + 20, c.outline + 20);
        EXPECT_EQ(wrong, 0);

        Tab();  // the drag: the frozen picture again
        EXPECT_EQ(app_.choice.way, DragWay);
        PumpMessages(100);
        EXPECT_EQ(ScreenPixel(0, 150), PatternColor(0, 150));
        EXPECT_EQ(ScreenPixel(250, 0), PatternColor(250, 0));
        app_.CancelCapture();
    }
}

TEST_F(CaptureWaysTest, TabAndRDoNothingDuringADrag) {
    Settings.SelectMode = 2;  // a plain drag selects a rectangle
    app_.StartCapture();
    app_.OnButtonDown(20, 20);
    app_.OnMouseMove(60, 50);
    Tab();
    SendMessageA(app_.captureWindow, WM_KEYDOWN, 'R', 0);
    EXPECT_EQ(app_.state, Selecting);
    EXPECT_EQ(app_.choice.way, DragWay);
    app_.OnButtonUp(60, 50);
    EXPECT_EQ(app_.state, Idle);
    ASSERT_NE(app_.published, nullptr);
    EXPECT_EQ(app_.published->Bounds().Width, 41);
}

}  // namespace
