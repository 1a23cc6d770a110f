// The application record's start-up failure and its exit command, in the test process: what the
// user is told, which windows and tray icon are left, and how the message loop ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/capture_window.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "tests/support/import_hook.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

// Takes this thread's messages as the tool's message loop does, until WM_QUIT: its exit code, or
// nothing when no quit came within the time.
std::optional<WPARAM> RunUntilQuit(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return message.wParam;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
    return std::nullopt;
}

// Whether the shell shows icon 1 of the window: only then does it accept a change of its tip.
bool TrayIconShown(HWND window) {
    NOTIFYICONDATAW record = BuildTrayRecord(window);
    record.uFlags = NIF_TIP;
    const bool shown = Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
    DestroyIcon(record.hIcon);
    return shown;
}

struct MessageBoxSeen {
    int count = 0;
    std::wstring text, caption;
    UINT type = 0;
};
MessageBoxSeen messageBox;

int WINAPI RecordMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    ++messageBox.count;
    messageBox.text = text ? text : L"";
    messageBox.caption = caption ? caption : L"";
    messageBox.type = type;
    return IDOK;
}

// A screen bitmap that cannot be had, as when the memory for it is missing.
HBITMAP WINAPI FailDibSection(HDC, const BITMAPINFO*, UINT, void** bits, HANDLE, DWORD) {
    if (bits) *bits = nullptr;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

class AppLifetimeTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        messageBox = MessageBoxSeen{};
    }
    void TearDown() override {
        if (IsWindow(app_.ownerWindow)) DestroyWindow(app_.ownerWindow);
    }

    SettingsGuard settings_;
    CaptureWnd app_;
};

TEST_F(AppLifetimeTest, WithoutTheScreenBitmapTheToolSaysOutOfResourcesAndEndsWithZero) {
    ImportHook dibSection("gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(FailDibSection));
    ImportHook box("user32.dll", "MessageBoxW", reinterpret_cast<void*>(RecordMessageBox));
    ASSERT_TRUE(dibSection.installed());
    ASSERT_TRUE(box.installed());
    ASSERT_TRUE(app_.CreateWindows(AppInstance));
    const HWND owner = app_.ownerWindow, capture = app_.captureWindow;

    const std::optional<WPARAM> quit = RunUntilQuit(5000);
    EXPECT_EQ(messageBox.count, 1);
    EXPECT_EQ(messageBox.text, L"Out of resources.");
    EXPECT_EQ(messageBox.caption, L"Fenrik");
    EXPECT_EQ(messageBox.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(messageBox.type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(IsWindow(capture));
    EXPECT_FALSE(IsWindow(owner));
    ASSERT_TRUE(quit.has_value()) << "the message loop would run on without a window";
    EXPECT_EQ(*quit, 0u);
}

// The icon as the tool leaves it when it ends its message loop: its window still exists then, so
// the shell cannot have dropped the icon of a vanished window on its own.
struct QuitSeen {
    HWND captureWindow = nullptr;
    bool posted = false;
    bool windowExisted = false;
    bool iconShown = true;
};
QuitSeen quitSeen;
ImportHook* quitHook = nullptr;

void WINAPI RecordQuit(int exitCode) {
    quitSeen.posted = true;
    quitSeen.windowExisted = IsWindow(quitSeen.captureWindow) != FALSE;
    quitSeen.iconShown = TrayIconShown(quitSeen.captureWindow);
    quitHook->original<void(WINAPI*)(int)>()(exitCode);
}

TEST_F(AppLifetimeTest, ExitCommandRemovesTheTrayIconAndEndsWithZero) {
    ASSERT_TRUE(app_.CreateWindows(AppInstance));
    PumpMessages(300);  // WM_APP_INIT completes the start-up
    ASSERT_TRUE(TrayIconShown(app_.captureWindow));
    const HWND owner = app_.ownerWindow;
    quitSeen = QuitSeen{};
    quitSeen.captureWindow = app_.captureWindow;
    ImportHook hook("user32.dll", "PostQuitMessage", reinterpret_cast<void*>(RecordQuit));
    ASSERT_TRUE(hook.installed());
    quitHook = &hook;

    app_.OnCommand(ID_EXIT);
    const std::optional<WPARAM> quit = RunUntilQuit(5000);
    quitHook = nullptr;
    ASSERT_TRUE(quitSeen.posted);
    EXPECT_TRUE(quitSeen.windowExisted);
    EXPECT_FALSE(quitSeen.iconShown) << "the icon outlives the tool";
    EXPECT_FALSE(IsWindow(quitSeen.captureWindow));
    EXPECT_FALSE(IsWindow(owner));
    ASSERT_TRUE(quit.has_value());
    EXPECT_EQ(*quit, 0u);
}

}  // namespace
