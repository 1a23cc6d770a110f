// Names and addresses in every script: through the HTML fragment, the temporary JPEG, the saved
// file, the address test and the address search, each text must arrive whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "output/html_fragment.h"
#include "output/image_files.h"
#include "output/source_address.h"
#include "tests/support/images.h"
#include "tests/support/pattern_window.h"

namespace {

// Runs one table of names through each place where text changes its encoding or reaches the file
// system. A name serves in turn as part of a web address, as a folder, as a file name and as the
// text of an edit field, and must come back unchanged or in the encoding the table spells out. The
// expected encodings are literals, so a wrong conversion cannot confirm itself. The file test
// redirects the process's temporary folder and resets the shared JPEG counter for each name, so
// its rounds do not depend on each other.
struct Name {
    const char* script;
    std::wstring text;
    std::string utf8;
    std::string percentEncoded;  // of the UTF-8 bytes, as a file URL has them
};

// The emoji is the case of a surrogate pair: two UTF-16 units that must become one sequence of
// four bytes, not two of three. The accent after "e" must stay a character of its own, CC 81, and
// not be merged into a single letter.
const Name kNames[] = {
    {"Latin-1", L"J\u00F6rg M\u00FCller", u8"Jörg Müller", "J%C3%B6rg%20M%C3%BCller"},
    {"Polish", L"\u017C\u00F3\u0142w", u8"żółw", "%C5%BC%C3%B3%C5%82w"},
    {"Cyrillic", L"\u0441\u043D\u0438\u043C\u043E\u043A", u8"снимок", "%D1%81%D0%BD%D0%B8%D0%BC%D0%BE%D0%BA"},
    {"CJK", L"\u622A\u56FE", u8"截图", "%E6%88%AA%E5%9B%BE"},
    {"emoji outside the BMP", L"\U0001F600", u8"😀", "%F0%9F%98%80"},
    {"combining accent", L"e\u0301te", u8"e\u0301te", "e%CC%81te"},
};

// Calls BuildHtmlFormat twice: without a buffer it only returns the length, then it fills a buffer
// of that length. The length leaves out the terminating zero, hence one more byte for the call and
// the resize that drops it.
std::string Build(const std::wstring& address, const std::wstring& path) {
    const size_t length = BuildHtmlFormat(address.c_str(), path.c_str(), nullptr, 0);
    std::string text(length + 1, '\0');
    BuildHtmlFormat(address.c_str(), path.c_str(), &text[0], text.size());
    text.resize(length);
    return text;
}

// The size is compared first because text.size() - end.size() would wrap around for a shorter
// text, and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(UnicodeNamesTest, FragmentCarriesTheAddressAsUtf8AndThePathPercentEncoded) {
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.script);
        const std::string text =
            Build(L"https://example.com/" + name.text, L"C:\\Temp\\" + name.text + L"\\Fenrik0001.jpg");
        const std::string address = "https://example.com/" + name.utf8;
        EXPECT_TRUE(EndsWith(text, "<!--StartFragment --><p><a href=\"" + address + "\">" + address +
                                       "</a></p><img src=\"file:///C:/Temp/" + name.percentEncoded +
                                       "/Fenrik0001.jpg\"><!--EndFragment --></body></html>"))
            << text;
    }
}

TEST(UnicodeNamesTest, TemporaryJpegAndSavedFileLiveInFoldersOfEveryScript) {
    TestTempDirectory temp;
    FixedSelection selection;
    selection.color = PatternColor;
    selection.width = 9;
    selection.height = 7;
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.script);
        const std::wstring folder = temp.widePath() + name.text + L"\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        // Both variables name the folder, so the temporary path lands there whichever of them is
        // looked at first.
        SetEnvironmentVariableW(L"TMP", folder.c_str());
        SetEnvironmentVariableW(L"TEMP", folder.c_str());
        // Without the reset the second name would no longer get number 0001, which the path check
        // below expects.
        tempJpegCounter = 0;
        wchar_t jpegPath[MAX_PATH];
        ASSERT_TRUE(MakeTempJpegPath(jpegPath, MAX_PATH));
        EXPECT_EQ(jpegPath, folder + L"Fenrik0001.jpg");
        Gdiplus::Bitmap* image = selection.ExtractImage();
        EXPECT_TRUE(SaveTempJpeg(image, jpegPath));
        delete image;
        // JPEG is lossy, so only the width is compared here; the PNG below is compared pixel by
        // pixel.
        EXPECT_EQ(DecodeImageFile(std::wstring(jpegPath)).width, 9);

        const std::wstring saved = folder + name.text + L".png";
        ASSERT_TRUE(selection.SaveImageAs(saved.c_str(), "image/png"));
        EXPECT_EQ(CountMismatches(DecodeImageFile(saved), 9, 7, PatternColor), 0);
        EXPECT_TRUE(LooksLikeAddress(saved.c_str())) << "an existing file is an address";
        // Same folder and name, but a file that was never written: a path counts as an address
        // because the file exists, not because of its form.
        EXPECT_FALSE(LooksLikeAddress((folder + name.text + L".gif").c_str()));
    }
}

TEST(UnicodeNamesTest, AddressSearchReadsTheFieldsTextWhole) {
    // The parent is never shown. It only gives the edit fields a top-level window to live in.
    HWND top = CreateWindowExW(0, L"static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.script);
        const std::wstring address = L"https://example.com/" + name.text;
        HWND edit = CreateWindowExW(0, L"edit", address.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, top, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        FixedSelection selection;
        // The search starts from this window, so the address has to come out of the edit field's
        // own text.
        selection.targetWindow = edit;
        wchar_t found[kSourceAddressCapacity] = {};
        ASSERT_TRUE(selection.FindSourceAddress(found, kSourceAddressCapacity));
        EXPECT_EQ(found, address);
        DestroyWindow(edit);
    }
    DestroyWindow(top);
}

}  // namespace
