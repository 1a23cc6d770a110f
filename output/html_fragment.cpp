// The "HTML Format" clipboard text: a link to the source address and the snippet's image.
#include "output/html_fragment.h"

#include "capture/selection_base.h"
#include "output/source_address.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {

constexpr size_t kMaxTextLength = 1023;

const char kStartComment[] = "<!--StartFragment -->";
const char kEndComment[] = "<!--EndFragment -->";
const char kBeforeFragment[] = "<html><body>";
const char kAfterFragment[] = "</body></html>";

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at `text`, and in `units` how many UTF-16 units it takes. A surrogate without its
// partner stands for U+FFFD, so that another program's broken text still gives valid UTF-8.
uint32_t CodePointAt(const wchar_t* text, int& units) {
    units = 1;
    const uint32_t unit = static_cast<uint16_t>(text[0]);
    if (IsHighSurrogate(text[0]) && IsLowSurrogate(text[1])) {
        units = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint16_t>(text[1]) - 0xDC00);
    }
    if (IsHighSurrogate(text[0]) || IsLowSurrogate(text[0])) return 0xFFFD;
    return unit;
}

// The UTF-8 bytes of a code point into `bytes`; returns how many.
int EncodeUtf8(uint32_t codePoint, unsigned char (&bytes)[4]) {
    if (codePoint < 0x80) {
        bytes[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// Counts every byte and stores it only while the buffer has room, so one routine both measures and writes.
class TextWriter {
public:
    TextWriter(char* out, size_t capacity) : out_(out), capacity_(capacity) {}
    size_t length() const { return length_; }

    void Put(char c) {
        if (out_ && length_ < capacity_) out_[length_] = c;
        ++length_;
    }
    void Put(const char* text) {
        while (*text) Put(*text++);
    }
    // The header's numbers have a fixed width, so the header's length does not depend on them.
    void PutOffset(size_t value) {
        char digits[10];
        for (int i = 9; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
        for (char digit : digits) Put(digit);
    }
    // The address is another program's text: it must not close the attribute or open an element.
    void PutEscaped(const wchar_t* text) {
        for (int units = 1; *text; text += units) {
            const uint32_t codePoint = CodePointAt(text, units);
            switch (codePoint) {
            case '&': Put("&amp;"); break;
            case '<': Put("&lt;"); break;
            case '>': Put("&gt;"); break;
            case '"': Put("&quot;"); break;
            case '\'': Put("&#39;"); break;
            default: PutUtf8(codePoint);
            }
        }
    }
    // A file URL of a drive path (or of a UNC path): forward slashes, every UTF-8 byte that is not an
    // unreserved URL character, a separator or the drive's colon percent-encoded.
    void PutFileUrl(const wchar_t* path) {
        Put(path[0] == L'\\' && path[1] == L'\\' ? "file:" : "file:///");
        for (int units = 1; *path; path += units) {
            const uint32_t codePoint = CodePointAt(path, units);
            unsigned char bytes[4];
            const int count = EncodeUtf8(codePoint, bytes);
            for (int i = 0; i < count; ++i) PutUrlByte(bytes[i]);
        }
    }

private:
    void PutUtf8(uint32_t codePoint) {
        unsigned char bytes[4];
        const int count = EncodeUtf8(codePoint, bytes);
        for (int i = 0; i < count; ++i) Put(static_cast<char>(bytes[i]));
    }
    void PutUrlByte(unsigned char c) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
        if (c == '\\') {
            Put('/');
        } else if (plain) {
            Put(static_cast<char>(c));
        } else {
            const char hex[] = "0123456789ABCDEF";
            Put('%');
            Put(hex[c >> 4]);
            Put(hex[c & 0xF]);
        }
    }

    char* out_;
    size_t capacity_;
    size_t length_ = 0;
};

void PutFragment(TextWriter& writer, const wchar_t* address, const wchar_t* path) {
    if (address[0]) {
        writer.Put("<p><a href=\"");
        writer.PutEscaped(address);
        writer.Put("\">");
        writer.PutEscaped(address);
        writer.Put("</a></p>");
    }
    writer.Put("<img src=\"");
    writer.PutFileUrl(path);
    writer.Put("\">");
}

void PutHeader(TextWriter& writer, size_t startHtml, size_t endHtml, size_t startFragment, size_t endFragment) {
    writer.Put("Version:0.9\r\nStartHTML:");
    writer.PutOffset(startHtml);
    writer.Put("\r\nEndHTML:");
    writer.PutOffset(endHtml);
    writer.Put("\r\nStartFragment:");
    writer.PutOffset(startFragment);
    writer.Put("\r\nEndFragment:");
    writer.PutOffset(endFragment);
    writer.Put("\r\n");
}

}  // namespace

size_t BuildHtmlFormat(const wchar_t* address, const wchar_t* jpegPath, char* out, size_t capacity) {
    if (std::wcslen(address) > kMaxTextLength || std::wcslen(jpegPath) > kMaxTextLength) return 0;

    TextWriter measure(nullptr, 0);
    PutHeader(measure, 0, 0, 0, 0);
    const size_t startHtml = measure.length();
    PutFragment(measure, address, jpegPath);
    const size_t fragmentLength = measure.length() - startHtml;
    const size_t startFragment = startHtml + sizeof kBeforeFragment - 1 + sizeof kStartComment - 1;
    const size_t endFragment = startFragment + fragmentLength;
    const size_t endHtml = endFragment + sizeof kEndComment - 1 + sizeof kAfterFragment - 1;
    if (!out || capacity <= endHtml) return endHtml;

    TextWriter writer(out, capacity);
    PutHeader(writer, startHtml, endHtml, startFragment, endFragment);
    writer.Put(kBeforeFragment);
    writer.Put(kStartComment);
    PutFragment(writer, address, jpegPath);
    writer.Put(kEndComment);
    writer.Put(kAfterFragment);
    writer.Put('\0');
    return endHtml;
}

HGLOBAL SelectionBase::MakeHtmlFragment(const wchar_t* jpegPath) {
    wchar_t address[kSourceAddressCapacity] = {};
    if (!FindSourceAddress(address, kSourceAddressCapacity)) address[0] = L'\0';
    const size_t length = BuildHtmlFormat(address, jpegPath, nullptr, 0);
    if (length == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (!block) return nullptr;
    char* text = static_cast<char*>(GlobalLock(block));
    if (!text) {
        GlobalFree(block);
        return nullptr;
    }
    BuildHtmlFormat(address, jpegPath, text, length + 1);
    GlobalUnlock(block);
    return block;
}
