// The CF_DIB block from 32-bit rows is the block from GDI+'s own 24-bit rows, byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "output/clipboard.h"
#include "tests/support/images.h"
#include "tests/support/pattern_window.h"

namespace {

std::vector<uint8_t> BlockFromLock(Gdiplus::Bitmap* bitmap, Gdiplus::PixelFormat format) {
    const Gdiplus::Rect area(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
    Gdiplus::BitmapData rows;
    // A failed lock gives an empty block. The size check in the test catches that, where two empty
    // blocks would compare equal.
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, format, &rows) != Gdiplus::Ok) return {};
    std::vector<uint8_t> block(DibBlockSize(rows), 0);
    // The pixel rows are only valid while locked, so the block is written before UnlockBits.
    WriteDibBlock(block.data(), rows);
    bitmap->UnlockBits(&rows);
    return block;
}

TEST(DibRowsTest, ThirtyTwoBitRowsGiveTheBlockOfTwentyFourBitRows) {
    // DIB rows are padded to four bytes: at 24 bits, widths 4 and 100 fill 12 and 300 bytes
    // exactly, while 1, 5 and 101 (3, 15 and 303 bytes) need one more.
    for (int width : {1, 4, 5, 100, 101}) {
        SCOPED_TRACE(width);
        Gdiplus::Bitmap* bitmap = MakeBitmap(width, 3, PatternColor);
        ASSERT_NE(bitmap, nullptr);
        const std::vector<uint8_t> packed = BlockFromLock(bitmap, PixelFormat24bppRGB);
        EXPECT_EQ(packed.size(), 40 + DibRowLength(width) * 3);
        EXPECT_EQ(BlockFromLock(bitmap, PixelFormat32bppRGB), packed);
        delete bitmap;
    }
}

}  // namespace
