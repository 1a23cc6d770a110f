// Clipboard publishing, read back from the real clipboard as another program would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "capture/gdiplus_helpers.h"
#include "output/clipboard.h"
#include "output/image_files.h"
#include "settings/settings_store.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/images.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/settings_guard.h"

namespace {

// The CF_DIB block made from the rows of a lock of the whole bitmap in `format`, and the lock's row length.
std::vector<uint8_t> BlockFromLock(Gdiplus::Bitmap* bitmap, Gdiplus::PixelFormat format, size_t* stride = nullptr) {
    const Gdiplus::Rect area(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
    Gdiplus::BitmapData rows;
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, format, &rows) != Gdiplus::Ok) return {};
    if (stride) *stride = static_cast<size_t>(std::abs(rows.Stride));
    std::vector<uint8_t> block(DibBlockSize(rows), 0);
    WriteDibBlock(block.data(), rows);
    bitmap->UnlockBits(&rows);
    return block;
}

TEST(DibLayoutTest, RowsAsLongAsTheLocksAndThirtyTwoBitRowsGiveTheBlockOfTwentyFourBitRows) {
    const struct {
        int width;
        size_t rowLength, blockSize;  // three rows after the 40-byte header
    } cases[] = {{1, 4, 52}, {4, 12, 76}, {5, 16, 88}, {100, 300, 940}, {101, 304, 952}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Gdiplus::Bitmap* bitmap = MakeBitmap(c.width, 3, PatternColor);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(DibRowLength(c.width), c.rowLength);
        size_t lockedRowLength = 0;
        const std::vector<uint8_t> packed = BlockFromLock(bitmap, PixelFormat24bppRGB, &lockedRowLength);
        EXPECT_EQ(lockedRowLength, c.rowLength);
        EXPECT_EQ(packed.size(), c.blockSize);
        EXPECT_EQ(BlockFromLock(bitmap, PixelFormat32bppRGB), packed);
        delete bitmap;
    }
}

TEST(DibLayoutTest, BlockHasTheHeaderThenBottomUpRowsOfBlueGreenRed) {
    Gdiplus::Bitmap* bitmap = MakeBitmap(5, 3, PatternColor);
    const std::vector<uint8_t> block = BlockFromLock(bitmap, PixelFormat24bppRGB);
    delete bitmap;
    ASSERT_EQ(block.size(), 88u);

    const uint8_t header[40] = {40, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 24, 0};
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 40), std::vector<uint8_t>(header, header + 40));
    // The first row after the header is the bottom one, and each pixel starts with its blue.
    EXPECT_EQ(block[40], GetBValue(PatternColor(0, 2)));
    EXPECT_EQ(block[41], GetGValue(PatternColor(0, 2)));
    EXPECT_EQ(block[42], GetRValue(PatternColor(0, 2)));
    int mismatches = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* pixel = &block[40 + (2 - y) * 16 + 3 * x];
            const COLORREF c = PatternColor(x, y);
            if (pixel[0] != GetBValue(c) || pixel[1] != GetGValue(c) || pixel[2] != GetRValue(c)) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        Settings.IfIncludeURL = 0;
        Settings.JpegQuality = 90;
        tempJpegCounter = 0;
        selection_.color = PatternColor;
        PutClipboardText("before the snip");
    }
    void TearDown() override { DestroyWindow(window_); }

    void ExpectNothingChanged() {
        EXPECT_EQ(ClipboardText(), "before the snip");
        EXPECT_TRUE(temp_.FileNames().empty());
        EXPECT_EQ(tempJpegCounter, 0);
    }

    SettingsGuard settings_;
    TestTempDirectory temp_;
    FixedSelection selection_;
    HWND window_ = nullptr;
};

TEST_F(ClipboardTest, CopyPublishesBitmapThenDibOfExactlyTheSnippet) {
    struct SizeCase {
        int width, height;
        float dpi;  // a resolution other than the screen's must not scale the bitmap
        size_t blockSize;
    };
    const SizeCase sizes[] = {{5, 3, 96, 88}, {37, 23, 72, 40 + 112 * 23}};
    for (const SizeCase& size : sizes) {
        SCOPED_TRACE(size.width);
        selection_.width = size.width;
        selection_.height = size.height;
        selection_.dpi = size.dpi;
        selection_.CopyToClipboard(window_);

        const std::vector<UINT> formats = ClipboardFormats();
        ASSERT_GE(formats.size(), 2u);
        EXPECT_EQ(formats[0], static_cast<UINT>(CF_BITMAP));
        EXPECT_EQ(formats[1], static_cast<UINT>(CF_DIB));
        for (size_t i = 2; i < formats.size(); ++i) EXPECT_EQ(formats[i], static_cast<UINT>(CF_DIBV5)) << i;

        Pixels dib;
        size_t blockSize = 0;
        ASSERT_TRUE(ReadClipboardDib(dib, &blockSize));
        EXPECT_EQ(blockSize, size.blockSize);
        EXPECT_EQ(CountMismatches(dib, size.width, size.height, PatternColor), 0);

        Pixels bitmap;
        ASSERT_TRUE(ReadClipboardBitmap(bitmap));
        EXPECT_EQ(CountMismatches(bitmap, size.width, size.height, PatternColor), 0);
    }
    EXPECT_EQ(temp_.FileNames(), (std::vector<std::string>{"Fenrik0001.jpg", "Fenrik0002.jpg"}));
    EXPECT_EQ(tempJpegCounter, 2);
}

TEST_F(ClipboardTest, SnippetWithoutPixelsLeavesClipboardFilesAndCounterAlone) {
    for (FixedSelection::Kind kind : {FixedSelection::NoImage, FixedSelection::FailedImage}) {
        SCOPED_TRACE(kind);
        selection_.kind = kind;
        selection_.extractCount = 0;
        selection_.CopyToClipboard(window_);
        EXPECT_EQ(selection_.extractCount, 1);
        ExpectNothingChanged();
    }
}

TEST_F(ClipboardTest, ClipboardHeldByAnotherProgramMakesTheCopyDoNothing) {
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Start());
        selection_.CopyToClipboard(window_);
        EXPECT_EQ(selection_.extractCount, 0);
    }
    ExpectNothingChanged();
}

TEST_F(ClipboardTest, SeventeenCopiesRotateThroughSixteenNamesAndAnUnwritableOneIsStillUsed) {
    // A folder in the place of the fifth file makes that JPEG unwritable.
    ASSERT_TRUE(CreateDirectoryA((temp_.path() + "Fenrik0005.jpg").c_str(), nullptr));
    for (int copy = 1; copy <= 17; ++copy) {
        selection_.width = 10 + copy;
        selection_.CopyToClipboard(window_);
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= 16; ++n) {
        char name[32];
        wsprintfA(name, "Fenrik%04d.jpg", n);
        expected.push_back(name);
    }
    EXPECT_EQ(temp_.FileNames(), expected);
    EXPECT_EQ(tempJpegCounter, 1);
    EXPECT_TRUE(GetFileAttributesA((temp_.path() + "Fenrik0005.jpg").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0001.jpg").width, 27) << "overwritten by the 17th copy";
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0004.jpg").width, 14);
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0006.jpg").width, 16);
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0016.jpg").width, 26);
    Pixels dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    EXPECT_EQ(dib.width, 27);
}

TEST_F(ClipboardTest, TooLongTemporaryFolderSkipsOnlyTheFile) {
    const std::string longFolder = "C:\\" + std::string(240, 'x');
    const TemporaryFolderOverride temp(longFolder);
    selection_.CopyToClipboard(window_);
    EXPECT_EQ(tempJpegCounter, 0);
    Pixels dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    EXPECT_EQ(CountMismatches(dib, 5, 3, PatternColor), 0);
}

}  // namespace
