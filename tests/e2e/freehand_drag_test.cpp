// The real fenrik.exe: a plain drag along a closed outline puts the enclosed area, on white, on the
// clipboard, and as a PNG with nothing around it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/outline_geometry.h"
#include "tests/support/outline_snip.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/registry.h"

namespace {

TEST(FreehandDragTest, PlainDragPutsTheEnclosedPatternOnWhiteOnTheClipboard) {
    DeleteSettingsKey();
    WriteDwordValue("SelectMode", 1);
    WriteDwordValue("IfIncludeURL", 0);
    PatternWindow pattern(300, 200, 300, 200);
    PutClipboardText("before the snip");
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    // The frozen picture holds the pattern now; the topmost pattern window must not take the drag.
    ShowWindow(pattern.handle(), SW_HIDE);
    PumpMessages(100);

    // A diamond from its top corner clockwise and back, in steps of (7, 5), paced so that the tool
    // receives every point.
    const POINT top = {430, 240}, right = {500, 290}, bottom = {430, 340}, left = {360, 290};
    std::vector<POINT> path = {top};
    AddEdge(path, top, right, 10);
    AddEdge(path, right, bottom, 10);
    AddEdge(path, bottom, left, 10);
    AddEdge(path, left, top, 10);
    ASSERT_TRUE(XDragPath(path.data(), static_cast<int>(path.size()), false, 30));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); }));

    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    // The bounds 360..500 x 240..340, grown by 4 / 2 on every side.
    ASSERT_EQ(dib.width, 144);
    ASSERT_EQ(dib.height, 104);
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_EQ(dib.at(0, 0), white);
    EXPECT_EQ(dib.at(143, 0), white);
    EXPECT_EQ(dib.at(0, 103), white);
    EXPECT_EQ(dib.at(143, 103), white);

    OutlineCounts counts;
    EXPECT_EQ(OutlineMismatches(dib, path, pattern, 4, &counts), 0);
    EXPECT_GT(counts.inside, 0);
    EXPECT_GT(counts.stroke, 0);

    // Nobody has asked for the PNG yet: the tool puts it on the clipboard before it ends. It is the
    // DIB's picture with nothing but the outline and what it encloses opaque.
    ASSERT_TRUE(fenrik.Exit());
    DecodedPng png;
    ASSERT_TRUE(DecodePngIndependently(ClipboardBytes(RegisterClipboardFormatA("PNG")), png));
    EXPECT_EQ(CountMismatches(png.rgb, dib, 0), 0);
    EXPECT_EQ(OutlineAlphaMismatches(png.alpha, png.rgb.width, png.rgb.height, path, 4, &counts), 0);
    EXPECT_GT(counts.inside, 0);
    EXPECT_GT(counts.stroke, 0);
    EXPECT_GT(counts.outside, 0);
    const std::vector<uint8_t> corners = {png.alpha.front(), png.alpha[143], png.alpha[143 * 104],
                                          png.alpha.back()};
    EXPECT_EQ(corners, std::vector<uint8_t>(4, 0));
}

}  // namespace
