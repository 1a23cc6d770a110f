// The application record with its real windows, in the test process.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "app/tray_icon.h"
#include "tests/support/pattern_window.h"
#include "res/resource.h"
#include "settings/settings_store.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

class CaptureWindowTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(app_.CreateWindows(AppInstance));
    }
    void TearDown() override {
        if (IsWindow(app_.ownerWindow)) DestroyWindow(app_.ownerWindow);
    }
    SettingsGuard settings_;
    CaptureWnd app_;
};

struct MenuSeen {
    bool open = false;
    UINT defaultItem = 0;
    UINT saveState = 0;
    UINT settingsState = 0;
};
MenuSeen seen;

// Runs inside the menu's modal loop: reads the open menu, then closes it.
void CALLBACK InspectOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (!menuWindow || !IsWindowVisible(menuWindow)) return;
    KillTimer(nullptr, timer);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    seen.open = true;
    seen.defaultItem = GetMenuDefaultItem(menu, FALSE, 0);
    seen.saveState = GetMenuState(menu, ID_SAVE_AS, MF_BYCOMMAND);
    seen.settingsState = GetMenuState(menu, ID_SETTINGS, MF_BYCOMMAND);
    EndMenu();
}

TEST_F(CaptureWindowTest, TrayMenuHasItsDefaultItemAndGraysSaveWithoutSelection) {
    seen = MenuSeen{};
    SetTimer(nullptr, 0, 50, InspectOpenMenu);
    app_.ShowTrayMenu();
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.defaultItem, static_cast<UINT>(ID_CAPTURE_NOW));
    EXPECT_TRUE(seen.saveState & MF_GRAYED);
    EXPECT_FALSE(seen.settingsState & MF_GRAYED);
}

// A drag whose selection could not be made: its end only hides the capture window.
TEST_F(CaptureWindowTest, DragWithoutSelectionEndsHiddenWithClipboardAndFilesUntouched) {
    const TestTempDirectory temp;
    PumpMessages(300);  // WM_APP_INIT completes the start-up
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "released" : "cancelled");
        PutClipboardText("before the drag");
        ShowWindow(app_.captureWindow, SW_SHOW);
        app_.state = Selecting;
        app_.OnMouseMove(10, 10);
        if (release) {
            app_.OnButtonUp(10, 10);
        } else {
            app_.CancelCapture();
        }
        EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
        EXPECT_EQ(app_.state, Idle);
        EXPECT_EQ(ClipboardText(), "before the drag");
        EXPECT_TRUE(temp.FileNames().empty());
    }
}

TEST_F(CaptureWindowTest, StartupSizesTheWindowAndARestartedShellGetsTheIconBack) {
    PumpMessages(300);  // WM_APP_INIT completes the start-up
    RECT bounds;
    GetWindowRect(app_.captureWindow, &bounds);
    EXPECT_EQ(bounds.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(bounds.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(app_.snapshot.bitmap, nullptr);

    NOTIFYICONDATAA record = BuildTrayRecord(app_.captureWindow);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &record)) << "the icon was added";
    app_.RemoveTrayIcon();
    ASSERT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &record)) << "the icon is gone, as after a shell restart";
    SendMessageA(app_.captureWindow, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &record));
    DestroyIcon(record.hIcon);
}

HCURSOR ToolCursor(int id) { return LoadCursorA(AppInstance, MAKEINTRESOURCEA(id)); }

TEST_F(CaptureWindowTest, ArmedCursorFollowsShiftAndSelectMode) {
    const struct {
        int32_t selectMode;
        bool shift;
        int cursor;
    } cases[] = {
        {1, false, IDC_CURSOR_FREEHAND}, {1, true, IDC_CURSOR_RECT},      {2, false, IDC_CURSOR_RECT},
        {2, true, IDC_CURSOR_FREEHAND},  {7, false, IDC_CURSOR_FREEHAND}, {0, true, IDC_CURSOR_RECT},
    };
    app_.state = Armed;
    for (const auto& c : cases) {
        Settings.SelectMode = c.selectMode;
        if (c.shift) KeyDown(VK_SHIFT);
        app_.UpdateCursor();
        if (c.shift) KeyUp(VK_SHIFT);
        EXPECT_EQ(GetCursor(), ToolCursor(c.cursor)) << c.selectMode << " " << c.shift;
    }
}

TEST_F(CaptureWindowTest, DragCursorStaysWithTheDragKindAndIdleShowsTheArrow) {
    app_.state = Selecting;
    app_.dragKind = RectangleKind;
    KeyDown(VK_SHIFT);
    app_.UpdateCursor();
    KeyUp(VK_SHIFT);
    EXPECT_EQ(GetCursor(), ToolCursor(IDC_CURSOR_RECT));
    app_.UpdateCursor();
    EXPECT_EQ(GetCursor(), ToolCursor(IDC_CURSOR_RECT));
    app_.dragKind = FreehandKind;
    app_.UpdateCursor();
    EXPECT_EQ(GetCursor(), ToolCursor(IDC_CURSOR_FREEHAND));
    app_.state = Idle;
    app_.UpdateCursor();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
