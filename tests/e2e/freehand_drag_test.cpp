// The real fenrik.exe: a plain drag along a closed outline puts the enclosed area, on white, on the
// clipboard, and as a PNG with nothing around it, which programs outside Wine read too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/outline_geometry.h"
#include "tests/support/outline_snip.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/registry.h"
#include "tests/support/x_clipboard.h"

namespace {

class FreehandDragTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        WriteDwordValue("SelectMode", 1);
        WriteDwordValue("IfIncludeURL", 0);
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
    }

    // A diamond from its top corner clockwise and back, in steps of (7, 5), paced so that the tool
    // receives every point; then its DIB, of the bounds 360..500 x 240..340 grown by 4 / 2 on every side.
    void SnipDiamond() {
        // Away from the diamond's first point, where the drag before left it: xdotool's synchronous
        // move waits long for a motion that a pointer already there never makes.
        ASSERT_TRUE(XMoveTo(200, 150));
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
        // The frozen picture holds the pattern now; the topmost pattern window must not take the drag.
        ShowWindow(pattern_.handle(), SW_HIDE);
        PumpMessages(100);
        const POINT top = {430, 240}, right = {500, 290}, bottom = {430, 340}, left = {360, 290};
        path_ = {top};
        AddEdge(path_, top, right, 10);
        AddEdge(path_, right, bottom, 10);
        AddEdge(path_, bottom, left, 10);
        AddEdge(path_, left, top, 10);
        ASSERT_TRUE(XDragPath(path_.data(), static_cast<int>(path_.size()), false, 30));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib_); }));
        ASSERT_EQ(dib_.width, 144);
        ASSERT_EQ(dib_.height, 104);
    }

    // The PNG is the DIB's picture with nothing but the outline and what it encloses opaque.
    void ExpectTheTransparentOutline(const std::string& file) {
        DecodedPng png;
        ASSERT_TRUE(DecodePngIndependently(file, png));
        EXPECT_EQ(CountMismatches(png.rgb, dib_, 0), 0);
        OutlineCounts counts;
        EXPECT_EQ(OutlineAlphaMismatches(png.alpha, png.rgb.width, png.rgb.height, path_, 4, &counts), 0);
        EXPECT_GT(counts.inside, 0);
        EXPECT_GT(counts.stroke, 0);
        EXPECT_GT(counts.outside, 0);
        const std::vector<uint8_t> corners = {png.alpha.front(), png.alpha[143], png.alpha[103 * 144],
                                              png.alpha.back()};
        EXPECT_EQ(corners, std::vector<uint8_t>(4, 0));
    }

    PatternWindow pattern_{300, 200, 300, 200};
    FenrikProcess fenrik_;
    std::vector<POINT> path_;
    Pixels dib_;
};

TEST_F(FreehandDragTest, PlainDragPutsTheEnclosedPatternOnWhiteOnTheClipboard) {
    SnipDiamond();
    if (HasFatalFailure()) return;
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_EQ(dib_.at(0, 0), white);
    EXPECT_EQ(dib_.at(143, 0), white);
    EXPECT_EQ(dib_.at(0, 103), white);
    EXPECT_EQ(dib_.at(143, 103), white);
    OutlineCounts counts;
    EXPECT_EQ(OutlineMismatches(dib_, path_, pattern_, 4, &counts), 0);
    EXPECT_GT(counts.inside, 0);
    EXPECT_GT(counts.stroke, 0);

    // Nobody has asked for the PNG yet: the tool puts it on the clipboard before it ends.
    ASSERT_TRUE(fenrik_.Exit());
    ExpectTheTransparentOutline(ClipboardBytes(RegisterClipboardFormatA("PNG")));
}

// What a browser on the same X desktop pastes: Wine offers the PNG to X programs as "image/png".
TEST_F(FreehandDragTest, AnXProgramPastesThePngAsImagePng) {
    SnipDiamond();
    if (HasFatalFailure()) return;
    std::string targets, png;
    ASSERT_TRUE(ReadXClipboard("TARGETS", &targets));
    EXPECT_NE(targets.find("image/png\n"), std::string::npos) << targets;
    ASSERT_TRUE(ReadXClipboard("image/png", &png));
    ExpectTheTransparentOutline(png);
}

}  // namespace
