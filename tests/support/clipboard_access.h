// The clipboard as another program sees it: its formats, its bitmaps decoded by the test's own
// reader, a text to recognise it by, and a second process that keeps it open.
#pragma once

#include <windows.h>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/images.h"

// Opens the clipboard for the test, retrying for a while (opening takes an X round trip under
// Wine, and the tool may still hold it); closes it on destruction.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner = nullptr);
    ~OpenedClipboard();
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// The formats on offer, in the clipboard's order.
std::vector<UINT> ClipboardFormats();
// Decodes a 24-bit BI_RGB DIB (header, bottom-up rows padded to 4 bytes); false for anything else.
bool DecodeDib24(const uint8_t* block, size_t size, Pixels& pixels);
// CF_DIB decoded with DecodeDib24, and the size of its memory block.
bool ReadClipboardDib(Pixels& pixels, size_t* blockSize = nullptr);
// The bytes of a format's memory block, as long as the block; empty when there is none.
std::string ClipboardBytes(UINT format);
// The pixels of CF_BITMAP, read with GetDIBits.
bool ReadClipboardBitmap(Pixels& pixels);
// Replaces the clipboard content with a text, and reads it back ("" when there is none).
void PutClipboardText(const std::string& text);
std::string ClipboardText(UINT format = CF_TEXT);
// The "HTML Format" text on the clipboard, "" when there is none.
std::string ClipboardHtml();

// clipboard_holder.exe, keeping the clipboard open from Start until the object is destroyed.
class ClipboardHolder {
public:
    ClipboardHolder() = default;
    ~ClipboardHolder();
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    // True once the other process holds the clipboard.
    bool Start();

private:
    HANDLE process_ = nullptr;
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
};
