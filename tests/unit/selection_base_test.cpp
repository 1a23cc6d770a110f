// What both selection shapes share: the start finds the window under the press point through the
// capture window that covers it, whatever its shape; a snippet without pixels has no native image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture/freehand_selection.h"
#include "capture/rect_selection.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"
#include "tests/support/images.h"
#include "tests/support/pattern_snapshot.h"
#include "tests/support/pattern_window.h"
#include "tests/support/settings_guard.h"

namespace {

struct StartCase {
    const char* name;
    SIZE captureWindow;  // at the screen's origin
    RECT target;         // the window under it
    POINT press;
};

// A capture window higher than wide must step aside for the press wherever it lies, and one wider
// than high too.
const StartCase kCases[] = {
    {"Portrait", {300, 700}, {40, 500, 240, 600}, {100, 550}},
    {"PortraitBottomRightPixel", {300, 700}, {250, 650, 300, 700}, {299, 699}},
    {"Landscape", {700, 300}, {500, 40, 600, 240}, {550, 100}},
    {"LandscapeBottomRightPixel", {700, 300}, {650, 250, 700, 300}, {699, 299}},
};

// A plain window for the capture window: a static control would let WindowFromPoint see through it.
HWND CreateCaptureStandIn(SIZE size) {
    RegisterPlainWindowClass("FenrikTest.CaptureStandIn", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return CreateWindowExA(WS_EX_TOOLWINDOW, "FenrikTest.CaptureStandIn", "", WS_POPUP, 0, 0, size.cx, size.cy, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(SelectionStartTest, FindsTheWindowUnderThePressAndPutsTheCaptureWindowBack) {
    for (const StartCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PatternWindow target(c.target.left, c.target.top, c.target.right - c.target.left,
                             c.target.bottom - c.target.top);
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

struct NoImageCase {
    const char* name;
    bool rectangle;
    int penWidth;
    bool snapshotImage;         // whether the grab made the frozen picture's image
    std::vector<POINT> points;  // press, moves, and the release at the last one
};

// The output code leaves the clipboard and the files alone for such a snippet. A rectangle always
// holds its press and release pixel, so only the freehand shape has none without a pen.
const NoImageCase kNoImageCases[] = {
    {"RectangleWithoutTheSnapshotImage", true, 4, false, {{10, 10}, {15, 15}, {20, 20}}},
    {"FreehandWithoutTheSnapshotImage", false, 4, false, {{40, 30}, {100, 30}, {100, 90}}},
    {"FreehandClickWithoutAPen", false, 0, true, {{20, 20}}},
};

TEST(SelectionSnippetTest, WithoutPixelsTheSnippetHasNoNativeImage) {
    const SettingsGuard settings;
    HWND hidden = CreateWindowA("static", "", WS_POPUP, 0, 0, 160, 120, nullptr, nullptr, nullptr, nullptr);
    for (const NoImageCase& c : kNoImageCases) {
        SCOPED_TRACE(c.name);
        Settings.PenWidth = c.penWidth;
        ScreenSnapshot snapshot;
        ASSERT_TRUE(c.snapshotImage ? MakePatternSnapshot(snapshot, 160, 120) : snapshot.Allocate(nullptr, 160, 120));
        std::unique_ptr<SelectionBase> selection;
        if (c.rectangle) {
            selection.reset(new RectSelection);
        } else {
            selection.reset(new FreehandSelection);
        }
        selection->snapshot = &snapshot;
        selection->Begin(hidden, c.points.front().x, c.points.front().y);
        for (size_t i = 1; i < c.points.size(); ++i) selection->Move(hidden, c.points[i].x, c.points[i].y);
        selection->End(hidden, c.points.back().x, c.points.back().y);
        Gdiplus::Bitmap* image = selection->ExtractImage();
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image->GetWidth(), 0u);
        EXPECT_EQ(image->GetHeight(), 0u);
        delete image;
        selection->Reset();
    }
    DestroyWindow(hidden);
}

}  // namespace
