// A selection's start: the window under the press point is found through the capture window that
// covers it, whatever the capture window's shape.
#include <gtest/gtest.h>

#include "capture/screen_snapshot.h"
#include "tests/support/images.h"
#include "tests/support/pattern_window.h"

namespace {

struct StartCase {
    const char* name;
    SIZE captureWindow;  // at the screen's origin
    RECT target;         // left, top, width, height of the window under it
    POINT press;
};

// A capture window higher than wide must step aside for the press wherever it lies, and one wider
// than high too.
const StartCase kCases[] = {
    {"Portrait", {300, 700}, {40, 500, 200, 100}, {100, 550}},
    {"PortraitBottomRightPixel", {300, 700}, {250, 650, 50, 50}, {299, 699}},
    {"Landscape", {700, 300}, {500, 40, 100, 200}, {550, 100}},
    {"LandscapeBottomRightPixel", {700, 300}, {650, 250, 50, 50}, {699, 299}},
};

// A plain window for the capture window: a static control would let WindowFromPoint see through it.
HWND CreateCaptureStandIn(SIZE size) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "FenrikTest.CaptureStandIn";
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0, 0, size.cx, size.cy, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

TEST(SelectionStartTest, FindsTheWindowUnderThePressAndPutsTheCaptureWindowBack) {
    for (const StartCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PatternWindow target(c.target.left, c.target.top, c.target.right, c.target.bottom);
        // Shown after the target, so it lies above it, as the capture window lies above everything.
        HWND capture = CreateCaptureStandIn(c.captureWindow);
        ASSERT_NE(capture, nullptr);
        ShowWindow(capture, SW_SHOWNOACTIVATE);
        PumpMessages(100);
        ASSERT_EQ(WindowFromPoint(c.press), capture) << "the capture window covers the press point";

        ScreenSnapshot snapshot;
        FixedSelection selection;
        selection.StartAt(capture, &snapshot, c.press.x, c.press.y);
        EXPECT_EQ(selection.targetWindow, target.handle());
        RECT bounds;
        GetWindowRect(capture, &bounds);
        EXPECT_EQ(bounds.left, 0);
        EXPECT_EQ(bounds.top, 0);
        EXPECT_EQ(bounds.right, c.captureWindow.cx);
        EXPECT_EQ(bounds.bottom, c.captureWindow.cy);
        selection.Reset();
        DestroyWindow(capture);
    }
}

}  // namespace
