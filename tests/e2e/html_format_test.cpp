// The real fenrik.exe: a snip over another program's window with an address field, as the clipboard shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/paths.h"
#include "tests/support/registry.h"

namespace {

// The file URL of a local path written out by hand: forward slashes, other bytes than letters,
// digits and "-._~:" percent-encoded.
std::string FileUrl(const std::string& path) {
    std::string url = "file:///";
    for (unsigned char c : path) {
        if (c == '\\') {
            url += '/';
        } else if (std::isalnum(c) || std::string("-._~:").find(static_cast<char>(c)) != std::string::npos) {
            url += static_cast<char>(c);
        } else {
            char escape[4];
            wsprintfA(escape, "%%%02X", c);
            url += escape;
        }
    }
    return url;
}

struct IncludeUrlCase {
    const char* name;
    std::optional<uint32_t> stored;  // IfIncludeURL in the registry; nothing: not stored
    bool html;
};

void PrintTo(const IncludeUrlCase& c, std::ostream* os) { *os << c.name; }

const IncludeUrlCase kIncludeUrlCases[] = {{"Default", std::nullopt, true}, {"Off", 0, false}};

// The second temporary file of a freshly started tool.
std::string SecondTemporaryJpegPath() { return TemporaryFolder() + "Fenrik0002.jpg"; }

class PageSnipTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
        DeleteFileA(FirstTemporaryJpegPath().c_str());
        DeleteFileA(SecondTemporaryJpegPath().c_str());
    }
    void TearDown() override {
        DeleteSettingsKey();
        RemoveDirectoryA(FirstTemporaryJpegPath().c_str());
    }

    // Shows the page, starts the tool and snips a rectangle over the page's pattern, beside its address field.
    void SnipOverAPage() {
        ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, 200, 150, 400, 300, L"http://example.com/page"));
        ASSERT_TRUE(fenrik_.Start());
        SnipAgain();
    }
    void SnipAgain() { ASSERT_TRUE(SnipRectangle(fenrik_, 260, 250, 380, 340, 6)); }

    AddressWindowProcess page_;
    FenrikProcess fenrik_;
};

class HtmlFormatTest : public PageSnipTest, public testing::WithParamInterface<IncludeUrlCase> {};

TEST_P(HtmlFormatTest, TheSnipOffersTheBitmapsAndTheFragmentThatLinksThePageAndShowsTheTemporaryJpeg) {
    const IncludeUrlCase& c = GetParam();
    if (c.stored) WriteDwordValue("IfIncludeURL", *c.stored);
    SnipOverAPage();
    const UINT html = RegisterClipboardFormatA("HTML Format");
    std::vector<UINT> leading = {CF_BITMAP, CF_DIB};
    if (c.html) leading.insert(leading.begin(), html);
    const std::vector<UINT> formats = ClipboardFormats();
    ASSERT_GE(formats.size(), leading.size());
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + leading.size()), leading);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), html), c.html ? 1 : 0);

    // The JPEG is written either way, and decodes to a picture of the snippet's size.
    const std::string jpeg = FirstTemporaryJpegPath();
    Pixels dib, written = DecodeImageFile(jpeg);
    ASSERT_TRUE(ReadClipboardDib(dib));
    EXPECT_GT(written.width, 0) << jpeg << " is no JPEG";
    EXPECT_EQ(written.width, dib.width);
    EXPECT_EQ(written.height, dib.height);
    if (!c.html) return;
    const std::string text = ClipboardHtml();
    EXPECT_NE(text.find("<!--StartFragment --><p><a href=\"http://example.com/page\">http://example.com/page</a></p>"
                        "<img src=\"" +
                        FileUrl(jpeg) + "\"><!--EndFragment -->"),
              std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(IfIncludeURL, HtmlFormatTest, testing::ValuesIn(kIncludeUrlCases),
                         [](const testing::TestParamInfo<IncludeUrlCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PageSnipTest, AJpegThatCannotBeWrittenLeavesTheHtmlOutRatherThanNameAnotherPicture) {
    ASSERT_TRUE(CreateDirectoryA(FirstTemporaryJpegPath().c_str(), nullptr));
    SnipOverAPage();
    const std::vector<UINT> formats = ClipboardFormats();
    ASSERT_GE(formats.size(), 2u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 2), (std::vector<UINT>{CF_BITMAP, CF_DIB}));
    EXPECT_EQ(ClipboardHtml(), "");

    SnipAgain();  // the next name is free: this snip's picture and its HTML
    EXPECT_NE(ClipboardHtml().find(FileUrl(SecondTemporaryJpegPath()) + "\">"), std::string::npos) << ClipboardHtml();
}

}  // namespace
