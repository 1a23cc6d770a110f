// The "HTML Format" clipboard text: a link to the source address and the snippet's image.
#include "output/html_fragment.h"

#include "capture/selection_base.h"
#include "output/source_address.h"

#include <windows.h>

namespace {

constexpr int kMaxTextLength = 1023;
// One UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair four for two units).
constexpr int kUtf8Capacity = 3 * kMaxTextLength + 1;

const char kStartComment[] = "<!--StartFragment -->";
const char kEndComment[] = "<!--EndFragment -->";
const char kBeforeFragment[] = "<html><body>";
const char kAfterFragment[] = "</body></html>";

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
    void PutEscaped(const char* text) {
        for (; *text; ++text) {
            switch (*text) {
            case '&': Put("&amp;"); break;
            case '<': Put("&lt;"); break;
            case '>': Put("&gt;"); break;
            case '"': Put("&quot;"); break;
            case '\'': Put("&#39;"); break;
            default: Put(*text);
            }
        }
    }
    // A file URL of a drive path (or of a UNC path): forward slashes, every byte that is not an
    // unreserved URL character, a separator or the drive's colon percent-encoded.
    void PutFileUrl(const char* path) {
        Put(path[0] == '\\' && path[1] == '\\' ? "file:" : "file:///");
        for (; *path; ++path) {
            const unsigned char c = static_cast<unsigned char>(*path);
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
    }

private:
    char* out_;
    size_t capacity_;
    size_t length_ = 0;
};

// The ANSI text in UTF-8; false when it has more than kMaxTextLength characters.
bool AnsiToUtf8(const char* ansi, char (&utf8)[kUtf8Capacity]) {
    wchar_t wide[kMaxTextLength + 1];
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, kMaxTextLength + 1);
    if (units == 0) return false;
    return WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, kUtf8Capacity, nullptr, nullptr) != 0;
}

void PutFragment(TextWriter& writer, const char* address, const char* path) {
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

size_t BuildHtmlFormat(const char* address, const char* jpegPath, char* out, size_t capacity) {
    char addressUtf8[kUtf8Capacity], pathUtf8[kUtf8Capacity];
    if (!AnsiToUtf8(address, addressUtf8) || !AnsiToUtf8(jpegPath, pathUtf8)) return 0;

    TextWriter measure(nullptr, 0);
    PutHeader(measure, 0, 0, 0, 0);
    const size_t startHtml = measure.length();
    PutFragment(measure, addressUtf8, pathUtf8);
    const size_t fragmentLength = measure.length() - startHtml;
    const size_t startFragment = startHtml + sizeof kBeforeFragment - 1 + sizeof kStartComment - 1;
    const size_t endFragment = startFragment + fragmentLength;
    const size_t endHtml = endFragment + sizeof kEndComment - 1 + sizeof kAfterFragment - 1;
    if (!out || capacity <= endHtml) return endHtml;

    TextWriter writer(out, capacity);
    PutHeader(writer, startHtml, endHtml, startFragment, endFragment);
    writer.Put(kBeforeFragment);
    writer.Put(kStartComment);
    PutFragment(writer, addressUtf8, pathUtf8);
    writer.Put(kEndComment);
    writer.Put(kAfterFragment);
    writer.Put('\0');
    return endHtml;
}

HGLOBAL SelectionBase::MakeHtmlFragment(const char* jpegPath) {
    char address[kSourceAddressCapacity] = {};
    if (!FindSourceAddress(address, sizeof address)) address[0] = '\0';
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
