// The hot key pressed many times in quick succession, alone and while the settings dialog, the
// Save As dialog or the tray menu is open: the tool survives, stacks no windows, and snips next.
#include <gtest/gtest.h>

#include <ostream>

#include "app/capture_window.h"
#include "tests/reliability/snips.h"
#include "tests/support/process_figures.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kPresses = 50;

enum class OpenBeforehand { Nothing, SettingsDialog, SaveAsDialog, TrayMenu };

const char* Name(OpenBeforehand open) {
    switch (open) {
    case OpenBeforehand::Nothing: return "Nothing";
    case OpenBeforehand::SettingsDialog: return "SettingsDialog";
    case OpenBeforehand::SaveAsDialog: return "SaveAsDialog";
    case OpenBeforehand::TrayMenu: return "TrayMenu";
    }
    return "";
}

void PrintTo(OpenBeforehand open, std::ostream* os) { *os << Name(open); }

class HotKeyStormTest : public testing::TestWithParam<OpenBeforehand> {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }

    HWND VisibleDialog() const { return VisibleDialogOf(fenrik_.process()); }

    // Opens the tray menu and, with `mnemonic`, chooses an item that opens a dialog.
    bool Open(OpenBeforehand open) {
        if (open == OpenBeforehand::Nothing) return true;
        if (open == OpenBeforehand::SaveAsDialog && !SnipWithHotKey(window_, true)) return false;
        PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
        if (!WaitUntil([] { return OpenPopupMenu() != nullptr; })) return false;
        if (open == OpenBeforehand::TrayMenu) return true;
        TapKey(open == OpenBeforehand::SettingsDialog ? 'E' : 'S');
        return WaitUntil([&] { return VisibleDialog() != nullptr; });
    }

    // Closes what is open, one thing at a time, as a user would: dialogs by their Cancel, the
    // menu and the capture window by Escape. False when something stays open.
    bool CloseEverything() {
        for (int step = 0; step < 10; ++step) {
            if (HWND dialog = VisibleDialog()) {
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                WaitUntil([&] { return VisibleDialog() != dialog; }, 3000);
            } else if (OpenPopupMenu()) {
                TapKey(VK_ESCAPE);
                WaitUntil([] { return OpenPopupMenu() == nullptr; }, 1000);
            } else if (IsWindowVisible(window_)) {
                SetForegroundWindow(window_);
                TapKey(VK_ESCAPE);
                WaitUntil([&] { return !IsWindowVisible(window_); }, 1000);
            } else {
                return true;
            }
        }
        return false;
    }

    PatternWindow pattern_{60, 60, 400, 300};
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

TEST_P(HotKeyStormTest, NoCrashNoStackedWindowsAndTheNextSnipWorks) {
    const OpenBeforehand open = GetParam();
    ASSERT_TRUE(Open(open));
    const int dialogsOpen = open == OpenBeforehand::SettingsDialog || open == OpenBeforehand::SaveAsDialog ? 1 : 0;

    for (int press = 0; press < kPresses; ++press) TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }, 10000)) << "the last press shows the frozen screen";
    Sleep(500);
    EXPECT_EQ(WaitForSingleObject(fenrik_.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the tool ended";
    EXPECT_EQ(CountWindows(fenrik_.process(), "Fenrik.CaptureWnd", false), 1);
    EXPECT_EQ(CountWindows(fenrik_.process(), "#32770", true), dialogsOpen);
    EXPECT_LE(CountWindows(fenrik_.process(), "#32768", true), 1);

    ASSERT_TRUE(CloseEverything());
    EXPECT_EQ(CountWindows(fenrik_.process(), "#32770", true), 0);
    EXPECT_TRUE(SnipWithHotKey(window_, true));
}

INSTANTIATE_TEST_SUITE_P(While, HotKeyStormTest,
                         testing::Values(OpenBeforehand::Nothing, OpenBeforehand::SettingsDialog,
                                         OpenBeforehand::SaveAsDialog, OpenBeforehand::TrayMenu),
                         [](const testing::TestParamInfo<OpenBeforehand>& info) { return Name(info.param); });

}  // namespace
