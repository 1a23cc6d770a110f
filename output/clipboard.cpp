// Clipboard publishing: the temporary JPEG, the HTML fragment and the two bitmap formats of a snip.
#include "output/clipboard.h"

#include <cstdlib>
#include <cstring>

#include "capture/selection_base.h"
#include "output/image_files.h"
#include "settings/settings_store.h"

namespace {

constexpr size_t kDibHeaderSize = sizeof(BITMAPINFOHEADER);

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

size_t DibBlockSize(const Gdiplus::BitmapData& rows) {
    return kDibHeaderSize + static_cast<size_t>(std::abs(rows.Stride)) * rows.Height;
}

void WriteDibBlock(uint8_t* block, const Gdiplus::BitmapData& rows) {
    PutLittleEndian(block + 0, kDibHeaderSize, 4);
    PutLittleEndian(block + 4, rows.Width, 4);
    PutLittleEndian(block + 8, rows.Height, 4);
    PutLittleEndian(block + 12, 1, 2);
    PutLittleEndian(block + 14, 24, 2);
    PutLittleEndian(block + 16, BI_RGB, 4);
    const size_t rowLength = static_cast<size_t>(std::abs(rows.Stride));
    for (UINT r = 0; r < rows.Height; ++r) {
        const uint8_t* from = static_cast<const uint8_t*>(rows.Scan0) + static_cast<ptrdiff_t>(r) * rows.Stride;
        std::memcpy(block + kDibHeaderSize + (rows.Height - 1 - r) * rowLength, from, rowLength);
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
    {
        // A cached bitmap is drawn one image pixel on one device pixel, whatever the image's resolution;
        // GDI+ converts the pixels to the device format on the way.
        Gdiplus::Graphics graphics(memoryDc);
        Gdiplus::CachedBitmap cached(image, &graphics);
        graphics.DrawCachedBitmap(&cached, 0, 0);
    }
    SetClipboardData(CF_BITMAP, bitmap);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
}

void PutClipboardDib(Gdiplus::Bitmap* image) {
    const Gdiplus::Rect area(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    Gdiplus::BitmapData rows;
    if (image->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &rows) != Gdiplus::Ok) return;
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
        char path[260];
        if (MakeTempJpegPath(path, sizeof path)) SaveTempJpeg(image, path);
        EmptyClipboard();
        if (Settings.IfIncludeURL) PutHtmlFragment(path);
        PutClipboardBitmap(window, image);
        PutClipboardDib(image);
    }
    delete image;
    CloseClipboard();
}
