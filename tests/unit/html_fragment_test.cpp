// The "HTML Format" text: its header of byte offsets, its fragment, and the block on the real clipboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture/selection_base.h"
#include "output/html_fragment.h"
#include "tests/support/images.h"

namespace {

std::string Build(const std::wstring& address, const std::wstring& path) {
    const size_t length = BuildHtmlFormat(address.c_str(), path.c_str(), nullptr, 0);
    std::string text(length + 1, '\x7F');
    EXPECT_EQ(BuildHtmlFormat(address.c_str(), path.c_str(), &text[0], text.size()), length);
    EXPECT_EQ(text[length], '\0') << "one NUL ends the text";
    text.resize(length);
    return text;
}

bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra;
        if (lead < 0x80) {
            extra = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        for (; extra > 0; --extra)
            if (++i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
    }
    return true;
}

// The header's lines in their order, each number read back; false when the header is malformed.
bool ReadHeader(const std::string& text, size_t offsets[4]) {
    const char* names[] = {"StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:"};
    const std::string version = "Version:0.9\r\n";
    if (text.compare(0, version.size(), version) != 0) return false;
    size_t at = version.size();
    for (int i = 0; i < 4; ++i) {
        const std::string name = names[i];
        if (text.compare(at, name.size(), name) != 0) return false;
        at += name.size();
        const std::string digits = text.substr(at, 10);
        if (digits.size() != 10 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        offsets[i] = std::strtoul(digits.c_str(), nullptr, 10);
        at += 10;
        if (text.compare(at, 2, "\r\n") != 0) return false;
        at += 2;
    }
    return true;
}

TEST(HtmlFragmentTest, BuildsTheHeaderAndTheFragment) {
    const std::wstring longAddress = L"http://example.com/" + std::wstring(1023 - 19, L'a');
    const std::string longAddressUtf8(longAddress.begin(), longAddress.end());
    struct Case {
        const char* name;
        std::wstring address, path;
        std::string fragment;
    };
    const Case cases[] = {
        {"no address", L"", L"C:\\users\\fenrik\\Temp\\Fenrik0001.jpg",
         "<img src=\"file:///C:/users/fenrik/Temp/Fenrik0001.jpg\">"},
        {"ASCII address", L"http://example.com/page", L"C:\\Temp\\Fenrik0002.jpg",
         "<p><a href=\"http://example.com/page\">http://example.com/page</a></p>"
         "<img src=\"file:///C:/Temp/Fenrik0002.jpg\">"},
        {"HTML characters", L"http://x.example/?q=\"<b>\"&r='1'", L"C:\\Temp\\Fenrik0003.jpg",
         "<p><a href=\"http://x.example/?q=&quot;&lt;b&gt;&quot;&amp;r=&#39;1&#39;\">"
         "http://x.example/?q=&quot;&lt;b&gt;&quot;&amp;r=&#39;1&#39;</a></p>"
         "<img src=\"file:///C:/Temp/Fenrik0003.jpg\">"},
        {"non-ASCII address", L"http://b\u00FCcher.example/", L"C:\\Temp\\Fenrik0004.jpg",
         "<p><a href=\"http://b\xC3\xBC"
         "cher.example/\">http://b\xC3\xBC"
         "cher.example/</a></p>"
         "<img src=\"file:///C:/Temp/Fenrik0004.jpg\">"},
        {"umlauts and blanks in the path", L"ftp://example.com/",
         L"C:\\Dokumente und Einstellungen\\J\u00F6rg M\u00FCller\\Lokale Einstellungen\\Temp\\Fenrik0016.jpg",
         "<p><a href=\"ftp://example.com/\">ftp://example.com/</a></p>"
         "<img src=\"file:///C:/Dokumente%20und%20Einstellungen/J%C3%B6rg%20M%C3%BCller/"
         "Lokale%20Einstellungen/Temp/Fenrik0016.jpg\">"},
        {"UNC temporary folder", L"", L"\\\\server\\share\\Temp\\Fenrik0001.jpg",
         "<img src=\"file://server/share/Temp/Fenrik0001.jpg\">"},
        {"unpaired surrogates",
         L"http://x.example/\xD800"
         L"a\xDC00"
         L"b\xDC00\xD800",
         L"C:\\T\xDC01\\F.jpg",
         "<p><a href=\"http://x.example/\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD\">"
         "http://x.example/\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD</a></p>"
         "<img src=\"file:///C:/T%EF%BF%BD/F.jpg\">"},
        {"address of 1023 characters", longAddress, L"C:\\Temp\\Fenrik0005.jpg",
         "<p><a href=\"" + longAddressUtf8 + "\">" + longAddressUtf8 +
             "</a></p><img src=\"file:///C:/Temp/Fenrik0005.jpg\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Build(c.address, c.path);
        size_t offsets[4];
        ASSERT_TRUE(ReadHeader(text, offsets)) << text;
        const size_t startHtml = offsets[0], endHtml = offsets[1], startFragment = offsets[2], endFragment = offsets[3];
        EXPECT_EQ(text.compare(startHtml, 6, "<html>"), 0);
        EXPECT_EQ(endHtml, text.size());
        ASSERT_LE(startFragment, endFragment);
        ASSERT_LE(endFragment, text.size());
        EXPECT_EQ(text.substr(startFragment, endFragment - startFragment), c.fragment);
        EXPECT_EQ(text.substr(startHtml),
                  "<html><body><!--StartFragment -->" + c.fragment + "<!--EndFragment --></body></html>");
        EXPECT_TRUE(IsValidUtf8(text));
    }
}

TEST(HtmlFragmentTest, WritesNothingIntoABufferThatIsTooSmall) {
    const size_t length = BuildHtmlFormat(L"http://example.com/", L"C:\\Temp\\Fenrik0001.jpg", nullptr, 0);
    ASSERT_GT(length, 0u);
    std::string buffer(length, '#');
    EXPECT_EQ(BuildHtmlFormat(L"http://example.com/", L"C:\\Temp\\Fenrik0001.jpg", &buffer[0], length), length);
    EXPECT_EQ(buffer, std::string(length, '#'));
}

TEST(HtmlFragmentTest, PutsTheTextWithTheFoundAddressOnTheClipboard) {
    HWND top = CreateWindowExA(0, "static", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    HWND edit = CreateWindowExA(0, "edit", "http://example.com/?a=1&b=2", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, top,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    FixedSelection selection;
    selection.targetWindow = edit;
    const wchar_t path[] = L"C:\\users\\fenrik\\Temp\\Fenrik0007.jpg";
    ASSERT_TRUE(OpenClipboard(top));
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatA("HTML Format"), selection.MakeHtmlFragment(path));
    CloseClipboard();

    const std::string expected = Build(L"http://example.com/?a=1&b=2", path);
    ASSERT_TRUE(OpenClipboard(top));
    const UINT format = RegisterClipboardFormatA("HTML Format");
    EXPECT_EQ(EnumClipboardFormats(0), format);
    HANDLE data = GetClipboardData(format);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GlobalSize(data), expected.size() + 1);
    const char* text = static_cast<const char*>(GlobalLock(data));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, expected.size() + 1), expected + '\0');
    GlobalUnlock(data);
    EmptyClipboard();
    CloseClipboard();
    DestroyWindow(top);
    EXPECT_NE(expected.find("<a href=\"http://example.com/?a=1&amp;b=2\">"), std::string::npos);
}

}  // namespace
