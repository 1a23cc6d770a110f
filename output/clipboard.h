// The bitmap formats of a copy: a device-dependent bitmap and a 24-bit bottom-up DIB.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstddef>
#include <cstdint>

// The bytes of the CF_DIB block for 24-bit rows as a GDI+ lock delivers them: a 40-byte header
// and the rows of |Stride| bytes each.
size_t DibBlockSize(const Gdiplus::BitmapData& rows);
// Writes the header and the rows into a zeroed block of DibBlockSize bytes, the bottom row first.
void WriteDibBlock(uint8_t* block, const Gdiplus::BitmapData& rows);

// These expect a clipboard that the caller has opened and emptied. Each leaves its format off
// when the image can't be turned into it.
void PutClipboardBitmap(HWND window, Gdiplus::Bitmap* image);
void PutClipboardDib(Gdiplus::Bitmap* image);
