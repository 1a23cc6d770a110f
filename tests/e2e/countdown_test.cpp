// The real fenrik.exe: the delayed capture chosen from the tray menu, its countdown in the tray
// icon and tip, the capture at its end, and everything that ends it sooner.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/clipboard_access.h"
#include "tests/support/display_size.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"
#include "tests/support/tray_view.h"

namespace {

constexpr int kFrame = 4;
const std::wstring kNormalTip = L"Klicken, um Bildbereich auszuschneiden";

int VisiblePopupMenus() {
    int count = 0;
    HWND menu = nullptr;
    while ((menu = FindWindowExA(nullptr, menu, "#32768", nullptr))) count += IsWindowVisible(menu) ? 1 : 0;
    return count;
}

// A popup menu of the test's own, opened from a window of another thread that it brings to the
// front, as another program opens one; it stays open until something closes it.
class MenuOfOurOwn {
public:
    explicit MenuOfOurOwn(POINT at) : at_(at) {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(ready_, 5000);
    }
    ~MenuOfOurOwn() {
        if (window_) SendMessageTimeoutA(window_, WM_CANCELMODE, 0, 0, SMTO_BLOCK, 2000, nullptr);
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    MenuOfOurOwn(const MenuOfOurOwn&) = delete;
    MenuOfOurOwn& operator=(const MenuOfOurOwn&) = delete;
    HWND window() const { return window_; }

private:
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<MenuOfOurOwn*>(parameter);
        self->window_ =
            CreateWindowExA(WS_EX_TOPMOST, "static", "", WS_POPUP | WS_BORDER | WS_VISIBLE, self->at_.x - 40,
                            self->at_.y - 40, 240, 200, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(self->window_);
        HMENU menu = CreatePopupMenu();
        for (const char* item : {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen"})
            AppendMenuA(menu, MF_STRING, 100, item);
        SetEvent(self->ready_);
        TrackPopupMenu(menu, 0, self->at_.x, self->at_.y, 0, self->window_, nullptr);
        DestroyMenu(menu);
        DestroyWindow(self->window_);
        return 0;
    }

    POINT at_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
};

struct KeyTime {
    DWORD before = 0, after = 0;
};

// The time from a key's press to now, as the range that the press's uncertain moment gives.
void Record(const char* what, const KeyTime& key) {
    const DWORD now = GetTickCount();
    testing::Test::RecordProperty(what, std::to_string(now - key.after) + " to " + std::to_string(now - key.before));
    std::printf("%s: %lu to %lu ms\n", what, now - key.after, now - key.before);
}

class DelayedCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
        ASSERT_TRUE(FindIcon());
    }
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }

    bool FindIcon() {
        return WaitUntil([&] { return FindTrayIcon(&icon_, &ground_); });
    }
    POINT IconCentre() const { return POINT{(icon_.left + icon_.right) / 2, (icon_.top + icon_.bottom) / 2}; }

    // Right-clicks the icon, opens "&Verzögert einfangen" and chooses the item of `key`; the key's
    // press came between `key->before` and `key->after`. Succeeds once the menus have closed.
    testing::AssertionResult ChooseDelayed(char key, KeyTime* keyTime = nullptr) {
        // A click soon after the last is a double-click, which opens no menu.
        const DWORD sinceLastClick = GetTickCount() - lastClick_;
        if (sinceLastClick <= GetDoubleClickTime()) PumpMessages(GetDoubleClickTime() + 50 - sinceLastClick);
        lastClick_ = GetTickCount();
        if (!XClick(IconCentre().x, IconCentre().y, 3)) return testing::AssertionFailure() << "no click";
        if (!WaitUntil([] { return VisiblePopupMenus() == 1; })) return testing::AssertionFailure() << "no tray menu";
        TapKey('V');
        if (!WaitUntil([] { return VisiblePopupMenus() == 2; })) return testing::AssertionFailure() << "no submenu";
        const DWORD before = GetTickCount();
        TapKey(key);
        if (keyTime) *keyTime = KeyTime{before, GetTickCount()};
        if (!WaitUntil([] { return VisiblePopupMenus() == 0; })) return testing::AssertionFailure() << "menus stayed";
        return testing::AssertionSuccess();
    }
    // The frozen screen shows within `milliseconds`.
    bool Frozen(DWORD milliseconds) {
        return WaitUntil([&] { return CoversScreen(window_); }, milliseconds);
    }
    int SecondsShown() const { return TraySecondsShown(icon_, ground_); }
    // The tip that hovering over the icon brings up.
    std::wstring TipOnHover() {
        std::wstring tip;
        XMoveTo(IconCentre().x - 60, IconCentre().y - 200);
        HoverOver(icon_);
        WaitUntil([&] { return !(tip = ShownTrayTip()).empty(); });
        return tip;
    }

    FenrikProcess fenrik_;
    HWND window_ = nullptr;
    RECT icon_ = {};
    COLORREF ground_ = 0;
    DWORD lastClick_ = GetTickCount() - 60000;
};

// Chosen from the tray, the countdown leaves the front to the user, who opens a menu of another
// program; at the end the screen is frozen with that menu, and the first drag snips it as it was.
TEST_F(DelayedCaptureTest, AMenuOpenedDuringTheCountdownIsFrozenAndSnippedByTheFirstDrag) {
    KeyTime chosen;
    ASSERT_TRUE(ChooseDelayed('3', &chosen));
    EXPECT_FALSE(IsWindowVisible(window_));
    PumpMessages(1000);
    MenuOfOurOwn program(POINT{400, 300});
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = OpenPopupMenu()) != nullptr; }));
    PumpMessages(300);
    RECT bounds;
    GetWindowRect(menu, &bounds);
    const RECT area = {bounds.left - 20, bounds.top - 20, bounds.right + 20, bounds.bottom + 20};
    const Pixels before = ScreenPixels(area);
    ASSERT_GT(before.width, 40);
    // Nothing of the tool comes to the front before the end (which closes the menu after its grab):
    // the menu stays open.
    bool menuStayed = true;
    DWORD frozenAfter = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (CoversScreen(window_)) {
                Record("key to frozen", chosen);
                frozenAfter = GetTickCount() - chosen.before;
                return true;
            }
            if (GetTickCount() - chosen.before < 2700)
                menuStayed = menuStayed && GetForegroundWindow() == program.window() && OpenPopupMenu() == menu;
            return false;
        },
        10000));
    EXPECT_TRUE(menuStayed);
    EXPECT_GE(frozenAfter, 2900u);

    PumpMessages(300);
    ASSERT_TRUE(XDrag(area.left, area.top, area.right - 1, area.bottom - 1, 6, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); })) << "the first drag snipped";
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, Framed(before, kFrame, RGB(255, 0, 0)), 0), 0);
}

// The icon shows 3, 2, 1 and the tip says so, each in its second; after the capture both are the
// normal ones again.
TEST_F(DelayedCaptureTest, TheIconAndTheTipCountTheSecondsDown) {
    ASSERT_TRUE(XMoveTo(IconCentre().x, IconCentre().y));
    KeyTime chosen;
    ASSERT_TRUE(ChooseDelayed('3', &chosen));
    ASSERT_TRUE(HoverOver(icon_));
    std::vector<int> seconds;
    std::vector<std::wstring> tips;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (CoversScreen(window_)) {
                Record("key to frozen", chosen);
                return true;
            }
            // A picture between two (the shell repainting, its tip over the icon) is none of them.
            const int shown = SecondsShown();
            if (shown >= 0 && (seconds.empty() || seconds.back() != shown)) seconds.push_back(shown);
            const std::wstring tip = ShownTrayTip();
            if (!tip.empty() && (tips.empty() || tips.back() != tip)) tips.push_back(tip);
            return false;
        },
        10000));
    // The normal icon and tip may come back in the last moment before the frozen screen covers them.
    if (!seconds.empty() && seconds.back() == 0) seconds.pop_back();
    if (!tips.empty() && tips.back() == kNormalTip) tips.pop_back();
    EXPECT_EQ(seconds, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(tips, (std::vector<std::wstring>{L"Einfangen in 3 Sekunden", L"Einfangen in 2 Sekunden",
                                               L"Einfangen in 1 Sekunde"}));
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    EXPECT_TRUE(WaitUntil([&] { return SecondsShown() == 0; }));
    EXPECT_EQ(TipOnHover(), kNormalTip);
}

// Chosen again, the delay counts from the new choice.
TEST_F(DelayedCaptureTest, ChosenAgainItStartsAfresh) {
    ASSERT_TRUE(ChooseDelayed('3'));
    PumpMessages(1500);
    KeyTime chosenAgain;
    ASSERT_TRUE(ChooseDelayed('3', &chosenAgain));
    ASSERT_TRUE(Frozen(10000));
    Record("key chosen again to frozen", chosenAgain);
    EXPECT_GE(GetTickCount() - chosenAgain.before, 2900u);
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
}

enum class Start { HotKey, IconClick, CaptureNow };

void PrintTo(Start start, std::ostream* os) {
    const char* const names[] = {"HotKey", "IconClick", "CaptureNow"};
    *os << names[static_cast<int>(start)];
}

class CaptureDuringTheCountdownTest : public DelayedCaptureTest, public testing::WithParamInterface<Start> {};

// Another start captures at once and ends the countdown: no second capture follows at its end.
TEST_P(CaptureDuringTheCountdownTest, CapturesOnceAtOnce) {
    KeyTime chosen;
    ASSERT_TRUE(ChooseDelayed('3', &chosen));
    PumpMessages(1000);
    KeyTime started;
    started.before = GetTickCount();
    switch (GetParam()) {
    case Start::HotKey: TapKey(VK_F11); break;
    case Start::IconClick: ASSERT_TRUE(XClick(IconCentre().x, IconCentre().y)); break;
    case Start::CaptureNow:
        ASSERT_TRUE(XClick(IconCentre().x, IconCentre().y, 3));
        ASSERT_TRUE(WaitUntil([] { return VisiblePopupMenus() == 1; }));
        TapKey('J');
        break;
    }
    started.after = GetTickCount();
    ASSERT_TRUE(Frozen(5000));
    Record("the other start to frozen", started);
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    EXPECT_TRUE(WaitUntil([&] { return SecondsShown() == 0; }));
    // Past the end of the countdown, and a second more.
    const DWORD waited = GetTickCount() - chosen.before;
    EXPECT_FALSE(Frozen(waited < 4000 ? 4000 - waited : 0)) << "a second capture followed";
    EXPECT_EQ(SecondsShown(), 0);
    EXPECT_EQ(ClipboardText(), "before the snip");
}

INSTANTIATE_TEST_SUITE_P(Starts, CaptureDuringTheCountdownTest,
                         testing::Values(Start::HotKey, Start::IconClick, Start::CaptureNow),
                         [](const testing::TestParamInfo<Start>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

enum class Ending { Cancel, DisplayChange, ShellRestart, Exit };

void PrintTo(Ending ending, std::ostream* os) {
    const char* const names[] = {"Cancel", "DisplayChange", "ShellRestart", "Exit"};
    *os << names[static_cast<int>(ending)];
}

class CountdownEndTest : public DelayedCaptureTest, public testing::WithParamInterface<Ending> {
protected:
    DisplaySizeRestorer restorer_;
};

// "&Abbrechen", a change of the display, a restarted shell or the end of the tool end the
// countdown with no capture, then or later, and the normal icon and tip back.
TEST_P(CountdownEndTest, EndsWithNoCaptureAndTheNormalIcon) {
    KeyTime chosen;
    ASSERT_TRUE(ChooseDelayed('3', &chosen));
    EXPECT_TRUE(WaitUntil([&] { return SecondsShown() == 3; }));
    switch (GetParam()) {
    case Ending::Cancel: ASSERT_TRUE(ChooseDelayed('A')); break;
    case Ending::DisplayChange:
        ASSERT_TRUE(SetDisplaySize(1024, 768));
        PumpMessages(300);
        ASSERT_TRUE(SetDisplaySize(1280, 800));
        ASSERT_TRUE(FindIcon());
        break;
    case Ending::ShellRestart:
        // What a new taskbar sends every program that had an icon.
        PostMessageA(window_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
        break;
    case Ending::Exit: {
        DWORD exitCode = 1;
        ASSERT_TRUE(fenrik_.Exit(&exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(WaitUntil([&] { return SecondsShown() == -1; })) << "the icon stayed";
        return;
    }
    }
    EXPECT_TRUE(WaitUntil([&] { return SecondsShown() == 0; }));
    EXPECT_EQ(TipOnHover(), kNormalTip);
    const DWORD waited = GetTickCount() - chosen.before;
    EXPECT_FALSE(Frozen(waited < 4000 ? 4000 - waited : 0)) << "the capture came all the same";
    EXPECT_EQ(SecondsShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, CountdownEndTest,
                         testing::Values(Ending::Cancel, Ending::DisplayChange, Ending::ShellRestart, Ending::Exit),
                         [](const testing::TestParamInfo<Ending>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

}  // namespace
