// The bitmap formats of a copy: a device-dependent bitmap and a 24-bit bottom-up DIB.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstddef>
#include <cstdint>

// The length of a 24-bit DIB row: 3 bytes per pixel, rounded up to a multiple of 4 (as long as the
// rows of a 24-bit GDI+ lock).
size_t DibRowLength(UINT width);
// The bytes of the CF_DIB block for the rows of a GDI+ lock: a 40-byte header and 24-bit rows.
size_t DibBlockSize(const Gdiplus::BitmapData& rows);
// Writes the header and the rows into a zeroed block of DibBlockSize bytes, the bottom row first.
// 24-bit rows are copied whole; 32-bit rows (RGB or premultiplied ARGB) give blue, green and red of each
// pixel, and the bytes after a row's last pixel stay zero.
void WriteDibBlock(uint8_t* block, const Gdiplus::BitmapData& rows);

// These expect a clipboard that the caller has opened and emptied. Each leaves its format off
// when the image can't be turned into it.
void PutClipboardBitmap(HWND window, Gdiplus::Bitmap* image);
void PutClipboardDib(Gdiplus::Bitmap* image);
