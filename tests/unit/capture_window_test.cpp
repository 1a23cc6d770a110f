// The application record with its real windows, in the test process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/capture_window.h"
#include "app/tray_icon.h"
#include "capture/selection_base.h"
#include "tests/support/pattern_window.h"
#include "res/resource.h"
#include "settings/settings_store.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/images.h"
#include "tests/support/display_size.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/import_hook.h"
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

TEST_F(CaptureWindowTest, FrozenScreenIsAboveAnAlwaysOnTopWindowUntilTheCaptureEnds) {
    PumpMessages(300);
    // Made topmost after the capture window was made.
    PatternWindow onTop(300, 200, 120, 90);
    SetWindowPos(onTop.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(GetWindowLongA(onTop.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    const POINT inside = {360, 245};

    app_.StartCapture();
    EXPECT_TRUE(GetWindowLongA(app_.captureWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(WindowFromPoint(inside), app_.captureWindow);

    // The press finds the window under it and leaves the frozen screen where and as high as it was.
    Settings.SelectMode = 2;
    app_.OnButtonDown(inside.x, inside.y);
    ASSERT_NE(app_.selection, nullptr);
    EXPECT_EQ(app_.selection->targetWindow, onTop.handle());
    EXPECT_TRUE(CoversScreen(app_.captureWindow));
    EXPECT_EQ(WindowFromPoint(inside), app_.captureWindow);

    app_.CancelCapture();
    EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
    EXPECT_EQ(WindowFromPoint(inside), onTop.handle());
}

HBITMAP WINAPI NoBitmapMemory(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

ImportHook* notifyHook = nullptr;
std::vector<std::string> balloons;  // "title: text" of each balloon shown

BOOL WINAPI RecordBalloon(DWORD message, NOTIFYICONDATAA* record) {
    if (record->uFlags & NIF_INFO) balloons.push_back(std::string(record->szInfoTitle) + ": " + record->szInfo);
    return notifyHook->original<decltype(&Shell_NotifyIconA)>()(message, record);
}

TEST_F(CaptureWindowTest, DisplayChangeRefitsAndWithoutMemoryTheNextCaptureSaysSo) {
    PumpMessages(300);
    DisplaySizeRestorer restorer;
    balloons.clear();
    ImportHook notify("shell32.dll", "Shell_NotifyIconA", reinterpret_cast<void*>(RecordBalloon));
    notifyHook = &notify;
    ASSERT_TRUE(notify.installed());
    {
        ImportHook noMemory("gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(NoBitmapMemory));
        ASSERT_TRUE(noMemory.installed());
        app_.StartCapture();
        ASSERT_EQ(app_.state, Armed);

        // The active capture ends; the snapshot is dropped rather than kept at the old size.
        ASSERT_TRUE(SetDisplaySize(1024, 768));
        EXPECT_TRUE(WaitUntil([&] { return app_.state == Idle; }, 3000));
        EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
        EXPECT_EQ(app_.snapshot.bitmap, nullptr);
        EXPECT_TRUE(balloons.empty());

        // The next capture tries again, and says why it starts none.
        app_.StartCapture();
        EXPECT_EQ(app_.state, Idle);
        EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
        EXPECT_EQ(balloons, std::vector<std::string>{"Fenrik: Für den Bildschirm reicht der Speicher nicht."});
    }
    app_.StartCapture();
    EXPECT_EQ(app_.state, Armed);
    EXPECT_TRUE(CoversScreen(app_.captureWindow));
    EXPECT_TRUE(app_.snapshot.Holds(RECT{0, 0, 1024, 768}));
    EXPECT_EQ(balloons.size(), 1u);
    app_.CancelCapture();
    notifyHook = nullptr;
}

}  // namespace
