// The real fenrik.exe: the settings dialog and the About box, reached through the tray menu and
// driven by the keyboard, observed through their windows, the screen and the registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <colordlg.h>
#include <commctrl.h>
#include <ostream>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "res/resource.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"
#include "tests/support/window_font.h"

namespace {

const char kSettingsCaption[] = "Fenrik Einstellungen";
const char kAboutCaption[] =
    "\xDC"
    "ber Fenrik";

std::string TextOf(HWND window) {
    char text[256] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
    return text;
}

class DialogsTest : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }

    void Start() {
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }

    HWND WaitForDialog(const char* caption, HWND owner = nullptr) const {
        HWND found = nullptr;
        WaitUntil([&] { return (found = VisibleDialogOf(fenrik_.process(), caption, owner)) != nullptr; });
        return found;
    }
    bool WaitUntilClosed(HWND dialog) const {
        return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
    }

    bool OpenTrayMenu() const {
        PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
        return WaitUntil([] { return OpenPopupMenu() != nullptr; });
    }
    // "&Einstellungen..." by its mnemonic.
    HWND OpenSettings() const {
        if (!OpenTrayMenu()) return nullptr;
        TapKey('E');
        return WaitForDialog(kSettingsCaption);
    }

    // The colour the sample on the colour button shows, read at its centre on the screen.
    static COLORREF SampleOnScreen(HWND dialog) {
        RECT bounds;
        GetWindowRect(GetDlgItem(dialog, IDC_PEN_COLOR), &bounds);
        return ScreenPixel((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    }

    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

// Replaces the text of the focused edit field by typing.
void RetypeFocusedEdit(const std::string& text) {
    TapKey(VK_END);
    for (int i = 0; i < 4; ++i) TapKey(VK_BACK);
    TypeText(text);
}

TEST_F(DialogsTest, NewWidthAndHotKeyAreStoredAndTheNewHotKeyCaptures) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    // Owned by the hidden owner window: the capture window stays enabled while the dialog is open.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), GetWindow(window_, GW_OWNER));
    HWND width = GetDlgItem(dialog, IDC_PEN_WIDTH);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(width) == "4"; }));

    // The focus starts in the width field; the up-down's arrow keys stop at 100.
    RetypeFocusedEdit("99");
    TapKey(VK_UP);
    TapKey(VK_UP);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(width) == "100"; })) << TextOf(width);
    TapKey(VK_TAB);  // the colour button
    TapKey(VK_TAB);  // the hot-key field
    TapKey(VK_F9, MOD_CONTROL);
    HWND hotKey = GetDlgItem(dialog, IDC_HOTKEY);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageA(hotKey, HKM_GETHOTKEY, 0, 0) == 0x0278; }));
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(dialog));

    EXPECT_EQ(ReadDwordValue("PenWidth"), 100u);
    EXPECT_EQ(ReadDwordValue("HotKey"), 0x0278u);
    EXPECT_EQ(ReadDwordValue("PenColor"), 0x000000FFu);
    EXPECT_EQ(ReadDwordValue("IfIncludeURL"), 1u);
    EXPECT_EQ(ReadDwordValue("SelectMode"), 1u);
    EXPECT_EQ(CountSettingsValues(), 5);

    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(RegisterHotKey(probe, 1, 0, VK_F11)) << "F11 is free again";
    UnregisterHotKey(probe, 1);
    EXPECT_FALSE(RegisterHotKey(probe, 2, MOD_CONTROL, VK_F9)) << "the tool holds Ctrl+F9";
    DestroyWindow(probe);

    TapKey(VK_F9, MOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    TapKey(VK_F11);
    Sleep(500);
    EXPECT_FALSE(IsWindowVisible(window_)) << "F11 no longer captures";
}

TEST_F(DialogsTest, ATakenHotKeyIsRefusedAtOkAndTheOldOneKeepsWorking) {
    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(probe, 1, MOD_CONTROL, VK_F9));  // another program holds Ctrl+F9
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    // Typed, Ctrl+F9 would reach the program that holds it, not the field: set as the field would be.
    SendMessageA(GetDlgItem(dialog, IDC_HOTKEY), HKM_SETHOTKEY, 0x0278, 0);
    TapKey(VK_RETURN);
    HWND message = WaitForDialog(nullptr, dialog);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(TextOf(message), "Fenrik");
    EXPECT_EQ(
        TextOf(GetDlgItem(message, 0xFFFF)),
        "Die Tastenkombination Strg+F9 ist schon von einem anderen Programm belegt. Bitte eine andere w\xE4hlen.");
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(message));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
    EXPECT_FALSE(SettingsKeyExists() && ReadDwordValue("HotKey")) << "nothing saved";
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntilClosed(dialog));
    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window_); })) << "F11 still captures";
    TapKey(VK_ESCAPE);
    UnregisterHotKey(probe, 1);
    DestroyWindow(probe);
}

TEST_F(DialogsTest, ASecondRequestBringsTheOpenDialogForward) {
    Start();
    ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 149, 129, 4)) << "a snippet, for Save As";
    // "&Einstellungen...", "&Über Fenrik..." and "&Speichern als..." by their mnemonics.
    const struct {
        const char* name;
        wchar_t mnemonic;
    } cases[] = {{"settings", L'E'}, {"about", L'\x00DC'}, {"save as", L'S'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto choose = [&] {
            c.mnemonic == L'\x00DC' ? TapUnicodeChar(c.mnemonic) : TapKey(static_cast<WORD>(c.mnemonic));
        };
        ASSERT_TRUE(OpenTrayMenu());
        choose();
        HWND dialog = WaitForDialog(nullptr);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(OpenTrayMenu());
        choose();
        EXPECT_TRUE(WaitUntil([] { return OpenPopupMenu() == nullptr; }));
        PumpMessages(500);
        int open = 0;
        for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32770", nullptr));) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            open += IsWindowVisible(w) && process == GetProcessId(fenrik_.process());
        }
        EXPECT_EQ(open, 1);
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; }));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitUntilClosed(dialog));
    }
}

TEST_F(DialogsTest, CancelAfterPickingAColourLeavesThePenColour) {
    WriteDwordValue("PenColor", 0x00123456);
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SampleOnScreen(dialog) == 0x00123456; }));

    TapKey(VK_TAB);  // the colour button
    TapKey(VK_SPACE);
    HWND chooser = WaitForDialog(nullptr, dialog);
    ASSERT_NE(chooser, nullptr);
    TapKey('R', MOD_ALT);  // "&Red:"
    TypeText("200");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(GetDlgItem(chooser, COLOR_RED)) == "200"; }));
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(chooser));
    EXPECT_TRUE(WaitUntil([&] { return SampleOnScreen(dialog) == 0x001234C8; })) << "the sample shows the new colour";

    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntilClosed(dialog));
    EXPECT_EQ(ReadDwordValue("PenColor"), 0x00123456u);
    EXPECT_EQ(CountSettingsValues(), 1);

    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window_); })) << "the hot key is registered again after Cancel";
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));

    dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return SampleOnScreen(dialog) == 0x00123456; }))
        << "the next opening shows the stored colour";
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(dialog));
    EXPECT_EQ(ReadDwordValue("PenColor"), 0x00123456u);
}

TEST_F(DialogsTest, InvalidWidthShowsTheMessageAndKeepsTheDialogOpen) {
    Start();
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    HWND width = GetDlgItem(dialog, IDC_PEN_WIDTH);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(width) == "4"; }));
    RetypeFocusedEdit("12abc");
    ASSERT_TRUE(WaitUntil([&] { return TextOf(width) == "12abc"; }));
    TapKey(VK_RETURN);

    HWND box = WaitForDialog("Fenrik");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
    bool textShown = false;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        textShown |= TextOf(child) == "Die Strichbreite mu\xDF zwischen 0 und 100 liegen!";
    EXPECT_TRUE(textShown);
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(box));

    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
    EXPECT_EQ(TextOf(width), "12abc");
    EXPECT_EQ(CountSettingsValues(), 0);
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntilClosed(dialog));
    EXPECT_EQ(CountSettingsValues(), 0);
}

struct AboutCloseCase {
    const char* label;
    WORD key;  // 0: a click on the OK button
    UINT modifiers;
};

void PrintTo(const AboutCloseCase& c, std::ostream* os) { *os << c.label; }

class AboutBoxTest : public DialogsTest, public testing::WithParamInterface<AboutCloseCase> {};

TEST_P(AboutBoxTest, Closes) {
    Start();
    ASSERT_TRUE(OpenTrayMenu());
    TapUnicodeChar(L'\x00DC');  // "&Über Fenrik..."
    HWND about = WaitForDialog(kAboutCaption);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(GetWindow(about, GW_OWNER), GetWindow(window_, GW_OWNER));
    if (GetParam().key) {
        TapKey(GetParam().key, GetParam().modifiers);
    } else {
        RECT ok;
        GetWindowRect(GetDlgItem(about, IDOK), &ok);
        EXPECT_TRUE(XClick((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2));
    }
    EXPECT_TRUE(WaitUntilClosed(about));
    EXPECT_EQ(WaitForSingleObject(fenrik_.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window_); })) << "the tool still answers its hot key";
    TapKey(VK_ESCAPE);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxTest,
                         testing::Values(AboutCloseCase{"Enter", VK_RETURN, 0}, AboutCloseCase{"Escape", VK_ESCAPE, 0},
                                         AboutCloseCase{"CloseByAltF4", VK_F4, MOD_ALT},
                                         AboutCloseCase{"ClickOnOk", 0, 0}),
                         [](const testing::TestParamInfo<AboutCloseCase>& info) { return info.param.label; });

// A capture while a dialog of the tool is open works as at any other time: the dialog is frozen into
// the picture, the drag snips, and afterwards the dialog is as it was: enabled, in front, not topmost.
enum class OpenDialog { Settings, About, ColourChooser, WidthMessage, SaveAs };

class SnipOverDialogTest : public DialogsTest, public testing::WithParamInterface<OpenDialog> {
protected:
    void TearDown() override {
        XDo("keyup Shift_L mouseup 1 sleep 0.05");
        DialogsTest::TearDown();
    }
    // Opens the dialog as a user would; null when it did not open.
    HWND Open(OpenDialog open) {
        switch (open) {
        case OpenDialog::Settings: return OpenSettings();
        case OpenDialog::About:
            if (!OpenTrayMenu()) return nullptr;
            TapUnicodeChar(L'\x00DC');  // "&Über Fenrik..."
            return WaitForDialog(kAboutCaption);
        case OpenDialog::ColourChooser: {
            HWND settings = OpenSettings();
            if (!settings) return nullptr;
            TapKey(VK_TAB);  // the colour button
            TapKey(VK_SPACE);
            return WaitForDialog(nullptr, settings);
        }
        case OpenDialog::WidthMessage: {
            HWND settings = OpenSettings();
            if (!settings) return nullptr;
            RetypeFocusedEdit("12abc");
            TapKey(VK_RETURN);
            return WaitForDialog(nullptr, settings);
        }
        case OpenDialog::SaveAs:
            if (!SnipRectangle(fenrik_, 100, 100, 199, 149, 4)) return nullptr;
            return OpenSaveAsDialog(fenrik_);
        }
        return nullptr;
    }
};

TEST_P(SnipOverDialogTest, TheSnipIsExactAndTheDialogStaysUsable) {
    Start();
    HWND dialog = Open(GetParam());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; }));
    PumpMessages(500);
    // From the screen beside the dialog's top-left corner (where the screen goes so far) into the
    // dialog, its caption included.
    RECT bounds;
    GetWindowRect(dialog, &bounds);
    const POINT from = {std::max(bounds.left - 30, 0L), std::max(bounds.top - 20, 0L)};
    const RECT area = {from.x, from.y, from.x + 120, from.y + 80};
    const Pixels before = ScreenPixels(area);
    ASSERT_EQ(before.width, 120);

    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    PumpMessages(300);
    ASSERT_TRUE(XDrag(area.left, area.top, area.right - 1, area.bottom - 1, 6, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); })) << "the drag snipped";
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, Framed(before, 4, RGB(255, 0, 0)), 0), 0);

    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; })) << "the dialog is in front again";
    EXPECT_FALSE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // It takes a click: its own button closes it.
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (!button) button = GetDlgItem(dialog, IDOK);
    RECT place;
    GetWindowRect(button, &place);
    ASSERT_TRUE(XClick((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    EXPECT_TRUE(WaitUntilClosed(dialog));
}

const char* const kDialogNames[] = {"SettingsDialog", "AboutBox", "ColourChooser", "WidthMessage", "SaveAsDialog"};
void PrintTo(OpenDialog open, std::ostream* os) { *os << kDialogNames[static_cast<int>(open)]; }
std::string DialogName(const testing::TestParamInfo<OpenDialog>& info) {
    return kDialogNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SnipOverDialogTest,
                         testing::Values(OpenDialog::Settings, OpenDialog::About, OpenDialog::ColourChooser,
                                         OpenDialog::WidthMessage, OpenDialog::SaveAs),
                         DialogName);

// The dialogs at the resolution of a plain desk and of one scaled to 150 %, set for the tool before
// it starts.
class DialogsAtDpiTest : public DialogsTest, public testing::WithParamInterface<DWORD> {
protected:
    int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(GetParam()), 96); }

    HWND OpenAbout() const {
        if (!OpenTrayMenu()) return nullptr;
        TapUnicodeChar(L'\x00DC');  // "&Über Fenrik..."
        return WaitForDialog(kAboutCaption);
    }

    // The texts of the dialog's labels and buttons that are wider than the part of their control
    // the dialog shows, each measured in the font its control draws with. A control whose font
    // cannot be read counts as cut off.
    std::vector<std::string> TextsCutOff(HWND dialog) const {
        HDC dc = CreateCompatibleDC(nullptr);
        RECT client;
        GetClientRect(dialog, &client);
        MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
        std::vector<std::string> cut;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char className[32] = {};
            GetClassNameA(child, className, sizeof className);
            const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
            std::string text = TextOf(child);
            // A label's last blank may wrap away.
            text.erase(text.find_last_not_of(' ') + 1);
            int margin = 0;
            if (lstrcmpiA(className, "Button") == 0) {
                const DWORD type = style & BS_TYPEMASK;
                // The box or circle with its gap, or the frame's corner, or the push button's edges.
                margin = Scaled(type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_GROUPBOX ? 16 : 6);
            } else if (lstrcmpiA(className, "Static") != 0 || (style & SS_TYPEMASK) == SS_ICON) {
                continue;
            }
            if (text.empty()) continue;
            LOGFONTW drawn;
            if (!ReadWindowFont(child, &drawn)) {
                cut.push_back(text + " (font unknown)");
                continue;
            }
            HFONT font = CreateFontIndirectW(&drawn);
            HGDIOBJ old = SelectObject(dc, font);
            RECT extent = {0, 0, 0, 0};
            DrawTextA(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
            SelectObject(dc, old);
            DeleteObject(font);
            RECT bounds;
            GetWindowRect(child, &bounds);
            const LONG shown = (bounds.right < client.right ? bounds.right : client.right) - bounds.left;
            if (extent.right + margin > shown) cut.push_back(text);
        }
        DeleteDC(dc);
        return cut;
    }

    ScreenDpiSetting dpi_{GetParam()};
};

TEST_P(DialogsAtDpiTest, NoTextIsCutOff) {
    Start();
    HWND settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(GetDlgItem(settings, IDC_PEN_WIDTH)) == "4"; }));
    EXPECT_EQ(TextsCutOff(settings), std::vector<std::string>{});
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntilClosed(settings));

    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(TextsCutOff(about), std::vector<std::string>{});
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntilClosed(about));
}

// The image drawn for the system's large-icon size, 32 pixels scaled to the resolution, pixel for
// pixel on the dialog's ground, not a smaller image stretched.
TEST_P(DialogsAtDpiTest, AboutBoxShowsTheIconImageOfItsSize) {
    Start();
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    const int size = Scaled(32);
    const Pixels expected = IconMapOver("tray_icon_" + std::to_string(size), GetSysColor(COLOR_BTNFACE));
    ASSERT_EQ(expected.width, size);
    HWND icon = GetWindow(about, GW_CHILD);
    RECT bounds;
    GetWindowRect(icon, &bounds);
    auto shown = [&] {
        Pixels pixels;
        pixels.width = pixels.height = size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) pixels.colors.push_back(ScreenPixel(bounds.left + x, bounds.top + y));
        return pixels;
    };
    // One step of rounding in the half-transparent edge.
    EXPECT_TRUE(WaitUntil([&] { return CountMismatches(shown(), expected, 1) == 0; }))
        << CountMismatches(shown(), expected, 1) << " pixels differ";
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntilClosed(about));
}

// The buttons of a caption are drawn with the glyphs of Wine's Marlett font, which the test
// environment puts into its prefix; without it the close button shows an "r".
TEST(CaptionFontTest, MarlettIsThereForTheCaptionButtons) {
    LOGFONTW wanted = {};
    wanted.lfHeight = -13;
    wanted.lfCharSet = SYMBOL_CHARSET;
    lstrcpyW(wanted.lfFaceName, L"Marlett");
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&wanted);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_STREQ(face, L"Marlett");
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogsAtDpiTest, testing::Values(96, 144),
                         [](const testing::TestParamInfo<DWORD>& info) { return std::to_string(info.param); });

}  // namespace
