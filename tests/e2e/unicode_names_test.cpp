// The real fenrik.exe with text outside the ANSI code page: another program's address field in
// Cyrillic, and a temporary folder with a Chinese name.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/registry.h"

namespace {

class UnicodeSnipTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
    }
    void TearDown() override { DeleteSettingsKey(); }

    // Starts the tool (with the environment of this process) and snips a rectangle over the page's
    // pattern, beside its address field.
    void SnipOverThePage() {
        ASSERT_TRUE(fenrik_.Start());
        ASSERT_TRUE(SnipRectangle(fenrik_, 260, 250, 380, 340, 6));
    }

    AddressWindowProcess page_;
    FenrikProcess fenrik_;
};

TEST_F(UnicodeSnipTest, ACyrillicAddressReachesTheHtmlAsUtf8) {
    ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, 200, 150, 400, 300,
                            L"https://\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444/"
                            L"\u043F\u0443\u0442\u044C?q=\u017C\u00F3\u0142w"));
    SnipOverThePage();
    const std::string address = u8"https://пример.рф/путь?q=żółw";
    const std::string html = ClipboardHtml();
    EXPECT_NE(html.find("<p><a href=\"" + address + "\">" + address + "</a></p>"), std::string::npos) << html;
}

TEST_F(UnicodeSnipTest, ATemporaryFolderWithAChineseNameGetsTheJpegAndTheHtmlNamesIt) {
    TestTempDirectory temp;
    const std::wstring folder = temp.widePath() + L"\u622A\u56FE\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The tool inherits this process's TMP and TEMP; the temporary directory restores them afterwards.
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    ASSERT_TRUE(page_.Start(AddressWindowProcess::Serve, 200, 150, 400, 300, L"http://example.com/"));
    SnipOverThePage();

    const std::wstring jpeg = folder + L"Fenrik0001.jpg";
    ASSERT_TRUE(WaitUntil([&] { return FileExists(jpeg); }));
    // The rectangle's 121 x 91 pixels and a frame of 4 around them.
    const Pixels pixels = DecodeImageFile(jpeg);
    EXPECT_EQ(pixels.width, 129);
    EXPECT_EQ(pixels.height, 99);
    const std::string html = ClipboardHtml();
    const std::string testFolder = "FenrikTest" + std::to_string(GetCurrentProcessId());
    EXPECT_NE(html.find("<img src=\"file:///"), std::string::npos) << html;
    EXPECT_NE(html.find("/" + testFolder + "/%E6%88%AA%E5%9B%BE/Fenrik0001.jpg\">"), std::string::npos) << html;
}

}  // namespace
