// Reading and holding the clipboard from a test.
#include "tests/support/clipboard_access.h"

#include <cstring>

#include "tests/support/paths.h"
#include "tests/support/pixels.h"

// Gives tests the clipboard's formats, bytes, text and images, and lets another process hold the
// clipboard. OpenedClipboard opens it for the length of a scope and closes it only if the opening
// succeeded, so callers check ok() first. As another program may have it open, it tries up to 100
// times, 50 ms apart, about 5 seconds in all. The image readers turn both bitmap formats into the
// same top-down Pixels, so that the two can be compared.
OpenedClipboard::OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < 100 && !ok_; ++attempt) {
        ok_ = OpenClipboard(owner) != 0;
        if (!ok_) Sleep(50);
    }
}

OpenedClipboard::~OpenedClipboard() {
    if (ok_) CloseClipboard();
}

// An empty list means either an empty clipboard or one that could not be opened.
std::vector<UINT> ClipboardFormats() {
    std::vector<UINT> formats;
    OpenedClipboard clipboard;
    if (!clipboard.ok()) return formats;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        formats.push_back(format);
    return formats;
}

namespace {

// Starts at the last byte, the most significant: 28 00 00 00 in hexadecimal gives 40.
uint32_t ReadLittleEndian(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

}  // namespace

// Accepts just the plain form: a 40-byte header, one plane, 24 bits, no compression and a positive
// height, which means rows stored bottom-up. Pixels is left untouched when the block is refused.
bool DecodeDib24(const uint8_t* block, size_t size, Pixels& pixels) {
    if (size < 40 || ReadLittleEndian(block, 4) != 40) return false;
    const int width = static_cast<int32_t>(ReadLittleEndian(block + 4, 4));
    const int height = static_cast<int32_t>(ReadLittleEndian(block + 8, 4));
    if (width <= 0 || height <= 0 || ReadLittleEndian(block + 12, 2) != 1 || ReadLittleEndian(block + 14, 2) != 24 ||
        ReadLittleEndian(block + 16, 4) != BI_RGB)
        return false;
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16.
    const size_t rowLength = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (size < 40 + rowLength * height) return false;
    pixels.width = width;
    pixels.height = height;
    pixels.colors.clear();
    for (int y = 0; y < height; ++y) {
        // The top row is stored last: with a height of 3, y = 0 reads stored row 2. Each pixel's
        // bytes come as blue, green, red.
        const uint8_t* row = block + 40 + rowLength * (height - 1 - y);
        for (int x = 0; x < width; ++x) pixels.colors.push_back(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return true;
}

bool ReadClipboardDib(Pixels& pixels, size_t* blockSize) {
    OpenedClipboard clipboard;
    if (!clipboard.ok()) return false;
    HGLOBAL block = GetClipboardData(CF_DIB);
    if (!block) return false;
    const size_t size = GlobalSize(block);
    // Set before decoding, so the caller learns the size even of a block that DecodeDib24 refuses.
    if (blockSize) *blockSize = size;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    if (!bytes) return false;
    const bool decoded = DecodeDib24(bytes, size, pixels);
    // Unlocked but not freed, as the clipboard owns the block.
    GlobalUnlock(block);
    return decoded;
}

// Copies the whole block, zero bytes included; GlobalSize may be somewhat more than the size its
// writer asked for.
std::string ClipboardBytes(UINT format) {
    OpenedClipboard clipboard;
    if (!clipboard.ok()) return std::string();
    HGLOBAL block = GetClipboardData(format);
    const char* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!bytes) return std::string();
    std::string copy(bytes, GlobalSize(block));
    GlobalUnlock(block);
    return copy;
}

bool ReadClipboardBitmap(Pixels& pixels) {
    OpenedClipboard clipboard;
    if (!clipboard.ok()) return false;
    auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP description;
    if (!bitmap || !GetObjectA(bitmap, sizeof description, &description)) return false;
    BITMAPINFO info = TopDownDibInfo(description.bmWidth, description.bmHeight);
    std::vector<uint32_t> rows(static_cast<size_t>(description.bmWidth) * description.bmHeight);
    HDC screen = GetDC(nullptr);
    const int copied = GetDIBits(screen, bitmap, 0, description.bmHeight, rows.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (copied != description.bmHeight) return false;
    pixels.width = description.bmWidth;
    pixels.height = description.bmHeight;
    pixels.colors.clear();
    // The DIB value has red in the high byte and COLORREF has it in the low one: 0x112233 becomes
    // 0x332211.
    for (uint32_t p : rows) pixels.colors.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return true;
}

void PutClipboardText(const std::string& text) {
    OpenedClipboard clipboard;
    if (!clipboard.ok()) return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
}

// Unlike ClipboardBytes, stops at the first zero byte, so it suits formats that hold
// zero-terminated single-byte text.
std::string ClipboardText(UINT format) {
    OpenedClipboard clipboard;
    if (!clipboard.ok()) return std::string();
    HGLOBAL block = GetClipboardData(format);
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!text) return std::string();
    std::string copy = text;
    GlobalUnlock(block);
    return copy;
}

std::string ClipboardHtml() { return ClipboardText(RegisterClipboardFormatA("HTML Format")); }

ClipboardHolder::~ClipboardHolder() {
    // Signalled before the wait, so that the holder can let go and end while the destructor waits
    // for it.
    if (release_) SetEvent(release_);
    if (process_) {
        WaitForSingleObject(process_, 10000);
        CloseHandle(process_);
    }
    if (ready_) CloseHandle(ready_);
    if (release_) CloseHandle(release_);
}

bool ClipboardHolder::Start() {
    const std::string suffix = std::to_string(GetCurrentProcessId());
    const std::string readyName = "FenrikTest.ClipboardHeld." + suffix;
    const std::string releaseName = "FenrikTest.ClipboardRelease." + suffix;
    ready_ = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
    if (!ready_ || !release_) return false;
    process_ = StartProgram("\"" + BuiltProgramPath("clipboard_holder.exe") + "\" " + readyName + " " + releaseName);
    if (!process_) return false;
    // Waiting on the process too makes a holder that ends early fail at once instead of after 10
    // seconds. If both are signalled, the lower index wins and the start counts as a success.
    HANDLE waitFor[2] = {ready_, process_};
    return WaitForMultipleObjects(2, waitFor, FALSE, 10000) == WAIT_OBJECT_0;
}
