// The freehand outline: live drawing on a window, its bounds, and the snippet cut out on white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/freehand_selection.h"
#include "capture/screen_snapshot.h"
#include "settings/settings_store.h"
#include "tests/support/fenced_blocks.h"
#include "tests/support/import_hook.h"
#include "tests/support/pixels.h"
#include "tests/support/outline_geometry.h"
#include "tests/support/pattern_snapshot.h"
#include "tests/support/pattern_window.h"
#include "tests/support/settings_guard.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 120;

// A top-down 32-bit DIB section; its pixels are 0x00RRGGBB.
HBITMAP MakeDib(int width, int height, uint32_t** bits) {
    BITMAPINFO info = TopDownDibInfo(width, height);
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<uint32_t*>(memory);
    return bitmap;
}

std::vector<COLORREF> ColorsOf(const uint32_t* bits, int width, int height) {
    std::vector<COLORREF> colors(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF);
    return colors;
}

COLORREF PixelOf(Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color color;
    image.GetPixel(x, y, &color);
    return RGB(color.GetR(), color.GetG(), color.GetB());
}

std::string Describe(int x, int y, COLORREF actual, COLORREF expected) {
    char text[96];
    wsprintfA(text, "(%d, %d) is %06X, expected %06X", x, y, static_cast<unsigned>(actual),
              static_cast<unsigned>(expected));
    return text;
}

struct PixelTally {
    int stroke = 0, inside = 0, outside = 0, wrong = 0;
    std::string firstWrong;
};

// Compares every pixel of a snippet whose top-left pixel lies at screen (originX, originY) with the
// prediction from the outline: pen colour on the stroke, the pattern inside the outline (white where
// that is beyond the screen), white outside.
PixelTally CheckSnippet(Gdiplus::Bitmap& image, const std::vector<POINT>& pressAndMoves, int originX, int originY,
                        int strokeWidth, COLORREF penColor) {
    const std::vector<POINT> figure = OutlineFigure(pressAndMoves, -originX, -originY);
    PixelTally tally;
    for (int y = 0; y < static_cast<int>(image.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(image.GetWidth()); ++x) {
            const int sx = x + originX, sy = y + originY;
            const bool onScreen = sx >= 0 && sy >= 0 && sx < kScreenWidth && sy < kScreenHeight;
            COLORREF expected;
            switch (PredictOutlinePixel(figure, strokeWidth, x, y)) {
            case OutlinePixel::Stroke:
                expected = penColor;
                ++tally.stroke;
                break;
            case OutlinePixel::Inside:
                expected = onScreen ? PatternColor(sx, sy) : kWhite;
                ++tally.inside;
                break;
            case OutlinePixel::Outside:
                expected = kWhite;
                ++tally.outside;
                break;
            default: continue;
            }
            const COLORREF actual = PixelOf(image, x, y);
            if (actual != expected && tally.wrong++ == 0) tally.firstWrong = Describe(x, y, actual, expected);
        }
    return tally;
}

// Checks a drawing of the open figure on a background: the pen on the stroke, the background
// elsewhere, and nothing in between anywhere (no smoothing).
void ExpectAliasedStroke(const std::vector<COLORREF>& pixels, int width, const std::vector<POINT>& figure,
                         int strokeWidth, COLORREF penColor, COLORREF (*background)(int, int)) {
    int stroke = 0, wrong = 0, blended = 0;
    std::string firstWrong;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        const COLORREF actual = pixels[i];
        const COLORREF ground = background(x, y);
        if (actual != penColor && actual != ground) ++blended;
        const OutlinePixel kind = PredictOutlinePixel(figure, strokeWidth, x, y);
        if (kind == OutlinePixel::Uncertain) continue;
        const COLORREF expected = kind == OutlinePixel::Stroke ? penColor : ground;
        if (kind == OutlinePixel::Stroke) ++stroke;
        if (actual != expected && wrong++ == 0) firstWrong = Describe(x, y, actual, expected);
    }
    EXPECT_GT(stroke, 0);
    EXPECT_EQ(wrong, 0) << firstWrong;
    EXPECT_EQ(blended, 0) << "pixels that are neither the pen's colour nor the background";
}

COLORREF WhiteAt(int, int) { return kWhite; }

// How many pixels of the area (left, top)-(right, bottom) differ from the pattern.
int CountChanged(const std::vector<COLORREF>& pixels, int width, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) changed += pixels[y * width + x] != PatternColor(x, y);
    return changed;
}

class FreehandSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        Settings.PenWidth = 4;
        Settings.PenColor = kRed;
        ASSERT_TRUE(MakePatternSnapshot(snapshot_, kScreenWidth, kScreenHeight));
        selection_->snapshot = &snapshot_;
        // Hidden: the moves of an extraction test draw where nobody looks.
        hiddenWindow_ = CreateWindowA("static", "", WS_POPUP, 0, 0, kScreenWidth, kScreenHeight, nullptr, nullptr,
                                      nullptr, nullptr);
    }
    void TearDown() override {
        selection_->Reset();
        delete selection_;
        DestroyWindow(hiddenWindow_);
    }

    // A press at the first point, a move to each further point and the release at the last one.
    void Drag(HWND window, const std::vector<POINT>& points) {
        selection_->Begin(window, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) selection_->Move(window, points[i].x, points[i].y);
        selection_->End(window, points.back().x, points.back().y);
    }

    Gdiplus::Rect PathBounds() {
        Gdiplus::Rect bounds;
        selection_->path->GetBounds(&bounds);
        return bounds;
    }

    SettingsGuard settings_;
    ScreenSnapshot snapshot_;
    FreehandSelection* selection_ = new FreehandSelection;
    HWND hiddenWindow_ = nullptr;
};

Gdiplus::GpStatus WINAPI FailToTransform(Gdiplus::GpPath*, Gdiplus::GpMatrix*) { return Gdiplus::GenericError; }
Gdiplus::GpStatus WINAPI FailToCountScans(Gdiplus::GpRegion*, UINT* count, Gdiplus::GpMatrix*) {
    *count = 0x7FFFFFFF;  // what a failed call may leave
    return Gdiplus::GenericError;
}

TEST_F(FreehandSelectionTest, AFailedGdiplusStepFeedsNoGarbageIntoTheSnippet) {
    const std::vector<POINT> square = {{40, 30}, {100, 30}, {100, 90}, {40, 90}, {40, 30}};
    Drag(hiddenWindow_, square);
    const Gdiplus::Rect before = PathBounds();
    const struct {
        const char* function;
        void* replacement;
        bool image;  // whether a snippet still comes out
    } cases[] = {
        {"GdipTransformPath", reinterpret_cast<void*>(FailToTransform), false},
        {"GdipGetRegionScansCount", reinterpret_cast<void*>(FailToCountScans), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        {
            ImportHook hook("gdiplus.dll", c.function, c.replacement);
            ASSERT_TRUE(hook.installed());
            Gdiplus::Bitmap* image = selection_->ExtractImage();
            EXPECT_EQ(image != nullptr, c.image);
            if (image) {
                EXPECT_EQ(image->GetWidth(), 64u);
            }
            delete image;
        }
        EXPECT_TRUE(PathBounds().Equals(before)) << "the outline itself is untouched";
        Gdiplus::Bitmap* image = selection_->ExtractImage();
        ASSERT_NE(image, nullptr);
        const PixelTally tally = CheckSnippet(*image, square, 38, 28, 4, kRed);
        EXPECT_EQ(tally.wrong, 0) << "the next extraction is whole";
        delete image;
    }
}

TEST_F(FreehandSelectionTest, ThereIsASnippetOnlyFromThePressUntilTheRelease) {
    EXPECT_EQ(selection_->ExtractImage(), nullptr) << "before the press";
    // The release point joins the outline as a last move would.
    const std::vector<POINT> square = {{40, 30}, {100, 30}, {100, 90}, {40, 90}, {40, 30}};
    selection_->Begin(hiddenWindow_, square[0].x, square[0].y);
    for (size_t i = 1; i < square.size(); ++i) selection_->Move(hiddenWindow_, square[i].x, square[i].y);
    selection_->End(hiddenWindow_, 150, 110);
    std::vector<POINT> outline = square;
    outline.push_back(POINT{150, 110});
    Gdiplus::Bitmap* image = selection_->ExtractImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 114u);
    ASSERT_EQ(image->GetHeight(), 84u);
    const PixelTally tally = CheckSnippet(*image, outline, 38, 28, 4, kRed);
    EXPECT_EQ(tally.wrong, 0) << tally.firstWrong;
    EXPECT_GT(tally.inside, 0);
    delete image;
    selection_->Release();
    EXPECT_EQ(selection_->ExtractImage(), nullptr) << "after the release of its drawing resources";
}

struct OutlineCase {
    const char* name;
    int penWidth;
    std::vector<POINT> points;  // the press point, then the moves; the release is at the last one
    int width, height;          // of the snippet: the bounds grown by PenWidth / 2 on every side
    bool cutsOut;               // whether any pixel of the snapshot shows
    // For an axis-aligned outline without a pen, whose straight edges leave no pixel in doubt:
    // whether the snapshot's columns and rows must start and end exactly at its edges.
    bool edgesToThePixel = false;
};

// How far inside the bounds' edges (snippet coordinates) the snippet's pixels of the snapshot start
// and end: the first such column from the left edge, the last one from the right edge, and so the rows.
struct EdgeInsets {
    int left, right, top, bottom;
};

EdgeInsets SnapshotInsets(Gdiplus::Bitmap& image, int originX, int originY, const RECT& edges) {
    int firstX = edges.right, lastX = edges.left - 1, firstY = edges.bottom, lastY = edges.top - 1;
    for (int y = 0; y < static_cast<int>(image.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(image.GetWidth()); ++x) {
            const COLORREF pattern = PatternColor(x + originX, y + originY);
            if (pattern == kWhite || PixelOf(image, x, y) != pattern) continue;
            firstX = std::min(firstX, x);
            lastX = std::max(lastX, x);
            firstY = std::min(firstY, y);
            lastY = std::max(lastY, y);
        }
    return EdgeInsets{firstX - edges.left, edges.right - 1 - lastX, firstY - edges.top, edges.bottom - 1 - lastY};
}

TEST_F(FreehandSelectionTest, CutsOutTheAreaTheOutlineEncloses) {
    const std::vector<POINT> square = {{40, 30}, {100, 30}, {100, 90}, {40, 90}, {40, 30}};
    std::vector<POINT> squareTwice = square;
    squareTwice.insert(squareTwice.end(), square.begin() + 1, square.end());
    const std::vector<POINT> otherSquare = {{33, 21}, {90, 21}, {90, 78}, {33, 78}, {33, 21}};
    const OutlineCase cases[] = {
        {"square", 4, square, 64, 64, true},
        {"square without a pen", 0, square, 60, 60, true},
        {"square without a pen, to the pixel", 0, otherSquare, 57, 57, true, true},
        {"square with an odd pen", 5, square, 64, 64, true},
        {"figure-eight", 4, {{80, 60}, {120, 20}, {120, 100}, {40, 20}, {40, 100}, {80, 60}}, 84, 84, true},
        {"sharp turn with a wide pen", 12, {{120, 30}, {40, 60}, {120, 90}}, 93, 72, true},
        {"loop drawn twice", 4, squareTwice, 64, 64, false},
        {"touching the top-left corner", 4, {{0, 0}, {70, 0}, {0, 50}, {0, 0}}, 74, 54, true},
        {"touching the bottom-right corner", 4, {{159, 119}, {90, 119}, {159, 60}, {159, 119}}, 74, 63, true},
        {"click without a move", 4, {{20, 20}}, 5, 4, false},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.PenWidth = c.penWidth;
        Drag(hiddenWindow_, c.points);
        Gdiplus::Bitmap* image = selection_->ExtractImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), static_cast<UINT>(c.width));
        ASSERT_EQ(image->GetHeight(), static_cast<UINT>(c.height));
        LONG left = c.points[0].x, top = c.points[0].y, right = left, bottom = top;
        for (const POINT& point : c.points) {
            left = std::min(left, point.x);
            top = std::min(top, point.y);
            right = std::max(right, point.x);
            bottom = std::max(bottom, point.y);
        }
        const int margin = c.penWidth / 2;
        const int originX = left - margin, originY = top - margin;
        const PixelTally tally = CheckSnippet(*image, c.points, originX, originY, c.penWidth, kRed);
        EXPECT_EQ(tally.wrong, 0) << tally.firstWrong;
        EXPECT_EQ(tally.stroke > 0, c.penWidth > 0);
        EXPECT_EQ(tally.inside > 0, c.cutsOut);
        if (c.edgesToThePixel) {
            // An edge between two pixels puts the first one inside it at distance 0, on every side.
            const RECT edges = {left - originX, top - originY, right - originX, bottom - originY};
            const EdgeInsets insets = SnapshotInsets(*image, originX, originY, edges);
            EXPECT_EQ(insets.left, 0);
            EXPECT_EQ(insets.right, insets.left);
            EXPECT_EQ(insets.top, 0);
            EXPECT_EQ(insets.bottom, insets.top);
        }
        if (!c.cutsOut) {
            // Nothing but white and the red pen, smoothed or not: no pixel of the snapshot.
            int foreign = 0;
            for (UINT y = 0; y < image->GetHeight(); ++y)
                for (UINT x = 0; x < image->GetWidth(); ++x) {
                    const COLORREF p = PixelOf(*image, x, y);
                    if (GetRValue(p) != 255 || std::abs(GetGValue(p) - GetBValue(p)) > 1) ++foreign;
                }
            EXPECT_EQ(foreign, 0);
        }
        delete image;
    }
}

TEST_F(FreehandSelectionTest, LaterSettingsChangeNeitherTheMarginNorThePen) {
    const std::vector<POINT> square = {{40, 30}, {100, 30}, {100, 90}, {40, 90}, {40, 30}};
    const struct {
        int penWidth;
        COLORREF penColor;
    } laterSettings[] = {{4, kRed}, {10, kBlue}, {0, kBlue}, {100, kBlue}};
    for (int dragWidth : {4, 0}) {
        SCOPED_TRACE(testing::Message() << "dragged with a pen of " << dragWidth);
        Settings.PenWidth = dragWidth;
        Settings.PenColor = kRed;
        Drag(hiddenWindow_, square);
        const Gdiplus::Rect before = PathBounds();
        const int size = 60 + dragWidth, margin = dragWidth / 2;
        for (const auto& later : laterSettings) {
            SCOPED_TRACE(testing::Message() << "then set to " << later.penWidth);
            Settings.PenWidth = later.penWidth;
            Settings.PenColor = later.penColor;
            Gdiplus::Bitmap* image = selection_->ExtractImage();
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->GetWidth(), static_cast<UINT>(size));
            ASSERT_EQ(image->GetHeight(), static_cast<UINT>(size));
            const PixelTally tally = CheckSnippet(*image, square, 40 - margin, 30 - margin, dragWidth, kRed);
            EXPECT_EQ(tally.wrong, 0) << tally.firstWrong;
            EXPECT_EQ(tally.stroke > 0, dragWidth > 0);
            int blue = 0;
            for (UINT y = 0; y < image->GetHeight(); ++y)
                for (UINT x = 0; x < image->GetWidth(); ++x) blue += PixelOf(*image, x, y) == kBlue;
            EXPECT_EQ(blue, 0);
            delete image;
            // Each extraction moves the path into the snippet and back.
            const Gdiplus::Rect after = PathBounds();
            EXPECT_TRUE(after.Equals(before));
        }
    }
}

TEST_F(FreehandSelectionTest, TheOutlineFollowsALongDragToItsRelease) {
    PatternWindow window(300, 200, 200, 150);
    Settings.PenWidth = 3;
    selection_->Begin(window.handle(), 10, 10);
    // Zig-zag between x 10 and 50 over the rows 10 to 49, far beyond any bound a fixed array would set.
    constexpr int kZigZag = 12000;
    for (int i = 1; i <= kZigZag; ++i) selection_->Move(window.handle(), 10 + 40 * (i % 2), 10 + i % 40);
    ASSERT_EQ(selection_->pointCount, kZigZag + 1);
    const INT pathPoints = selection_->path->GetPointCount();
    EXPECT_EQ(CountChanged(ReadWindowPixels(window.handle(), 200, 150), 200, 100, 60, 200, 150), 0);
    // The last stretch reaches far away: it joins the outline and is drawn.
    for (int i = 0; i < 20; ++i) selection_->Move(window.handle(), 120 + 3 * i, 80 + 2 * i);
    EXPECT_EQ(selection_->pointCount, kZigZag + 21);
    EXPECT_GT(selection_->path->GetPointCount(), pathPoints);
    EXPECT_EQ(selection_->points[kZigZag + 20].x, 177);
    EXPECT_EQ(selection_->points[kZigZag + 20].y, 118);
    std::vector<COLORREF> shown = ReadWindowPixels(window.handle(), 200, 150);
    EXPECT_EQ(shown[80 * 200 + 120], kRed) << "the stretch is drawn on the window";
    EXPECT_NE(shown[124 * 200 + 173], kRed);

    // The release point away from the last move joins the outline, on the window as in the snippet.
    selection_->End(window.handle(), 170, 130);
    EXPECT_EQ(selection_->pointCount, kZigZag + 22);
    EXPECT_EQ(selection_->points[kZigZag + 21].x, 170);
    EXPECT_EQ(selection_->points[kZigZag + 21].y, 130);
    shown = ReadWindowPixels(window.handle(), 200, 150);
    EXPECT_EQ(shown[124 * 200 + 173], kRed) << "the last segment is drawn on the window";
    EXPECT_TRUE(PathBounds().Equals(Gdiplus::Rect(10, 10, 167, 120)));
    // Ended again, by whatever calls it: nothing joins after the release.
    selection_->End(window.handle(), 190, 140);
    EXPECT_EQ(selection_->pointCount, kZigZag + 22);
    EXPECT_TRUE(PathBounds().Equals(Gdiplus::Rect(10, 10, 167, 120)));

    Gdiplus::Bitmap* image = selection_->ExtractImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 169u);
    ASSERT_EQ(image->GetHeight(), 122u);
    // The stretch and the release point in the snippet, which starts a pixel (half the pen) up and
    // left of (10, 10).
    EXPECT_EQ(PixelOf(*image, 120 - 9, 80 - 9), kRed);
    EXPECT_EQ(PixelOf(*image, 170 - 9, 130 - 9), kRed);
    delete image;
}

// The release point joins the outline as a move to it would, unless it is the last point: also when
// it differs from that in only one coordinate.
TEST_F(FreehandSelectionTest, TheReleasePointJoinsTheOutlineUnlessItIsTheLastPoint) {
    const struct {
        const char* name;
        POINT release;
        bool joins;
    } cases[] = {{"only x differs", {70, 50}, true},
                 {"only y differs", {50, 80}, true},
                 {"both differ", {70, 80}, true},
                 {"the last point", {50, 50}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selection_->Begin(hiddenWindow_, 20, 20);
        selection_->Move(hiddenWindow_, 50, 20);
        selection_->Move(hiddenWindow_, 50, 50);
        selection_->End(hiddenWindow_, c.release.x, c.release.y);
        ASSERT_EQ(selection_->pointCount, c.joins ? 4 : 3);
        EXPECT_EQ(selection_->points[3 - !c.joins].x, c.release.x);
        EXPECT_EQ(selection_->points[3 - !c.joins].y, c.release.y);
        // The outline reaches the release point: the snippet holds it.
        EXPECT_TRUE(PathBounds().Equals(Gdiplus::Rect(20, 20, c.release.x - 20, c.release.y - 20)));
    }
}

// The outline's array as it grows from 1024 points to 2048, 4096 and 8192: no point is written
// beyond the end of its block, and every point stays as it was traced.
TEST_F(FreehandSelectionTest, TheGrowingOutlineWritesNoPointBeyondItsBlock) {
    constexpr int kPoints = 5000;
    FencedBlocks fence(1024 * sizeof(POINT));
    ASSERT_TRUE(fence.installed());
    {
        FreehandSelection selection;
        selection.snapshot = &snapshot_;
        selection.Begin(hiddenWindow_, 0, 0);
        for (int i = 1; i < kPoints; ++i) selection.Move(hiddenWindow_, i % 100, i / 100);
        ASSERT_EQ(selection.pointCount, kPoints);
        int moved = 0;
        for (int i = 0; i < kPoints; ++i) moved += selection.points[i].x != i % 100 || selection.points[i].y != i / 100;
        EXPECT_EQ(moved, 0) << "points not as traced";
        selection.Reset();
    }
    EXPECT_EQ(fence.fenced(), 4) << "the array's blocks for 1024, 2048, 4096 and 8192 points";
    EXPECT_EQ(fence.damaged(), 0) << "blocks written beyond their end";
}

// No memory for a larger block from now on; small ones (the failure's own bookkeeping) still come.
ImportHook* mallocHook = nullptr;
void* __cdecl NoLargeBlock(size_t size) {
    return size >= 4096 ? nullptr : mallocHook->original<void*(__cdecl*)(size_t)>()(size);
}

TEST_F(FreehandSelectionTest, WithoutMemoryForMorePointsTheOutlineEndsWhereItIs) {
    // A square traced far enough for the array to grow, then cut short at its third corner.
    std::vector<POINT> traced = {{40, 30}};
    AddEdge(traced, {40, 30}, {100, 30}, 3000);
    AddEdge(traced, {100, 30}, {100, 90}, 3000);
    selection_->Begin(hiddenWindow_, traced[0].x, traced[0].y);
    for (size_t i = 1; i < traced.size(); ++i) selection_->Move(hiddenWindow_, traced[i].x, traced[i].y);
    const int32_t capacity = selection_->pointCapacity;
    int32_t stored = 0;
    {
        ImportHook hook("msvcrt.dll", "malloc", reinterpret_cast<void*>(NoLargeBlock));
        mallocHook = &hook;
        ASSERT_TRUE(hook.installed());
        // Beyond what the array holds: the outline ends at its last stored point.
        for (int32_t i = 0; i <= capacity; ++i) selection_->Move(hiddenWindow_, 100 - i % 60, 90);
        stored = selection_->pointCount;
    }
    EXPECT_EQ(stored, capacity);
    // Memory again: the outline stays ended, and so does the release.
    selection_->Move(hiddenWindow_, 40, 90);
    selection_->End(hiddenWindow_, 40, 30);
    EXPECT_EQ(selection_->pointCount, stored);
    // The snip is what was traced. The moves along the bottom edge between x 100 and 41 add no area.
    const POINT last = selection_->points[stored - 1];
    ASSERT_EQ(last.y, 90);
    const std::vector<POINT> outline = {{40, 30}, {100, 30}, {100, 90}, {41, 90}, last};
    Gdiplus::Bitmap* image = selection_->ExtractImage();
    ASSERT_NE(image, nullptr);
    const PixelTally tally = CheckSnippet(*image, outline, 38, 28, 4, kRed);
    EXPECT_EQ(tally.wrong, 0) << tally.firstWrong;
    EXPECT_GT(tally.inside, 0);
    delete image;
}

TEST_F(FreehandSelectionTest, MoveDrawsOnlyItsSegmentUnsmoothed) {
    PatternWindow window(300, 200, 200, 150);
    Settings.PenWidth = 5;
    Settings.PenColor = kBlue;
    const POINT a = {20, 20}, b = {150, 60}, c = {60, 130};
    selection_->Begin(window.handle(), a.x, a.y);
    EXPECT_EQ(CountChanged(ReadWindowPixels(window.handle(), 200, 150), 200, 0, 0, 200, 150), 0) << "drawn by Begin";

    selection_->Move(window.handle(), b.x, b.y);
    {
        SCOPED_TRACE("first move");
        ExpectAliasedStroke(ReadWindowPixels(window.handle(), 200, 150), 200, {a, b}, 5, kBlue, PatternColor);
    }
    InvalidateRect(window.handle(), nullptr, FALSE);
    UpdateWindow(window.handle());
    selection_->Move(window.handle(), c.x, c.y);
    SCOPED_TRACE("second move, after a repaint of the window");
    ExpectAliasedStroke(ReadWindowPixels(window.handle(), 200, 150), 200, {b, c}, 5, kBlue, PatternColor);
}

TEST_F(FreehandSelectionTest, PaintDrawsTheWholeOutlineUnsmoothed) {
    Settings.PenWidth = 9;
    Settings.PenColor = kBlue;
    // A sharp turn at the second point, where the round join shows.
    const std::vector<POINT> outline = {{20, 20}, {150, 60}, {30, 70}};
    selection_->Begin(hiddenWindow_, outline[0].x, outline[0].y);
    for (size_t i = 1; i < outline.size(); ++i) selection_->Move(hiddenWindow_, outline[i].x, outline[i].y);

    uint32_t* bits = nullptr;
    HBITMAP bitmap = MakeDib(200, 150, &bits);
    std::fill_n(bits, 200 * 150, 0x00FFFFFFu);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    selection_->Paint(dc);
    GdiFlush();
    SelectObject(dc, previous);
    DeleteDC(dc);
    const std::vector<COLORREF> painted = ColorsOf(bits, 200, 150);
    DeleteObject(bitmap);
    ExpectAliasedStroke(painted, 200, OutlineFigure(outline), 9, kBlue, WhiteAt);
}

}  // namespace
