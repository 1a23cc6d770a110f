// The application record with its real windows, in the test process.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "res/resource.h"
#include "tests/support/registry.h"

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

TEST_F(CaptureWindowTest, ReleaseWithoutSelectionOnlyHides) {
    app_.state = Selecting;
    app_.OnMouseMove(10, 10);
    app_.OnButtonUp(10, 10);
    EXPECT_EQ(app_.state, Idle);
    app_.state = Selecting;
    app_.CancelCapture();
    EXPECT_EQ(app_.state, Idle);
}

}  // namespace
