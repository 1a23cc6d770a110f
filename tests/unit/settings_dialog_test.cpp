// The settings dialog and the About box from the test program's resources, driven from inside their
// modal loops, with the stored values read straight from the registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <colordlg.h>
#include <commctrl.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/capture_window.h"
#include "res/resource.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "tests/support/import_hook.h"
#include "tests/support/pixels.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

const char kSettingsCaption[] = "Fenrik Einstellungen";
// The sharp s is one byte of the Windows-1252 code page, because the box's text is read back
// through the ANSI functions. The space after it ends the hex escape.
const char kWidthMessage[] = "Die Strichbreite mu\xDF zwischen 0 und 100 liegen!";

// The zeroed buffer gives an empty string when the call fails. A longer name is cut at 63
// characters, which is ample for the dialog, button and static classes compared here.
std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Cut at 255 characters, so an expected text compared with this result must stay below that
// length.
std::string TextOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Serves both the thread's windows and a dialog's children: the LPARAM carries the address of the
// caller's vector, and TRUE keeps the enumeration going to the end.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The dialogs this thread has open.
std::vector<HWND> ThreadDialogs() {
    std::vector<HWND> windows, dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    // #32770 is the system's window class for dialogs, which message boxes and the colour chooser
    // have too. Hidden windows are left out, so a step doesn't act on a dialog before it is shown.
    for (HWND window : windows)
        if (ClassOf(window) == "#32770" && IsWindowVisible(window)) dialogs.push_back(window);
    return dialogs;
}

// The open dialog of this thread with the given caption; with a null caption, the one `owner` owns.
HWND FindDialog(const char* caption, HWND owner = nullptr) {
    // The caption must match as a whole: "Fenrik" finds the message box and not "Fenrik
    // Einstellungen". Looking by owner suits the colour chooser, whose caption comes from the
    // system in its own language.
    for (HWND dialog : ThreadDialogs())
        if (caption ? TextOf(dialog) == caption : GetWindow(dialog, GW_OWNER) == owner) return dialog;
    return nullptr;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    // EnumChildWindows also descends into children of children, so the list isn't limited to the
    // direct ones.
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

// What a click on a dialog's button delivers.
void Press(HWND dialog, int id) {
    // Posted, not sent: the command may open another modal loop, and a sent one would keep the
    // calling step inside it. The script would then not have advanced, and the next tick would run
    // the same step again. Posting lets the step return first.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The dialog's controls as plain values, taken while it is open so that a test can check them
// after its windows are gone.
struct ControlState {
    std::string width;
    bool includeUrl = false;
    UINT hotKey = 0;
    bool rect = false;
    bool freehand = false;
};

ControlState ReadControls(HWND dialog) {
    ControlState state;
    char width[64] = {};
    GetDlgItemTextA(dialog, IDC_PEN_WIDTH, width, sizeof width);
    state.width = width;
    state.includeUrl = IsDlgButtonChecked(dialog, IDC_INCLUDE_URL) == BST_CHECKED;
    // The control answers with the virtual key in the low byte and the modifier flags in the byte
    // above: 0x0278 is Ctrl (0x02) with F9 (0x78).
    state.hotKey = static_cast<UINT>(SendDlgItemMessageA(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0));
    state.rect = IsDlgButtonChecked(dialog, IDC_SHIFT_RECT) == BST_CHECKED;
    state.freehand = IsDlgButtonChecked(dialog, IDC_SHIFT_FREEHAND) == BST_CHECKED;
    return state;
}

// The defaults stand for no box at all. ReadMessageBox sets `shown`, so a test must check it
// before the other fields mean anything.
struct MessageBoxSeen {
    bool shown = false;
    std::string text;
    HWND owner = nullptr;
    bool errorIcon = false;
    int buttons = 0;
};

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.shown = true;
    seen.owner = GetWindow(box, GW_OWNER);
    // A message box offers no way to ask for its contents, so they are told apart by its visible
    // children: the buttons are counted, and the statics are either the icon or the text.
    for (HWND child : Children(box)) {
        if (!IsWindowVisible(child)) continue;
        const std::string name = ClassOf(child);
        if (name == "Button") ++seen.buttons;
        if (name != "Static") continue;
        // The static's type is a number in the low style bits and not a flag of its own, so the
        // mask is needed before comparing.
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            // LoadIcon returns a shared handle for a system icon, which makes comparing handles
            // enough to recognise the error icon.
            seen.errorIcon =
                reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == LoadIconA(nullptr, IDI_ERROR);
        } else if (!TextOf(child).empty()) {
            seen.text = TextOf(child);
        }
    }
    return seen;
}

// Steps that a test takes inside the dialogs' modal loops, one timer tick at a time: a step returns
// false while the window it needs is not up yet. Should a step never come true, everything this
// thread shows is closed, so that a broken dialog fails the test instead of hanging it.
class ModalScript {
public:
    using Step = std::function<bool()>;
    // The timer has no window, so its ticks are dispatched by whichever message loop this thread
    // is running, the modal ones included. The script must therefore exist before the dialog is
    // opened, as ShowModal doesn't return until the dialog closes. current_ is set first because
    // Tick gets no other way to the object.
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, Tick);
    }
    ~ModalScript() {
        // The timer goes before the steps, which hold references to the test's local variables.
        // Should a tick still be queued, Tick finds current_ null and does nothing.
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    // False also when later steps were not needed. Run leaves its message box steps waiting when
    // no box comes up, so it doesn't check this.
    bool finished() const { return next_ == steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalScript* self = current_;
        // The timer runs on until the destructor, so ticks after the last step must be ignored
        // before steps_ is indexed.
        if (!self || self->finished()) return;
        // next_ advances only after the step has returned. A step must therefore not enter a
        // message loop itself, or a tick inside that loop would start it a second time.
        if (self->steps_[self->next_]()) {
            ++self->next_;
            // The patience is counted for each step anew, not for the whole script.
            self->ticks_ = 0;
        } else if (++self->ticks_ > 300) {
            // Reached at the 301st failed try in a row, about nine seconds at 30 ms a tick. ticks_
            // is not reset here, so each further tick closes what is still open, such as a dialog
            // that was waiting for a box above it. 99 is a result of its own, apart from the 1
            // that the About box must return.
            for (HWND dialog : ThreadDialogs()) EndDialog(dialog, 99);
        }
    }
    // One script at a time: a second one alive would take over the ticks of the first, and its
    // destructor would leave the first without any.
    static ModalScript* current_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    UINT_PTR timer_ = 0;
};
ModalScript* ModalScript::current_ = nullptr;

class SettingsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // With the key gone, LoadSettings leaves the defaults in memory, among them pen width 4
        // and F11 as the hot key. The tests rely on both these values and the empty registry.
        DeleteSettingsKey();
        LoadSettings();
    }
    void TearDown() override { DeleteSettingsKey(); }

    // Opens the dialog, records its controls, lets `edit` change them, presses `button` and, should a
    // message box come up, records and closes it and then cancels the dialog. Returns ShowModal's result.
    bool Run(const std::function<void(HWND)>& edit, int button = IDOK) {
        // Looked up afresh in each step rather than kept, since the dialog may not be up yet at
        // the first tick or may be gone at a later one.
        auto openDialog = [] { return FindDialog(kSettingsCaption); };
        ModalScript script({
            [&] {
                HWND dialog = openDialog();
                if (!dialog) return false;
                dialog_ = dialog;
                // Read before `edit` runs, so opened_ holds what the dialog itself put into its
                // controls.
                opened_ = ReadControls(dialog);
                if (edit) edit(dialog);
                Press(dialog, button);
                return true;
            },
            [&] {
                // When OK or Cancel closes the dialog without a message, this step simply stays
                // unfulfilled: ShowModal returns, and the script is destroyed with its last two
                // steps untaken. message_.shown is then still false.
                HWND box = FindDialog("Fenrik");
                if (!box) return false;
                message_ = ReadMessageBox(box);
                Press(box, IDOK);
                return true;
            },
            [&] {
                HWND dialog = openDialog();
                // The box was only posted its OK, so it may still be up at this tick. Waiting for
                // it to go makes sure that the controls are read, and Cancel is pressed, in a
                // dialog that is active again.
                if (!dialog || FindDialog("Fenrik")) return false;
                afterMessage_ = ReadControls(dialog);
                Press(dialog, IDCANCEL);
                return true;
            },
        });
        SettingsDialog dialog;
        // Blocks until the dialog closes; the steps above run inside this call. `script` is
        // destroyed only after it, together with the references to the lambda and the parameters.
        return dialog.ShowModal(AppInstance, nullptr);
    }

    SettingsGuard settings_;
    HWND dialog_ = nullptr;  // recorded while open; compared, never used, afterwards
    ControlState opened_, afterMessage_;
    MessageBoxSeen message_;
};

struct WidthCase {
    const char* label;
    const char* input;
    bool accepted;
};

// GoogleTest finds this overload through the argument's namespace and prints the label in place of
// the bytes of the struct.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.label; }

class PenWidthInputTest : public SettingsDialogTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(PenWidthInputTest, AcceptsZeroToHundredAndRefusesAnythingElse) {
    const WidthCase& c = GetParam();
    const bool result = Run([&](HWND dialog) { SetDlgItemTextA(dialog, IDC_PEN_WIDTH, c.input); });
    // The default from SetUp, recorded before the case's input went in.
    EXPECT_EQ(opened_.width, "4");
    if (c.accepted) {
        EXPECT_TRUE(result);
        EXPECT_FALSE(message_.shown);
        // stoi is reached by the accepted inputs alone; it would throw for the empty one. The
        // value is checked in the registry and in memory, since OK must update both.
        EXPECT_EQ(ReadDwordValue("PenWidth"), static_cast<uint32_t>(std::stoi(c.input)));
        EXPECT_EQ(Settings.PenWidth, std::stoi(c.input));
        // OK writes all five settings although the test changed one.
        EXPECT_EQ(CountSettingsValues(), 5);
        return;
    }
    EXPECT_FALSE(result) << "cancelled after the message";
    ASSERT_TRUE(message_.shown);
    EXPECT_EQ(message_.text, kWidthMessage);
    EXPECT_TRUE(message_.errorIcon);
    EXPECT_EQ(message_.buttons, 1);
    EXPECT_EQ(message_.owner, dialog_) << "owned by the settings dialog";
    EXPECT_EQ(afterMessage_.width, c.input) << "the dialog stays open with the input as it was";
    // The refusal comes before anything is written: not even the four valid settings are stored,
    // and the width in memory keeps its default.
    EXPECT_EQ(CountSettingsValues(), 0);
    EXPECT_EQ(Settings.PenWidth, 4);
}

// The label becomes part of the test's name, where only letters, digits and underscores are
// allowed and duplicates are not. Hence "MinusSign" and not the input itself.
INSTANTIATE_TEST_SUITE_P(Inputs, PenWidthInputTest,
                         testing::Values(WidthCase{"Zero", "0", true}, WidthCase{"Hundred", "100", true},
                                         WidthCase{"AboveRange", "101", false}, WidthCase{"Empty", "", false},
                                         WidthCase{"MinusSign", "-1", false},
                                         WidthCase{"TrailingLetters", "12abc", false}),
                         [](const testing::TestParamInfo<WidthCase>& info) { return info.param.label; });

struct WidthTextCase {
    const char* text;
    bool valid;
    int32_t width;
};

// A key-name lookup that shows what it was asked for.
std::wstring NameWithExtendedMark(UINT key, bool extended) {
    // The lookup returns the key's number in decimal, which makes the expected names independent
    // of the keyboard layout. The empty name for 0x7B leads HotKeyName to its fallback "Taste
    // 123".
    if (key == 0x7B) return L"";        // a key without a name
    if (key == 0x5A) return L"\u0416";  // a Cyrillic key name
    return std::wstring(extended ? L"ext-" : L"") + std::to_wstring(key);
}

TEST(HotKeyNameTest, ModifiersInWindowsWordsThenTheKeysName) {
    // The low byte is the key; in the byte above, 1 is Shift, 2 Ctrl, 4 Alt and 8 the extended
    // flag. 0x0741 has 7 = 1 + 2 + 4 and key 0x41 = 65, which gives "Strg+Alt+Umschalt+65": the
    // order of the words is fixed and isn't that of the bits.
    const struct {
        uint32_t hotKey;
        const wchar_t* name;
    } cases[] = {
        {0x007A, L"122"},
        {0x027A, L"Strg+122"},
        {0x047A, L"Alt+122"},
        {0x017A, L"Umschalt+122"},
        {0x0741, L"Strg+Alt+Umschalt+65"},
        {0x0841, L"ext-65"},       // the extended flag of the hot-key control
        {0x0224, L"Strg+ext-36"},  // Home, without the flag: still the extended key, not keypad 7
        {0x0067, L"103"},          // keypad 7 itself
        {0x002E, L"ext-46"},       // Delete
        {0x006F, L"ext-111"},      // keypad divide
        {0x007B, L"Taste 123"},
        {0x025A, L"Strg+\u0416"},
        {0x1007A, L"122"},  // bits above the flags byte are no modifiers
    };
    for (const auto& c : cases) EXPECT_EQ(HotKeyName(c.hotKey, NameWithExtendedMark), c.name) << c.hotKey;
    // The system's names: the extended flag tells Home from keypad 7.
    EXPECT_EQ(SystemKeyName(VK_F11, false), L"F11");
    // Compared with each other and not with literal words, because the names depend on the layout
    // and language in use.
    EXPECT_NE(SystemKeyName(VK_HOME, true), SystemKeyName(VK_HOME, false));
}

TEST(PenWidthFromTextTest, WholeNumbersFromZeroToHundredOnly) {
    // Leading spaces are skipped, but a leading tab, a sign and anything after the digits are
    // refused. The twenty nines stand for a number too large for the result type, which must be
    // refused and not wrap into the range.
    const WidthTextCase cases[] = {
        {"0", true, 0},    {"100", true, 100}, {"4", true, 4},      {"  7", true, 7},
        {"007", true, 7},  {"101", false, 0},  {"", false, 0},      {" ", false, 0},
        {"-1", false, 0},  {"+5", false, 0},   {"12abc", false, 0}, {"12 ", false, 0},
        {"1 2", false, 0}, {"0x10", false, 0}, {"\t5", false, 0},   {"99999999999999999999", false, 0},
    };
    for (const WidthTextCase& c : cases) {
        // Starts at a value no valid text can give. Still -1 after a refusal, it proves that the
        // function leaves its output alone when it returns false.
        int32_t width = -1;
        EXPECT_EQ(PenWidthFromText(c.text, &width), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(width, c.valid ? c.width : -1) << '"' << c.text << '"';
    }
}

// One value put into the registry under `name`, the controls it must lead to, and what OK must
// write back. The other settings have their defaults, so `opened` lists those as well.
struct StoredCase {
    const char* label;
    const char* name;
    uint32_t stored;
    ControlState opened;
    uint32_t written;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.label; }

class StoredValueOpensTest : public SettingsDialogTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueOpensTest, ShowsTheValueAndOkWritesItNormalised) {
    const StoredCase& c = GetParam();
    WriteDwordValue(c.name, c.stored);
    // SetUp has already loaded the defaults, so the value just written needs a second load to
    // reach the dialog.
    LoadSettings();
    EXPECT_TRUE(Run(nullptr));
    EXPECT_EQ(opened_.width, c.opened.width);
    EXPECT_EQ(opened_.includeUrl, c.opened.includeUrl);
    EXPECT_EQ(opened_.hotKey, c.opened.hotKey);
    EXPECT_EQ(opened_.rect, c.opened.rect);
    EXPECT_EQ(opened_.freehand, c.opened.freehand);
    // An odd stored value is replaced by the one the controls show: SelectMode 7 opens as the
    // rectangle and is written as 1, IfIncludeURL 5 becomes 1. The width 0xFFFFFFFF is -1 as a
    // signed number, opens as 0 and is stored as 0.
    EXPECT_EQ(ReadDwordValue(c.name), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueOpensTest,
    testing::Values(StoredCase{"SelectModeSeven", "SelectMode", 7, {"4", true, 0x7A, true, false}, 1},
                    StoredCase{"SelectModeTwo", "SelectMode", 2, {"4", true, 0x7A, false, true}, 2},
                    StoredCase{"IncludeUrlFive", "IfIncludeURL", 5, {"4", true, 0x7A, true, false}, 1},
                    StoredCase{"IncludeUrlOff", "IfIncludeURL", 0, {"4", false, 0x7A, true, false}, 0},
                    StoredCase{"NegativeWidth", "PenWidth", 0xFFFFFFFF, {"0", true, 0x7A, true, false}, 0},
                    StoredCase{"HotKeyWithModifiers", "HotKey", 0x0641, {"4", true, 0x0641, true, false}, 0x0641}),
    [](const testing::TestParamInfo<StoredCase>& info) { return info.param.label; });

TEST_F(SettingsDialogTest, WidthOutOfRangeInMemoryOpensBounded) {
    // Set directly in memory, past LoadSettings, so the bounds must be applied when the dialog
    // opens. Cancel keeps the two rounds apart from the registry.
    for (const auto& [inMemory, shown] : {std::pair<int32_t, const char*>{250, "100"}, {-5, "0"}}) {
        Settings.PenWidth = inMemory;
        Run(nullptr, IDCANCEL);
        EXPECT_EQ(opened_.width, shown) << inMemory;
    }
}

TEST_F(SettingsDialogTest, OkWithoutChangesWritesAllFiveValues) {
    WriteDwordValue("PenWidth", 17);
    WriteDwordValue("PenColor", 0x00123456);
    WriteDwordValue("IfIncludeURL", 0);
    WriteDwordValue("HotKey", 0x0278);
    WriteDwordValue("SelectMode", 2);
    WriteDwordValue("JpegQuality", 55);
    LoadSettings();
    // The values now exist in memory only. Finding all five afterwards shows that OK writes each
    // of them, changed or not. JpegQuality was loaded too but has no control here, and it must
    // stay absent.
    DeleteSettingsKey();
    EXPECT_TRUE(Run(nullptr));
    EXPECT_EQ(CountSettingsValues(), 5);
    EXPECT_EQ(ReadDwordValue("PenWidth"), 17u);
    EXPECT_EQ(ReadDwordValue("PenColor"), 0x00123456u);
    EXPECT_EQ(ReadDwordValue("IfIncludeURL"), 0u);
    EXPECT_EQ(ReadDwordValue("HotKey"), 0x0278u);
    EXPECT_EQ(ReadDwordValue("SelectMode"), 2u);
    EXPECT_EQ(ReadDwordValue("JpegQuality"), std::nullopt);
}

TEST_F(SettingsDialogTest, CancelStoresNothing) {
    // Both an edit field and a check box are changed first, so values that stay at their defaults
    // show that Cancel discards the edits.
    EXPECT_FALSE(Run(
        [](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_PEN_WIDTH, "55");
            CheckDlgButton(dialog, IDC_INCLUDE_URL, BST_UNCHECKED);
        },
        IDCANCEL));
    EXPECT_EQ(CountSettingsValues(), 0);
    EXPECT_EQ(Settings.PenWidth, 4);
    EXPECT_EQ(Settings.IfIncludeURL, 1u);
}

TEST_F(SettingsDialogTest, SpinRunsFromZeroToHundredWithTheEditAsBuddy) {
    // Filled inside the dialog, since the controls can be asked for their range and buddy only
    // while they exist. After Run the handles are merely compared.
    HWND spin = nullptr, edit = nullptr, buddy = nullptr;
    LRESULT range = 0;
    Run(
        [&](HWND dialog) {
            spin = GetDlgItem(dialog, IDC_PEN_WIDTH_SPIN);
            edit = GetDlgItem(dialog, IDC_PEN_WIDTH);
            range = SendMessageA(spin, UDM_GETRANGE, 0, 0);
            buddy = reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0));
        },
        IDCANCEL);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(range, MAKELONG(100, 0)) << "upper limit in the low word";
    EXPECT_EQ(buddy, edit);
}

// The chosen colour, through the chooser's red field, reaches the registry only through OK; the
// custom colour added in the chooser stays in the process-wide array.
TEST_F(SettingsDialogTest, ChosenColourIsStoredOnlyByOk) {
    WriteDwordValue("PenColor", 0x00123456);
    LoadSettings();
    // One object for both runs: the second must start again from the stored colour.
    SettingsDialog dialog;
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        // The array outlives each dialog. Clearing it makes the check of its first entry tell
        // about this round and not the one before.
        std::fill(std::begin(CustomColors), std::end(CustomColors), 0);
        HWND settings = nullptr;
        COLORREF before = CLR_INVALID, after = CLR_INVALID;
        // Made anew in each round and destroyed at its end, before the next round's script takes
        // its place. The object's EditedColor is read directly because no control shows it as
        // text.
        ModalScript script({
            [&] {
                if (!(settings = FindDialog(kSettingsCaption))) return false;
                before = dialog.EditedColor;
                Press(settings, IDC_PEN_COLOR);
                return true;
            },
            [&] {
                HWND chooser = FindDialog(nullptr, settings);
                if (!chooser) return false;
                // A COLORREF is 0x00BBGGRR, so red is the lowest byte: 0x00123456 with red 200
                // (0xC8) becomes 0x001234C8, with green and blue kept.
                SetDlgItemInt(chooser, COLOR_RED, 200, FALSE);
                Press(chooser, COLOR_ADD);
                Press(chooser, IDOK);
                return true;
            },
            [&] {
                // The chooser's result is taken over once it has closed, so EditedColor is read
                // only when the settings dialog owns no dialog any more.
                if (FindDialog(nullptr, settings)) return false;
                after = dialog.EditedColor;
                Press(settings, button);
                return true;
            },
        });
        EXPECT_EQ(dialog.ShowModal(AppInstance, nullptr), button == IDOK);
        EXPECT_TRUE(script.finished());
        // In the second round this holds only if ShowModal starts again from the settings, because
        // the cancelled round left 0x001234C8 in the same object.
        EXPECT_EQ(before, 0x00123456u);
        EXPECT_EQ(after, 0x001234C8u);
        EXPECT_EQ(CustomColors[0], 0x001234C8u);
        EXPECT_EQ(ReadDwordValue("PenColor"), button == IDOK ? 0x001234C8u : 0x00123456u);
    }
}

// A registry that will not store the settings, as for a standard user under policy: the key can't
// be opened, or it refuses the writes of every value or of one (null: every one).
const char* refusedValue = nullptr;
// RefuseWrite replaces a plain API function and can't capture anything, so it reaches the hook
// through this pointer. It is valid only while that hook exists, so the test sets it after
// installing and clears it before the block ends.
ImportHook* refuseHook = nullptr;

LONG WINAPI RefuseKey(HKEY, LPCSTR, PHKEY key) {
    *key = nullptr;
    // A failed open reports its error and gives no key, hence the null beforehand.
    return ERROR_ACCESS_DENIED;
}

LONG WINAPI RefuseWrite(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    if (!refusedValue || std::string(name) == refusedValue) return ERROR_ACCESS_DENIED;
    // Goes through the saved original function. The value names are ANSI strings compared by
    // content, so the other settings really reach the registry.
    return refuseHook->original<decltype(&RegSetValueExA)>()(key, name, reserved, type, data, size);
}

// The message boxes asked for, recorded instead of shown.
struct MessageBoxCall {
    HWND owner;
    // Copies, because the texts passed to the box need not outlive the call.
    std::wstring text, caption;
    UINT type;
};
// Shared by both replacements of MessageBoxW, so each test empties it before it opens a dialog.
std::vector<MessageBoxCall> boxesAsked;

int WINAPI RecordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    boxesAsked.push_back({owner, text, caption, type});
    // Returns at once, as if the user had clicked OK. No box and no further modal loop come up,
    // and the script needs no step for them.
    return IDOK;
}

TEST_F(SettingsDialogTest, ASettingThatCannotBeStoredSaysSoAndTheChosenValuesAreInUse) {
    // `refused` is handed to RefuseWrite and is null where all writes or the key itself fail. One
    // refused value leaves 4 of the 5 stored, whatever its place in the order: the dialog must go
    // on writing after a failure.
    const struct {
        const char* name;
        const char* function;
        void* replacement;
        const char* refused;
        int valuesStored;
    } cases[] = {
        {"the key cannot be opened", "RegCreateKeyA", reinterpret_cast<void*>(RefuseKey), nullptr, 0},
        {"every write is refused", "RegSetValueExA", reinterpret_cast<void*>(RefuseWrite), nullptr, 0},
        {"only PenWidth is refused", "RegSetValueExA", reinterpret_cast<void*>(RefuseWrite), "PenWidth", 4},
        {"only PenColor is refused", "RegSetValueExA", reinterpret_cast<void*>(RefuseWrite), "PenColor", 4},
        {"only IfIncludeURL is refused", "RegSetValueExA", reinterpret_cast<void*>(RefuseWrite), "IfIncludeURL", 4},
        {"only HotKey is refused", "RegSetValueExA", reinterpret_cast<void*>(RefuseWrite), "HotKey", 4},
        {"only SelectMode, the last, is refused", "RegSetValueExA", reinterpret_cast<void*>(RefuseWrite), "SelectMode",
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteSettingsKey();
        LoadSettings();
        boxesAsked.clear();
        refusedValue = c.refused;
        HWND settings = nullptr;
        bool closed = false;
        {
            // The hooks last for this block only. What the checks need afterwards, `settings` and
            // `closed`, is declared outside it.
            ImportHook refuse("advapi32.dll", c.function, c.replacement);
            ImportHook box("user32.dll", "MessageBoxW", reinterpret_cast<void*>(RecordMessageBox));
            ASSERT_TRUE(refuse.installed() && box.installed());
            refuseHook = &refuse;
            ModalScript script({[&] {
                if (!(settings = FindDialog(kSettingsCaption))) return false;
                SetDlgItemTextA(settings, IDC_PEN_WIDTH, "33");
                CheckDlgButton(settings, IDC_INCLUDE_URL, BST_UNCHECKED);
                // Ctrl+F9 is an acceptable hot key, so no other box can get between and spoil the
                // count of one.
                SendDlgItemMessageA(settings, IDC_HOTKEY, HKM_SETHOTKEY, 0x0278, 0);
                CheckRadioButton(settings, IDC_SHIFT_RECT, IDC_SHIFT_FREEHAND, IDC_SHIFT_FREEHAND);
                Press(settings, IDOK);
                return true;
            }});
            SettingsDialog dialog;
            closed = dialog.ShowModal(AppInstance, nullptr);
            refuseHook = nullptr;
        }
        EXPECT_TRUE(closed) << "closed as by OK: the values are taken";
        ASSERT_EQ(boxesAsked.size(), 1u) << "one warning for all values";
        EXPECT_EQ(boxesAsked[0].owner, settings) << "owned by the settings dialog";
        EXPECT_EQ(boxesAsked[0].text,
                  L"Die Einstellungen konnten nicht gespeichert werden. Sie gelten, bis Fenrik beendet wird.");
        EXPECT_EQ(boxesAsked[0].caption, L"Fenrik");
        // MB_OK is zero, so a warning with a single OK button has no more than the icon flag.
        EXPECT_EQ(boxesAsked[0].type, static_cast<UINT>(MB_ICONWARNING));
        // The four settings below differ from their defaults, which shows that the refused writes
        // don't undo what is in memory.
        EXPECT_EQ(Settings.PenWidth, 33);
        EXPECT_EQ(Settings.IfIncludeURL, 0u);
        EXPECT_EQ(Settings.HotKey, 0x0278u);
        EXPECT_EQ(Settings.SelectMode, 2);
        EXPECT_EQ(CountSettingsValues(), c.valuesStored);
    }
    // Back to the initial value, so the name from the last case doesn't stay behind for other
    // users of RefuseWrite.
    refusedValue = nullptr;
}

TEST(AcceptableHotKeyTest, KeysThatTypeNeedCtrlOrAlt) {
    // Same coding as above, flags over key. Shift alone doesn't make a typing key acceptable, but
    // Shift with Ctrl does: 0x0141 is refused and 0x0341, with 3 = 1 + 2, is accepted. The
    // function keys run from 0x70 to 0x87, so 0x88 checks the upper end.
    const struct {
        uint32_t hotKey;
        bool acceptable;
    } cases[] = {
        {0x0000, true},                                     // none: asked about at OK, not refused
        {0x0041, false}, {0x0141, false}, {0x0031, false},  // a letter, Shift+letter, a digit
        {0x0241, true},  {0x0441, true},  {0x0641, true},  {0x0341, true},
        {0x0020, false}, {0x000D, false}, {0x010D, false}, {0x0027, false},  // Space, Enter, Shift+Enter, Right
        {0x0060, false}, {0x006F, false}, {0x0841, false},  // the keypad's 0 and /, the extended flag alone
        {0x0070, true},  {0x007A, true},  {0x0087, true},  {0x0088, false},  // F1, F11, F24, the code after F24
        {0x017A, true},  {0x002C, true},  {0x0013, true},  {0x0091, true},   // Shift+F11, Druck, Pause, Rollen
    };
    // Printed in hexadecimal so that a failure can be found in the table.
    for (const auto& c : cases) EXPECT_EQ(IsAcceptableHotKey(c.hotKey), c.acceptable) << std::hex << c.hotKey;
}

// The message boxes of OK, answered as a case says: the types the user sees and the answers' effects.
int boxAnswer = IDOK;
// Like RecordMessageBox, but the answer comes from the case, since OK behaves differently after
// Yes and No.
int WINAPI AnswerMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    boxesAsked.push_back({owner, text, caption, type});
    return boxAnswer;
}

// Lies outside the 16 bits a hot-key control can hold, so it can't be mistaken for a real value.
const uint32_t kBackspace = 0xFFFFFFFF;  // the field emptied as a user empties it
const wchar_t kTypingKeyText[] =
    L"Diese Taste schreibt in jedem Programm. W\u00E4hlen Sie eine Kombination mit Strg oder Alt, oder eine "
    L"Funktionstaste.";
const wchar_t kNoHotKeyQuestion[] =
    L"Ohne Tastenk\u00FCrzel l\u00E4sst sich Fenrik nur \u00FCber sein Symbol in der Systray starten. Trotzdem "
    L"\u00FCbernehmen?";

struct HotKeyOkCase {
    const char* label;
    uint32_t before;  // Settings.HotKey when the dialog opens
    uint32_t field;   // put into the field, or kBackspace
    int answer;
    // Null means that OK must go through without asking, and boxType is then not looked at.
    const wchar_t* boxText;  // the one box asked for, or null
    UINT boxType;
    bool closes;
    uint32_t after;  // the field when the dialog stays open, the stored HotKey when it closes
};
void PrintTo(const HotKeyOkCase& c, std::ostream* os) { *os << c.label; }

class HotKeyAtOkTest : public SettingsDialogTest, public testing::WithParamInterface<HotKeyOkCase> {};

TEST_P(HotKeyAtOkTest, RefusesATypingKeyAndAsksBeforeGoingWithout) {
    const HotKeyOkCase& c = GetParam();
    // The only value in the registry at this point, which is why a count of 1 later means that
    // nothing was stored.
    WriteDwordValue("HotKey", c.before);
    LoadSettings();
    boxesAsked.clear();
    boxAnswer = c.answer;
    HWND settings = nullptr;
    uint32_t fieldAfter = 0;
    bool closed = false;
    {
        ImportHook box("user32.dll", "MessageBoxW", reinterpret_cast<void*>(AnswerMessageBox));
        ASSERT_TRUE(box.installed());
        ModalScript script({
            [&] {
                if (!(settings = FindDialog(kSettingsCaption))) return false;
                HWND field = GetDlgItem(settings, IDC_HOTKEY);
                if (c.field == kBackspace) {
                    // The key messages go straight to the control, which empties itself as for a
                    // real key press. In the LPARAM, 0x0E is the scan code of Backspace and the 1
                    // is the repeat count; the two top bits at key-up say that the key was down
                    // and is being released.
                    SendMessageA(field, WM_KEYDOWN, VK_BACK, 0x000E0001);
                    SendMessageA(field, WM_KEYUP, VK_BACK, 0xC00E0001);
                } else {
                    SendMessageA(field, HKM_SETHOTKEY, c.field, 0);
                }
                Press(settings, IDOK);
                return true;
            },
            [&] {
                // Windows delivers posted messages ahead of timer ticks, so OK has been handled by
                // now. A dialog still open has therefore refused to close, and its field can be
                // read. If it did close, this step stays untaken and fieldAfter is not used.
                if (!FindDialog(kSettingsCaption)) return false;
                fieldAfter = static_cast<uint32_t>(SendDlgItemMessageA(settings, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0));
                Press(settings, IDCANCEL);
                return true;
            },
        });
        SettingsDialog dialog;
        closed = dialog.ShowModal(AppInstance, nullptr);
    }
    if (c.boxText) {
        // An assertion, as the lines below index the first entry.
        ASSERT_EQ(boxesAsked.size(), 1u);
        EXPECT_EQ(boxesAsked[0].owner, settings) << "owned by the settings dialog";
        EXPECT_EQ(boxesAsked[0].text, c.boxText);
        EXPECT_EQ(boxesAsked[0].caption, L"Fenrik");
        EXPECT_EQ(boxesAsked[0].type, c.boxType);
    } else {
        EXPECT_TRUE(boxesAsked.empty());
    }
    EXPECT_EQ(closed, c.closes);
    if (c.closes) {
        EXPECT_EQ(ReadDwordValue("HotKey"), c.after);
        EXPECT_EQ(Settings.HotKey, c.after);
    } else {
        EXPECT_EQ(fieldAfter, c.after) << "the dialog stays open with this in the field";
        // A refused OK must change neither memory nor registry, though the field may hold
        // something else.
        EXPECT_EQ(Settings.HotKey, c.before) << "nothing taken";
        EXPECT_EQ(CountSettingsValues(), 1) << "nothing stored";
    }
}

// The second button, No, is the default, so pressing Enter without reading doesn't give up the hot
// key.
const UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
// The emptied cases differ in what was there before. Answering No to the question puts the former
// 0x7A back into the field, Yes stores 0, and a hot key that was already 0 raises no question at
// all.
INSTANTIATE_TEST_SUITE_P(
    Fields, HotKeyAtOkTest,
    testing::Values(
        HotKeyOkCase{"Letter", 0x7A, 0x0041, IDOK, kTypingKeyText, MB_ICONWARNING, false, 0x0041},
        HotKeyOkCase{"ShiftLetter", 0x7A, 0x0141, IDOK, kTypingKeyText, MB_ICONWARNING, false, 0x0141},
        HotKeyOkCase{"ShiftEnter", 0x7A, 0x010D, IDOK, kTypingKeyText, MB_ICONWARNING, false, 0x010D},
        HotKeyOkCase{"CtrlLetter", 0x7A, 0x0241, IDOK, nullptr, 0, true, 0x0241},
        HotKeyOkCase{"AltLetter", 0x7A, 0x0441, IDOK, nullptr, 0, true, 0x0441},
        HotKeyOkCase{"ShiftF5", 0x7A, 0x0174, IDOK, nullptr, 0, true, 0x0174},
        HotKeyOkCase{"PrintScreen", 0x7A, 0x002C, IDOK, nullptr, 0, true, 0x002C},
        HotKeyOkCase{"EmptiedAnsweredNo", 0x7A, kBackspace, IDNO, kNoHotKeyQuestion, kQuestion, false, 0x7A},
        HotKeyOkCase{"EmptiedAnsweredYes", 0x0278, kBackspace, IDYES, kNoHotKeyQuestion, kQuestion, true, 0},
        HotKeyOkCase{"EmptyAsBefore", 0, kBackspace, IDOK, nullptr, 0, true, 0}),
    [](const testing::TestParamInfo<HotKeyOkCase>& info) { return info.param.label; });

// A modeless copy of a dialog, for calling its procedure and painting its sample directly.
class ModelessDialog {
public:
    // Creation returns at once instead of running a modal loop, so a test can call the procedure
    // itself. The parameter reaches the procedure with WM_INITDIALOG; an object behind it must
    // outlive the window, so the tests declare their SettingsDialog first. A failure leaves
    // window_ null.
    ModelessDialog(int id, DLGPROC procedure, LPARAM parameter)
        : window_(CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(id), nullptr, procedure, parameter)) {}
    ~ModelessDialog() {
        // A modeless dialog is ended by DestroyWindow, whereas EndDialog is for modal ones.
        if (window_) DestroyWindow(window_);
    }
    ModelessDialog(const ModelessDialog&) = delete;
    ModelessDialog& operator=(const ModelessDialog&) = delete;
    HWND window() const { return window_; }

private:
    HWND window_;
};

// One way of closing the About box, as the message that the user's action would deliver to it.
struct AboutCloseCase {
    const char* label;
    UINT message;
    WPARAM wParam;
};

void PrintTo(const AboutCloseCase& c, std::ostream* os) { *os << c.label; }

class AboutCloseTest : public testing::TestWithParam<AboutCloseCase> {};

TEST_P(AboutCloseTest, EndsWithResultOne) {
    const AboutCloseCase& c = GetParam();
    ModalScript script({[&] {
        // The caption is split in two because a hex escape takes as many hex digits as follow it:
        // in one literal, the b and e of "ber" would be read as part of the number.
        HWND about = FindDialog(
            "\xDC"
            "ber Fenrik");
        if (!about) return false;
        PostMessageA(about, c.message, c.wParam, 0);
        return true;
    }});
    // The value given to EndDialog comes back here. 1 tells a regular close from -1, a dialog that
    // could not be created, and from the script's 99.
    EXPECT_EQ(DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDialogProc, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutCloseTest,
                         testing::Values(AboutCloseCase{"OkButton", WM_COMMAND, IDOK},
                                         AboutCloseCase{"CancelCommand", WM_COMMAND, IDCANCEL},
                                         AboutCloseCase{"CloseButton", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const testing::TestParamInfo<AboutCloseCase>& info) { return info.param.label; });

// The colour sample, painted into a bitmap of the button's size: the inset fill in the edited colour,
// one untouched pixel ring, and the two-pixel edge in the system's 3-D colours.
struct SampleCase {
    const char* label;
    UINT itemState;
    // The edge from outside to inside and out again: pixel rings 0 and 1 at the top and left, then
    // rings 1 and 0 at the bottom and right.
    int outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;  // COLOR_* indices
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.label; }

class ColorSampleTest : public testing::TestWithParam<SampleCase> {};

TEST_P(ColorSampleTest, FillsTheInsetAndDrawsTheEdge) {
    const SampleCase& c = GetParam();
    SettingsDialog settings;
    settings.EditedColor = RGB(12, 200, 99);
    ModelessDialog dialog(IDD_SETTINGS, SettingsDialogProc, reinterpret_cast<LPARAM>(&settings));
    ASSERT_NE(dialog.window(), nullptr);
    HWND button = GetDlgItem(dialog.window(), IDC_PEN_COLOR);
    RECT client;
    GetClientRect(button, &client);
    const int width = client.right, height = client.bottom;
    // Leaves room for the three outer rings on both sides and a fill between them, and keeps the
    // middle of each side clear of the corners.
    ASSERT_GT(width, 10);
    ASSERT_GT(height, 10);

    // Top-down rows of 32-bit pixels, so that a pixel is found at y * width + x without turning
    // the rows round.
    BITMAPINFO info = TopDownDibInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);
    // A marker that differs from the fill colour. Pixels hold 0x00RRGGBB, so this is the RGB(1, 2,
    // 3) compared below.
    const uint32_t untouched = 0x00010203;
    std::fill(pixels, pixels + width * height, untouched);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);

    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = IDC_PEN_COLOR;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = c.itemState;
    item.hwndItem = button;
    item.hDC = dc;
    item.rcItem = client;
    EXPECT_TRUE(SettingsDialogProc(dialog.window(), WM_DRAWITEM, IDC_PEN_COLOR, reinterpret_cast<LPARAM>(&item)));
    // GDI may batch its drawing. The bits are read directly afterwards, so the batch must be
    // carried out first.
    GdiFlush();

    auto at = [&](int x, int y) {
        // Turns the bitmap's order into that of a COLORREF, where red is the lowest byte: RGB(12,
        // 200, 99) is 0x000CC863 in memory and 0x0063C80C as a COLORREF.
        const uint32_t p = pixels[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    const COLORREF untouchedColor = RGB(1, 2, 3);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The distance to the nearest border: 0 and 1 are the edge, 2 the ring left alone, 3
            // and more the fill. At (2, 7) it is 2 in any bitmap that passed the size checks.
            const int ring = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
            if (ring >= 3) wrong += at(x, y) != settings.EditedColor;
            if (ring == 2) wrong += at(x, y) != untouchedColor;
        }
    EXPECT_EQ(wrong, 0);
    // The edge is sampled at the middle of each side, because at the corners two of its colours
    // meet.
    const int midX = width / 2, midY = height / 2;
    EXPECT_EQ(at(0, midY), GetSysColor(c.outerTopLeft));
    EXPECT_EQ(at(midX, 0), GetSysColor(c.outerTopLeft));
    EXPECT_EQ(at(1, midY), GetSysColor(c.innerTopLeft));
    EXPECT_EQ(at(midX, 1), GetSysColor(c.innerTopLeft));
    EXPECT_EQ(at(width - 2, midY), GetSysColor(c.innerBottomRight));
    EXPECT_EQ(at(midX, height - 2), GetSysColor(c.innerBottomRight));
    EXPECT_EQ(at(width - 1, midY), GetSysColor(c.outerBottomRight));
    EXPECT_EQ(at(midX, height - 1), GetSysColor(c.outerBottomRight));

    // A bitmap can't be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// Pressing the button exchanges the two sides: the dark pair moves to the top and left, the light
// pair to the bottom and right.
INSTANTIATE_TEST_SUITE_P(States, ColorSampleTest,
                         testing::Values(SampleCase{"Raised", 0, COLOR_3DLIGHT, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW,
                                                    COLOR_3DDKSHADOW},
                                         SampleCase{"SunkenWhilePressed", ODS_SELECTED, COLOR_3DSHADOW,
                                                    COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_3DHIGHLIGHT}),
                         [](const testing::TestParamInfo<SampleCase>& info) { return info.param.label; });

TEST(ColorSampleOtherControl, DrawItemForAnotherControlPaintsNothing) {
    SettingsDialog settings;
    ModelessDialog dialog(IDD_SETTINGS, SettingsDialogProc, reinterpret_cast<LPARAM>(&settings));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // A marker in the middle of the item's rectangle, where a fill of the sample would overwrite
    // it.
    SetPixel(dc, 4, 4, RGB(1, 2, 3));
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = IDOK;
    item.hwndItem = GetDlgItem(dialog.window(), IDOK);
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 8, 8};
    // The message counts as handled even for the OK button; only the painting is left out.
    EXPECT_TRUE(SettingsDialogProc(dialog.window(), WM_DRAWITEM, IDOK, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(1, 2, 3));
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
