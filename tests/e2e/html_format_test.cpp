// The real fenrik.exe: a snip over another program's window with an address field, as the clipboard shows it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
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

// The n-th temporary file of a freshly started tool, in the temporary folder it shares with this test.
std::string JpegPath(int n = 1) {
    char folder[MAX_PATH], name[32];
    GetTempPathA(sizeof folder, folder);
    wsprintfA(name, "Fenrik%04d.jpg", n);
    return std::string(folder) + name;
}

class HtmlFormatTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
        for (int n : {1, 2}) DeleteFileA(JpegPath(n).c_str());
    }
    void TearDown() override {
        DeleteSettingsKey();
        RemoveDirectoryA(JpegPath().c_str());
    }

    // Shows the page, starts the tool and snips a rectangle over the page's pattern, beside its address field.
    void SnipOverAPage() {
        ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, 200, 150, 400, 300, "http://example.com/page"));
        ASSERT_TRUE(fenrik_.Start());
        SnipAgain();
    }
    void SnipAgain() {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
        ASSERT_TRUE(XDrag(260, 250, 380, 340, 6, true));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    }

    AddressWindowProcess page_;
    FenrikProcess fenrik_;
};

TEST_F(HtmlFormatTest, ASnipLinksToTheAddressFieldOfThePageAndShowsTheTemporaryJpeg) {
    SnipOverAPage();
    const UINT html = RegisterClipboardFormatA("HTML Format");
    const std::vector<UINT> formats = ClipboardFormats();
    ASSERT_GE(formats.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 3), (std::vector<UINT>{html, CF_BITMAP, CF_DIB}));

    const std::string jpeg = JpegPath();
    EXPECT_NE(GetFileAttributesA(jpeg.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string text = ClipboardHtml();
    EXPECT_NE(text.find("<!--StartFragment --><p><a href=\"http://example.com/page\">http://example.com/page</a></p>"
                        "<img src=\"" +
                        FileUrl(jpeg) + "\"><!--EndFragment -->"),
              std::string::npos)
        << text;
}

TEST_F(HtmlFormatTest, WithoutIfIncludeURLOnlyTheBitmapsAreOffered) {
    WriteDwordValue("IfIncludeURL", 0);
    SnipOverAPage();
    const std::vector<UINT> formats = ClipboardFormats();
    ASSERT_GE(formats.size(), 2u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 2), (std::vector<UINT>{CF_BITMAP, CF_DIB}));
    for (UINT format : formats) EXPECT_NE(format, RegisterClipboardFormatA("HTML Format"));
    EXPECT_NE(GetFileAttributesA(JpegPath().c_str()), INVALID_FILE_ATTRIBUTES) << "the JPEG is written all the same";
}

TEST_F(HtmlFormatTest, AJpegThatCannotBeWrittenLeavesTheHtmlOutRatherThanNameAnotherPicture) {
    ASSERT_TRUE(CreateDirectoryA(JpegPath(1).c_str(), nullptr));
    SnipOverAPage();
    const std::vector<UINT> formats = ClipboardFormats();
    ASSERT_GE(formats.size(), 2u);
    EXPECT_EQ(std::vector<UINT>(formats.begin(), formats.begin() + 2), (std::vector<UINT>{CF_BITMAP, CF_DIB}));
    EXPECT_EQ(ClipboardHtml(), "");

    SnipAgain();  // the next name is free: this snip's picture and its HTML
    EXPECT_NE(ClipboardHtml().find(FileUrl(JpegPath(2)) + "\">"), std::string::npos) << ClipboardHtml();
}

}  // namespace
