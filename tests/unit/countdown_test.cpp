// The countdown's choices, its icon with the digits drawn over the scissors, and its menu item.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>

#include "app/capture_window.h"
#include "app/countdown.h"
#include "res/resource.h"
#include "tests/support/pixels.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"
#include "tests/support/tray_view.h"

namespace {

// Takes the countdown from plain tick arithmetic through the drawn tray icon to the state of the
// tray menu. The table tests call the choice functions directly with fixed ticks and command ids,
// so no clock is involved. The icon test draws each icon into a bitmap in memory and compares it
// with the picture composed from the maps. The menu tests create the program's real windows and
// send commands to one shared object, so each step starts from the state the step before it left.
TEST(CountdownChoiceTest, SecondsLeftRoundUpAndTheTimerWaitsForTheNextChange) {
    const struct {
        DWORD now, deadline;
        int seconds;
        DWORD toNextChange;
    } cases[] = {
        {0, 3000, 3, 1000},
        {1, 3000, 3, 999},
        {999, 3000, 3, 1},
        {1000, 3000, 2, 1000},
        {2999, 3000, 1, 1},
        {3000, 3000, 0, 0},
        {3500, 3000, 0, 0},
        {0, 10000, 10, 1000},
        {0xFFFFFF00, 0x00002610, 10, 1000},  // the tick count wraps during the countdown
        {0xFFFFFFFF, 999, 1, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " to " << c.deadline);
        // In 32-bit unsigned arithmetic 0x2610 - 0xFFFFFF00 is 0x2710, or 10000 ms, so a deadline
        // numerically below `now` can still be 10 seconds ahead. A passed one must give 0 all the
        // same, although 3000 - 3500 wraps to a huge number.
        EXPECT_EQ(SecondsLeft(c.now, c.deadline), c.seconds);
        // With 2999 ms left the display says 3 and changes to 2 at 2000 ms left, hence 999. At 0
        // no change is left to wait for.
        EXPECT_EQ(MillisecondsToNextChange(c.now, c.deadline), c.toNextChange);
    }
}

TEST(CountdownChoiceTest, TipsAndDelaysOfTheMenusCommands) {
    EXPECT_EQ(CountdownTip(10), L"Einfangen in 10 Sekunden");
    EXPECT_EQ(CountdownTip(3), L"Einfangen in 3 Sekunden");
    EXPECT_EQ(CountdownTip(2), L"Einfangen in 2 Sekunden");
    EXPECT_EQ(CountdownTip(1), L"Einfangen in 1 Sekunde");
    const struct {
        WORD id;
        int seconds;
    } delays[] = {{ID_CAPTURE_IN_3, 3}, {ID_CAPTURE_IN_5, 5}, {ID_CAPTURE_IN_10, 10},
                  {ID_CANCEL_DELAY, 0}, {ID_CAPTURE_NOW, 0},  {ID_SAVE_AS, 0}};
    // 0 means that the command starts no countdown.
    for (const auto& d : delays) EXPECT_EQ(DelayOfCommand(d.id), d.seconds) << d.id;
}

// Drawn over a coloured ground at each size the tray may ask for, the icon shows that size's
// scissors from its map with the badge of the digits' map, pixel for pixel.
TEST(CountdownIconTest, IconShowsTheSecondsOverTheScissorsOfEachSize) {
    // Three different channel values, so that swapped channels show as mismatches. The expected
    // picture and the fill below must use the same ground.
    const COLORREF ground = RGB(40, 160, 220);
    for (int size : {16, 20, 24, 32, 40, 48}) {
        for (int seconds : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
            SCOPED_TRACE(testing::Message() << size << " pixels, " << seconds << " s");
            const Pixels expected = TrayIconMapOver(size, seconds, ground);
            ASSERT_EQ(expected.width, size);
            HICON icon = MakeCountdownIcon(AppInstance, size, seconds);
            ASSERT_NE(icon, nullptr);
            const BITMAPINFO info = TopDownDibInfo(size, size);
            void* bits = nullptr;
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ old = SelectObject(dc, target);
            HBRUSH brush = CreateSolidBrush(ground);
            const RECT all = {0, 0, size, size};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
            // GDI may batch its drawing; without the flush the bits read below could be those from
            // before the icon was drawn.
            GdiFlush();
            Pixels shown;
            shown.width = shown.height = size;
            for (int i = 0; i < size * size; ++i) {
                const uint32_t p = static_cast<const uint32_t*>(bits)[i];
                // The DIB holds 0x00RRGGBB and a COLORREF 0x00BBGGRR: the ground is 0x0028A0DC in
                // memory and 0x00DCA028 as a color.
                shown.colors.push_back(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
            }
            // A bitmap can't be deleted while it is selected into a device context.
            SelectObject(dc, old);
            DeleteObject(target);
            DeleteDC(dc);
            DestroyIcon(icon);
            // One step of rounding in the scissors' half-transparent edge.
            EXPECT_EQ(CountMismatches(shown, expected, 1), 0);
        }
    }
}

class CountdownMenuTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(app_.CreateWindows(AppInstance));
    }
    void TearDown() override {
        // Runs even when the assertion in SetUp failed, so there may be no window.
        if (IsWindow(app_.ownerWindow)) DestroyWindow(app_.ownerWindow);
    }
    // Loads a fresh menu on each call, so no graying is carried over from an earlier one. A
    // missing item gives a state of all ones, which reads as grayed; the steps that expect true
    // would then fail.
    bool CancelEnabled() {
        HMENU menu = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDM_TRAY));
        HMENU popup = GetSubMenu(menu, 0);
        app_.OnInitMenuPopup(popup);
        const bool enabled = !(GetMenuState(GetSubMenu(popup, 1), ID_CANCEL_DELAY, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(menu);
        return enabled;
    }
    // Constructed before SetUp deletes the key, and destroyed after `app_`.
    SettingsGuard settings_;
    CaptureWnd app_;
};

TEST_F(CountdownMenuTest, CancelIsGrayedUnlessACountdownRuns) {
    const struct {
        WORD command;
        bool enabled;
    } steps[] = {
        {0, false},
        {ID_CAPTURE_IN_3, true},
        {ID_CAPTURE_IN_10, true},
        {ID_CANCEL_DELAY, false},
        {ID_CAPTURE_IN_5, true},
        {ID_CAPTURE_NOW, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        // Command 0 sends nothing and checks the state before any countdown. ID_CAPTURE_IN_10
        // arrives while the countdown of 3 is still set.
        if (step.command) app_.OnCommand(step.command);
        EXPECT_EQ(CancelEnabled(), step.enabled);
    }
    app_.CancelCapture();
}

}  // namespace
