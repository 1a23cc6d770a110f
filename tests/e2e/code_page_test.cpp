// The real fenrik.exe started under the system code page of a Russian (1251) and of a Japanese (932)
// Windows: its own texts read back as the same characters, whatever the code page makes of bytes.
#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

// Checks that the program's German texts reach its windows unchanged under a foreign code page.
// For each case the fixture clears the settings and confirms that the locale yields the expected
// code page; the test then starts the program under that locale, brings up a dialog, message box
// or balloon and compares its text with wide literals. The texts are read through wide calls, so
// no code page of the test itself can alter them.
struct CodePageCase {
    const char* label;
    const char* unixLocale;
    UINT codePage;
};

// GoogleTest finds this overload by the argument's namespace and prints the label instead of the
// raw bytes.
void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.label; }

std::wstring WideTextOf(HWND window) {
    wchar_t text[512] = {};
    // WM_GETTEXT reads a control of another process, which GetWindowTextW can't. A hung window or
    // a timeout leaves the zeroed buffer, so the result is empty; longer texts are cut to 511
    // characters.
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

// The text of a message box: that of its static control that is not the icon.
std::wstring MessageTextOf(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        // The icon is a Static control too. The mask leaves only the type bits of the style, so
        // other style flags can't hide an SS_ICON.
        if (lstrcmpiW(className, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            return WideTextOf(child);
    }
    return L"";
}

class CodePageTest : public testing::TestWithParam<CodePageCase> {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        // Without this the test would read the texts under the usual code page and prove nothing.
        ASSERT_EQ(CodePageUnderLocale(GetParam().unixLocale), GetParam().codePage);
    }
    void TearDown() override { DeleteSettingsKey(); }

    FenrikProcess fenrik_;
};

TEST_P(CodePageTest, ThePenWidthMessageReadsAsWritten) {
    ASSERT_TRUE(fenrik_.StartUnderLocale(GetParam().unixLocale));
    HWND dialog = OpenSettingsDialog(fenrik_);
    ASSERT_NE(dialog, nullptr);
    HWND width = GetDlgItem(dialog, IDC_PEN_WIDTH);
    // End drops any selection and puts the caret last, so one Backspace removes the single digit
    // of the default width 4 and the field holds just what is typed next.
    TapKey(VK_END);
    TapKey(VK_BACK);
    TypeText("12abc");
    ASSERT_TRUE(WaitUntil([&] { return WideTextOf(width) == L"12abc"; })) << "the width field takes the keys";
    TapKey(VK_RETURN);

    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = VisibleDialogOf(fenrik_.process(), nullptr, dialog)) != nullptr; }));
    EXPECT_EQ(WideTextOf(box), L"Fenrik");
    EXPECT_EQ(MessageTextOf(box), L"Die Strichbreite mu\u00DF zwischen 0 und 100 liegen!");
    // The message box has to close before Escape is sent, as that key is meant for the settings
    // dialog beneath it.
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
}

TEST_P(CodePageTest, TheClipboardBusyBalloonReadsAsWritten) {
    PatternWindow pattern(100, 100, 240, 180);
    PutClipboardText("before the snip");
    // Started only after the test has put its own text on the clipboard, and kept until the test
    // ends, so the snip below finds the clipboard taken and the balloon appears.
    ClipboardHolder holder;
    ASSERT_TRUE(holder.Start());
    ASSERT_TRUE(fenrik_.StartUnderLocale(GetParam().unixLocale));
    ASSERT_TRUE(SnipRectangle(fenrik_, 120, 110, 300, 240, 6));
    const std::wstring expected =
        L"Die Zwischenablage ist gerade von einem anderen Programm belegt. Der Ausschnitt l\u00E4sst sich mit "
        L"\u201ESpeichern als...\u201C sichern.";
    std::wstring shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            HWND balloon = VisibleBalloon();
            // Read anew at each poll; the last text seen stays in the variable for the failure
            // message.
            shown = balloon ? WideTextOf(balloon) : L"";
            return shown == expected;
        },
        15000))
        << std::string(shown.begin(), shown.end());
}

// EnumChildWindows goes on only while this returns TRUE. The vector behind the pointer outlives
// the calls, since the enumeration ends before ChildTexts returns.
BOOL CALLBACK AddChildText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(WideTextOf(child));
    return TRUE;
}

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, AddChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The dialogs' texts come from templates in UTF-16; they must reach the controls as they are.
TEST_P(CodePageTest, TheDialogsReadAsWritten) {
    ASSERT_TRUE(fenrik_.StartUnderLocale(GetParam().unixLocale));
    HWND settings = OpenSettingsDialog(fenrik_);
    ASSERT_NE(settings, nullptr);
    const std::vector<std::wstring> texts = ChildTexts(settings);
    // The match is exact: the mnemonic's ampersand and the trailing space belong to the control's
    // text.
    for (const wchar_t* text :
         {L"&Tastaturk\u00FCrzel: ", L"&URL einschlie\u00DFen w\u00E4hrend des Kopierens (nur IE!)",
          L"Umschalt + Ziehen w\u00E4hlt einen", L"&freih\u00E4ndigen Bereich"})
        EXPECT_TRUE(std::find(texts.begin(), texts.end(), text) != texts.end())
            << std::string(text, text + std::wcslen(text)) << " is not shown as it is";
    // The settings dialog must be gone first, or the search for a visible dialog below could
    // return it instead of the About box.
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(settings) || !IsWindowVisible(settings); }));

    // As the menu's "&Über Fenrik..." sends it: a Russian keyboard has no key for its mnemonic.
    PostMessageA(fenrik_.captureWindow(), WM_COMMAND, ID_ABOUT, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = VisibleDialogOf(fenrik_.process())) != nullptr; }));
    EXPECT_EQ(WideTextOf(about), L"\u00DCber Fenrik");
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about) || !IsWindowVisible(about); }));
}

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CodePages, CodePageTest,
                         testing::Values(CodePageCase{"Cyrillic1251", "ru_RU.UTF-8", 1251},
                                         CodePageCase{"Japanese932", "ja_JP.UTF-8", 932}),
                         [](const testing::TestParamInfo<CodePageCase>& info) { return info.param.label; });

}  // namespace
