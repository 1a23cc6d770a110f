// The snapshot freezes exactly what the screen shows.
#include <gtest/gtest.h>

#include "capture/screen_snapshot.h"
#include "tests/support/pattern_window.h"

namespace {

// Allocate alone provides the bitmap. The image comes with Grab, so a null image tells that
// nothing has been captured yet.
TEST(ScreenSnapshotTest, ImageIsNullUntilTheFirstGrab) {
    ScreenSnapshot snapshot;
    ASSERT_TRUE(snapshot.Allocate(nullptr, 64, 48));
    EXPECT_NE(snapshot.bitmap, nullptr);
    EXPECT_EQ(snapshot.image, nullptr);
}

TEST(ScreenSnapshotTest, GrabCopiesThePatternShownOnScreen) {
    PatternWindow pattern(200, 150, 120, 90);
    ScreenSnapshot snapshot;
    // With the size of the whole primary screen, image coordinates equal screen coordinates, and
    // the pattern can be looked up at the same x and y.
    ASSERT_TRUE(snapshot.Allocate(nullptr, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    snapshot.Grab();
    ASSERT_NE(snapshot.image, nullptr);
    EXPECT_EQ(snapshot.image->GetWidth(), static_cast<UINT>(snapshot.width));
    EXPECT_EQ(snapshot.image->GetHeight(), static_cast<UINT>(snapshot.height));
    int mismatches = 0;
    // Covers the pattern window's full 120 by 90 pixels. Counting the mismatches gives one failure
    // instead of up to 10800.
    for (int y = 150; y < 240; ++y)
        for (int x = 200; x < 320; ++x) {
            Gdiplus::Color color;
            snapshot.image->GetPixel(x, y, &color);
            const COLORREF expected = pattern.ColorAtScreen(x, y);
            if (RGB(color.GetR(), color.GetG(), color.GetB()) != expected) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

// Release has to null both pointers, because the second call starts from that emptied state.
TEST(ScreenSnapshotTest, ReleaseTwiceIsHarmless) {
    ScreenSnapshot snapshot;
    ASSERT_TRUE(snapshot.Allocate(nullptr, 32, 32));
    snapshot.Grab();
    snapshot.Release();
    EXPECT_EQ(snapshot.bitmap, nullptr);
    EXPECT_EQ(snapshot.image, nullptr);
    snapshot.Release();
}

}  // namespace
