// The real fenrik.exe: the hot key as the user sets it in the settings dialog with real keys (through
// the X server), read back from the registry and tried in another program; and a hot key that another
// program held at start-up, taken once it is free.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdint>
#include <ostream>
#include <string>

#include "app/capture_window.h"
#include "res/resource.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
    return text;
}

// The texts of a window's static controls, one after the other.
std::wstring StaticTexts(HWND window) {
    std::wstring texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") == 0) texts += TextOf(child);
    }
    return texts;
}

uint32_t FieldHotKey(HWND dialog) {
    DWORD_PTR value = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, IDC_HOTKEY), HKM_GETHOTKEY, 0, 0, SMTO_BLOCK, 2000, &value);
    return static_cast<uint32_t>(value);
}

// The window of another thread that has the keyboard focus.
HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Whether the thread of the window runs a menu's loop, which takes the keys.
bool InMenuMode(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

// A window of this test program that holds a hot key, as another program would.
class HotKeyHolder {
public:
    HotKeyHolder(UINT modifiers, UINT key)
        : window_(CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)),
          held_(RegisterHotKey(window_, 1, modifiers, key) != FALSE) {}
    ~HotKeyHolder() {
        LetGo();
        DestroyWindow(window_);
    }
    HotKeyHolder(const HotKeyHolder&) = delete;
    HotKeyHolder& operator=(const HotKeyHolder&) = delete;
    bool held() const { return held_; }
    void LetGo() {
        if (held_) UnregisterHotKey(window_, 1);
        held_ = false;
    }

private:
    HWND window_;
    bool held_;
};

// Whether another program may register the combination of a hot-key word now (the tool does not hold it).
bool IsFree(uint32_t hotKey) {
    UINT modifiers = 0;
    if (hotKey & (HOTKEYF_SHIFT << 8)) modifiers |= MOD_SHIFT;
    if (hotKey & (HOTKEYF_CONTROL << 8)) modifiers |= MOD_CONTROL;
    if (hotKey & (HOTKEYF_ALT << 8)) modifiers |= MOD_ALT;
    HotKeyHolder probe(modifiers, hotKey & 0xFF);
    return probe.held();
}

class HotKeyFieldTest : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }

    void Start() {
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    // The settings dialog with the focus in the hot-key field, reached as the user reaches it.
    HWND OpenAtHotKeyField() {
        HWND dialog = OpenSettingsDialog(fenrik_);
        if (!dialog) return nullptr;
        HWND field = GetDlgItem(dialog, IDC_HOTKEY);
        TapKeys({VK_TAB, 2});  // past the colour button
        return WaitUntil([&] { return FocusOf(dialog) == field; }) ? dialog : nullptr;
    }
    HWND WaitForBox(HWND owner) const {
        HWND box = nullptr;
        WaitUntil([&] { return (box = VisibleDialogOf(fenrik_.process(), nullptr, owner)) != nullptr; });
        return box;
    }
    static bool WaitUntilClosed(HWND window) {
        return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
    }

    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

struct FieldCase {
    const char* name;
    WORD key;
    UINT modifiers;   // MOD_* flags
    uint32_t shown;  // what the field holds then, and OK stores
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class HotKeyFieldKeysTest : public HotKeyFieldTest, public testing::WithParamInterface<FieldCase> {};

// A key that types is taken with Ctrl, so that typing it in another program still types it; a key
// that types nothing is taken as pressed.
TEST_P(HotKeyFieldKeysTest, TheFieldTakesWhatLeavesTypingAlone) {
    const FieldCase& c = GetParam();
    Start();
    HWND dialog = OpenAtHotKeyField();
    ASSERT_NE(dialog, nullptr);
    TapKey(c.key, c.modifiers);
    EXPECT_TRUE(WaitUntil([&] { return FieldHotKey(dialog) == c.shown; })) << std::hex << FieldHotKey(dialog);
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(dialog)) << "OK takes it without a question";
    EXPECT_EQ(ReadDwordValue("HotKey"), c.shown);
    EXPECT_FALSE(IsFree(c.shown)) << "the tool holds it";

    // Typed into another program, the letter arrives and no capture starts.
    HWND edit = CreateWindowA("edit", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 200, 200, 300, 30, nullptr, nullptr,
                              nullptr, nullptr);
    // In front once the tool's dialog has closed and given the front back to the tool's own windows.
    ASSERT_TRUE(WaitUntil([&] {
        if (GetForegroundWindow() != edit) SetForegroundWindow(edit);
        PumpMessages(100);
        return GetForegroundWindow() == edit;
    }));
    SetFocus(edit);
    TypeText("xay");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(edit) == L"xay"; })) << "typed: " << testing::PrintToString(TextOf(edit));
    EXPECT_FALSE(IsWindowVisible(window_));
    DestroyWindow(edit);
}

INSTANTIATE_TEST_SUITE_P(Keys, HotKeyFieldKeysTest,
                         testing::Values(FieldCase{"Letter", 'A', 0, 0x0241},
                                         FieldCase{"ShiftLetter", 'A', MOD_SHIFT, 0x0341},
                                         FieldCase{"CtrlLetter", 'A', MOD_CONTROL, 0x0241},
                                         FieldCase{"AltLetter", 'Q', MOD_ALT, 0x0451}, FieldCase{"F5", VK_F5, 0, 0x0074},
                                         FieldCase{"ShiftF5", VK_F5, MOD_SHIFT, 0x0174},
                                         FieldCase{"PrintScreen", VK_SNAPSHOT, 0, 0x002C},
                                         FieldCase{"Pause", VK_PAUSE, 0, 0x0013}),
                         [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// A hot key that types, as an earlier version stored it: OK says why it can't stay, and the dialog
// stays open with it.
TEST_F(HotKeyFieldTest, AStoredTypingKeyIsRefusedAtOk) {
    WriteDwordValue("HotKey", 0x0041);
    Start();
    HWND dialog = OpenSettingsDialog(fenrik_);
    ASSERT_NE(dialog, nullptr);
    TapKey(VK_RETURN);
    HWND box = WaitForBox(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), L"Fenrik");
    EXPECT_EQ(StaticTexts(box),
              L"Diese Taste schreibt in jedem Programm. W\u00E4hlen Sie eine Kombination mit Strg oder Alt, oder "
              L"eine Funktionstaste.");
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntilClosed(box));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
    EXPECT_EQ(FieldHotKey(dialog), 0x0041u);
    EXPECT_EQ(CountSettingsValues(), 1) << "nothing stored";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitUntilClosed(dialog));
}

// Another program holds the combination pressed, which then never reaches the field: OK asks before
// the tool goes without a hot key; "Nein", the default, keeps the key set before.
TEST_F(HotKeyFieldTest, AnEmptyFieldIsAskedAboutAndNoKeepsTheHotKey) {
    HotKeyHolder other(MOD_CONTROL | MOD_SHIFT, 'K');
    ASSERT_TRUE(other.held());
    Start();
    const wchar_t question[] =
        L"Ohne Tastenk\u00FCrzel l\u00E4sst sich Fenrik nur \u00FCber sein Symbol in der Systray starten. Trotzdem "
        L"\u00FCbernehmen?";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Ja" : "Nein");
        HWND dialog = OpenAtHotKeyField();
        ASSERT_NE(dialog, nullptr);
        TapKey('K', MOD_CONTROL | MOD_SHIFT);
        EXPECT_TRUE(WaitUntil([&] { return FieldHotKey(dialog) == 0; }));
        TapKey(VK_RETURN);
        HWND box = WaitForBox(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(StaticTexts(box), question);
        EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
        if (yes) {
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, IDYES)));
        } else {
            TapKey(VK_RETURN);  // the default button
        }
        ASSERT_TRUE(WaitUntilClosed(box));
        if (yes) {
            ASSERT_TRUE(WaitUntilClosed(dialog));
            EXPECT_EQ(ReadDwordValue("HotKey"), 0u);
            EXPECT_TRUE(IsFree(0x7A)) << "F11 is let go";
            break;
        }
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
        EXPECT_TRUE(WaitUntil([&] { return FieldHotKey(dialog) == 0x7A; })) << "with F11 in the field again";
        EXPECT_EQ(CountSettingsValues(), 0) << "nothing stored";
        TapKey(VK_RETURN);
        ASSERT_TRUE(WaitUntilClosed(dialog));
        EXPECT_EQ(ReadDwordValue("HotKey"), 0x7Au);
        TapKey(VK_F11);
        EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window_); })) << "F11 captures";
        TapKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    }
}

enum class IconUse { Press, Menu };
void PrintTo(IconUse use, std::ostream* os) { *os << (use == IconUse::Press ? "Press" : "Menu"); }

class HotKeyFreedTest : public testing::TestWithParam<IconUse> {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
};

// F11 is held by another program when the tool starts, and let go later: the next use of the icon
// takes it, and from then on F11 captures.
TEST_P(HotKeyFreedTest, TheNextUseOfTheIconTakesIt) {
    HotKeyHolder other(0, VK_F11);
    ASSERT_TRUE(other.held());
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    const HWND window = fenrik.captureWindow();
    EXPECT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; }, 8000)) << "the balloon says it is taken";
    other.LetGo();
    TapKey(VK_F11);
    PumpMessages(500);
    ASSERT_FALSE(IsWindowVisible(window)) << "nothing has taken F11 yet";

    if (GetParam() == IconUse::Press) {
        PostMessageA(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window); }));
        TapKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
    } else {
        PostMessageA(window, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
        ASSERT_TRUE(WaitUntil([] { return OpenPopupMenu() != nullptr; }));
        // TapKey gives the X focus to the menu: an Escape through X to whichever window had the
        // focus reached the open tray menu in some runs only.
        ASSERT_TRUE(WaitUntil([&] { return InMenuMode(window); }));
        TapKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([] { return OpenPopupMenu() == nullptr; }));
    }
    EXPECT_FALSE(IsFree(0x7A)) << "the tool holds F11";
    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window); })) << "F11 captures";
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
}

// While another program still holds F11, a press on the icon tries again without a word: the
// start-up balloon said it once.
TEST(HotKeyStillTakenTest, APressOnTheIconShowsNoBalloonAgain) {
    DeleteSettingsKey();
    HotKeyHolder other(0, VK_F11);
    ASSERT_TRUE(other.held());
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    const HWND window = fenrik.captureWindow();
    ASSERT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; }, 8000));
    // Wine shows a balloon for 10 s at least.
    ASSERT_TRUE(WaitUntil([] { return VisibleBalloon() == nullptr; }, 40000));
    PostMessageA(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window); }));
    ASSERT_TRUE(XDo("key Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
    // Wine puts a balloon up to 2 s after it is asked for.
    EXPECT_FALSE(WaitUntil([] { return VisibleBalloon() != nullptr; }, 3000));
    DeleteSettingsKey();
}

INSTANTIATE_TEST_SUITE_P(Icon, HotKeyFreedTest, testing::Values(IconUse::Press, IconUse::Menu),
                         [](const testing::TestParamInfo<IconUse>& info) {
                             return std::string(info.param == IconUse::Press ? "Press" : "Menu");
                         });

}  // namespace
