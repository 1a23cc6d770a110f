// The scan rectangles a rectangle move repaints: the same pixels as GDI+'s own region of the difference.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "capture/rect_selection.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The bounds are half open, so a rectangle without width or height adds nothing. The set drops
// duplicates, which leaves the covered area to compare and not the way it is cut into rectangles.
void AddPixels(PixelSet& pixels, const Gdiplus::Rect& r) {
    for (int y = r.Y; y < r.Y + r.Height; ++y)
        for (int x = r.X; x < r.X + r.Width; ++x) pixels.insert({x, y});
}

struct DifferenceCase {
    const char* name;
    Gdiplus::Rect from, cut;
    // Rectangles expected in the scan list. The hole in the middle takes four: a strip above it,
    // one on each side and one below.
    int count;
};

// Rectangles of a drag share the anchor corner; the general cases keep the function honest.
const DifferenceCase kCases[] = {
    {"grows right", {100, 100, 50, 40}, {100, 100, 51, 40}, 0},
    {"shrinks right", {100, 100, 51, 40}, {100, 100, 50, 40}, 1},
    {"grows down and right", {100, 100, 60, 50}, {100, 100, 50, 40}, 2},
    {"crosses the anchor", {40, 30, 60, 70}, {100, 100, 50, 40}, 1},
    {"shrinks up-left of the anchor", {40, 30, 60, 70}, {50, 60, 50, 40}, 2},
    {"unchanged", {10, 10, 20, 20}, {10, 10, 20, 20}, 0},
    {"from nothing", {10, 10, 0, 0}, {10, 10, 20, 20}, 0},
    {"nothing cut", {10, 10, 20, 20}, {10, 10, 0, 5}, 1},
    {"hole in the middle", {0, 0, 30, 30}, {10, 10, 10, 10}, 4},
    {"cut across", {0, 0, 30, 30}, {-5, 10, 40, 10}, 2},
};

TEST(ScanRectsOfDifferenceTest, CoverExactlyThePixelsOfTheRegionDifferenceTopToBottom) {
    for (const DifferenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Room for that worst case of four.
        Gdiplus::Rect scans[4];
        const int count = ScanRectsOfDifference(c.from, c.cut, scans);
        EXPECT_EQ(count, c.count);
        PixelSet ours;
        for (int i = 0; i < count; ++i) {
            AddPixels(ours, scans[i]);
            if (i > 0) {
                // Equal tops are allowed because the pieces left and right of a hole start on the
                // same row.
                EXPECT_GE(scans[i].Y, scans[i - 1].Y) << i;
            }
        }

        Gdiplus::Region region(c.from);
        region.Exclude(c.cut);
        Gdiplus::Matrix identity;
        // GDI+ may divide the same area differently, so its scans are turned into pixels too. The
        // identity matrix keeps them in the coordinates of the case.
        Gdiplus::Rect regionScans[16];
        INT regionCount = 16;
        ASSERT_EQ(region.GetRegionScans(&identity, regionScans, &regionCount), Gdiplus::Ok);
        PixelSet theirs;
        for (INT i = 0; i < regionCount; ++i) AddPixels(theirs, regionScans[i]);
        EXPECT_EQ(ours, theirs);
    }
}

}  // namespace
