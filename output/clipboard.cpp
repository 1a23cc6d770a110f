// Clipboard publishing: the temporary JPEG, the HTML fragment and the two bitmap formats of a snip.
#include "output/clipboard.h"

#include <cstring>

#include "capture/gdiplus_helpers.h"
#include "capture/selection_base.h"
#include "output/image_files.h"
#include "settings/settings_store.h"

namespace {

constexpr size_t kDibHeaderSize = sizeof(BITMAPINFOHEADER);

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

size_t DibRowLength(UINT width) { return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3); }

size_t DibBlockSize(const Gdiplus::BitmapData& rows) { return kDibHeaderSize + DibRowLength(rows.Width) * rows.Height; }

void WriteDibBlock(uint8_t* block, const Gdiplus::BitmapData& rows) {
    PutLittleEndian(block + 0, kDibHeaderSize, 4);
    PutLittleEndian(block + 4, rows.Width, 4);
    PutLittleEndian(block + 8, rows.Height, 4);
    PutLittleEndian(block + 12, 1, 2);
    PutLittleEndian(block + 14, 24, 2);
    PutLittleEndian(block + 16, BI_RGB, 4);
    const size_t rowLength = DibRowLength(rows.Width);
    const bool packed = rows.PixelFormat == PixelFormat24bppRGB;
    for (UINT r = 0; r < rows.Height; ++r) {
        const uint8_t* from = static_cast<const uint8_t*>(rows.Scan0) + static_cast<ptrdiff_t>(r) * rows.Stride;
        uint8_t* to = block + kDibHeaderSize + (rows.Height - 1 - r) * rowLength;
        if (packed) {
            std::memcpy(to, from, rowLength);
        } else {
            for (UINT x = 0; x < rows.Width; ++x) std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
    }
}

void PutClipboardBitmap(HWND window, Gdiplus::Bitmap* image) {
    HDC windowDc = GetDC(window);
    const INT width = static_cast<INT>(image->GetWidth());
    const INT height = static_cast<INT>(image->GetHeight());
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    ReleaseDC(window, windowDc);
    if (!bitmap || !memoryDc) {
        if (bitmap) DeleteObject(bitmap);
        if (memoryDc) DeleteDC(memoryDc);
        return;
    }
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    // The snippet's pixels one to one, as composited onto black: what a GDI+ cached bitmap drawn
    // there gives, which under Wine costs a full copy and a second conversion.
    DrawBitmapArea(memoryDc, image, 0, 0, Gdiplus::Rect(0, 0, width, height));
    SetClipboardData(CF_BITMAP, bitmap);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
}

void PutClipboardDib(Gdiplus::Bitmap* image) {
    const Gdiplus::Rect area(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    // The colours of 24-bit rows, delivered as 32-bit ones and packed in WriteDibBlock: under Wine,
    // GDI+ converts to 24 bits pixel by pixel, about 10 ms for 1000 x 600 pixels. A premultiplied
    // snippet is read as it is stored, as CF_BITMAP shows it: its pixels are opaque, and the
    // premultiplied colours of an opaque pixel are its colours.
    const Gdiplus::PixelFormat format =
        image->GetPixelFormat() == PixelFormat32bppPARGB ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
    Gdiplus::BitmapData rows;
    if (image->LockBits(&area, Gdiplus::ImageLockModeRead, format, &rows) != Gdiplus::Ok) return;
    const size_t size = DibBlockSize(rows);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (bytes) {
        std::memset(bytes, 0, size);
        WriteDibBlock(static_cast<uint8_t*>(bytes), rows);
        GlobalUnlock(block);
    }
    image->UnlockBits(&rows);
    if (bytes) {
        SetClipboardData(CF_DIB, block);
    } else if (block) {
        GlobalFree(block);
    }
}

void SelectionBase::CopyToClipboard(HWND window) {
    if (!OpenClipboard(window)) return;
    Gdiplus::Bitmap* image = ExtractImage();
    // An image without pixels counts as none: the clipboard keeps what it holds.
    if (ImageHasPixels(image)) {
        wchar_t path[MAX_PATH];
        if (MakeTempJpegPath(path, MAX_PATH)) SaveTempJpeg(image, path);
        EmptyClipboard();
        if (Settings.IfIncludeURL) PutHtmlFragment(path);
        PutClipboardBitmap(window, image);
        PutClipboardDib(image);
    }
    delete image;
    CloseClipboard();
}
