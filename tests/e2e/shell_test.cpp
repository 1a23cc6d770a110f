// The real fenrik.exe: single instance, tray, hot key, capture window, menu and exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "app/capture_window.h"
#include "res/resource.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(fenrik_.Start());
        window_ = fenrik_.captureWindow();
    }
    FenrikProcess fenrik_;
    HWND window_ = nullptr;
};

TEST_F(ShellTest, StartsWithAHiddenCaptureWindow) {
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_NE(GetWindow(window_, GW_OWNER), nullptr);
}

TEST_F(ShellTest, ArmedCaptureWindowShowsTheFrozenScreen) {
    PatternWindow pattern(300, 200, 160, 120);
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    WaitUntil([] { return false; }, 500);
    DestroyWindow(pattern.handle());  // what the capture window shows is the frozen picture alone
    WaitUntil([] { return false; }, 300);
    int wrong = 0;
    for (int y = 200; y < 320; y += 7)
        for (int x = 300; x < 460; x += 7) wrong += ScreenPixel(x, y) != pattern.ColorAtScreen(x, y);
    EXPECT_EQ(wrong, 0);
    TapKey(VK_ESCAPE);
}

enum class CaptureStart { HotKey, TrayPress, TrayIconClick };
enum class CaptureEnd { Escape, CancelMode };

const char* const kCaptureStartNames[] = {"HotKey", "TrayPress", "TrayIconClick"};
const char* const kCaptureEndNames[] = {"Escape", "CancelMode"};
void PrintTo(CaptureStart start, std::ostream* os) { *os << kCaptureStartNames[static_cast<int>(start)]; }
void PrintTo(CaptureEnd end, std::ostream* os) { *os << kCaptureEndNames[static_cast<int>(end)]; }

// Starts a capture as the user does: F11, the press the tray icon reports, or a real click on the
// icon, which sits alone at the right end of the taskbar's notification area.
testing::AssertionResult StartCapture(HWND window, CaptureStart start) {
    switch (start) {
    case CaptureStart::HotKey: TapKey(VK_F11); break;
    case CaptureStart::TrayPress: PostMessageA(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN); break;
    case CaptureStart::TrayIconClick: {
        HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
        if (!taskbar) return testing::AssertionFailure() << "no taskbar";
        RECT bar;
        GetWindowRect(taskbar, &bar);
        if (!XClick(bar.right - 10, (bar.top + bar.bottom) / 2)) return testing::AssertionFailure() << "no click";
        break;
    }
    }
    return testing::AssertionSuccess();
}

class CaptureStartEndTest : public ShellTest,
                            public testing::WithParamInterface<std::tuple<CaptureStart, CaptureEnd>> {};

TEST_P(CaptureStartEndTest, EachStartShowsTheCaptureWindowAndEachEndHidesIt) {
    ASSERT_TRUE(StartCapture(window_, std::get<0>(GetParam())));
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    if (std::get<1>(GetParam()) == CaptureEnd::Escape) {
        TapKey(VK_ESCAPE);
    } else {
        SendMessageA(window_, WM_CANCELMODE, 0, 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
}

std::string WaysName(const testing::TestParamInfo<CaptureStartEndTest::ParamType>& info) {
    return std::string(kCaptureStartNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kCaptureEndNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Ways, CaptureStartEndTest,
                         testing::Combine(testing::Values(CaptureStart::HotKey, CaptureStart::TrayPress,
                                                          CaptureStart::TrayIconClick),
                                          testing::Values(CaptureEnd::Escape, CaptureEnd::CancelMode)),
                         WaysName);

// A double-click on the tray icon: its first press starts the capture, and the frozen screen then
// covers the icon. The second press, at the same point within the double-click time, is no snip;
// after another start of the capture between them it is a press like any other.
struct TrayDoubleClickCase {
    const char* name;
    POINT offset;  // of the second press from the first
    bool late;     // after the double-click time
    bool hotKeyBetween;
    bool snips;
};

void PrintTo(const TrayDoubleClickCase& c, std::ostream* os) { *os << c.name; }

// The system's double-click time, lengthened for the tool (started after it) so that the test's
// second press comes within it on a busy machine too.
class TrayDoubleClickTest : public ShellTest, public testing::WithParamInterface<TrayDoubleClickCase> {
protected:
    void SetUp() override {
        SystemParametersInfoA(SPI_SETDOUBLECLICKTIME, kDoubleClickTime, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
        ShellTest::SetUp();
    }
    void TearDown() override {
        SystemParametersInfoA(SPI_SETDOUBLECLICKTIME, previous_, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }
    static constexpr UINT kDoubleClickTime = 3000;
    const UINT previous_ = GetDoubleClickTime();
};

TEST_P(TrayDoubleClickTest, TheSecondPressOnTheIconIsNoSnip) {
    const TrayDoubleClickCase& c = GetParam();
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    ASSERT_NE(taskbar, nullptr);
    RECT bar;
    GetWindowRect(taskbar, &bar);
    const POINT icon = {bar.right - 10, (bar.top + bar.bottom) / 2};
    ASSERT_TRUE(XMoveTo(icon.x, icon.y));
    PutClipboardText("before");
    PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    if (c.late) PumpMessages(kDoubleClickTime + 200);
    if (c.hotKeyBetween) TapKey(VK_F11);
    ASSERT_TRUE(XDo("mousemove " + std::to_string(icon.x + c.offset.x) + " " + std::to_string(icon.y + c.offset.y) +
                    " click 1 sleep 0.05"));
    if (c.snips) {
        // A click without a move: the freehand pen's dot.
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        Pixels dib;
        ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
        EXPECT_EQ(dib.width, 5);
        EXPECT_EQ(dib.height, 4);
        return;
    }
    PumpMessages(500);
    EXPECT_EQ(ClipboardText(), "before");
    ASSERT_TRUE(CoversScreen(window_));
    // Still armed: a drag snips.
    ASSERT_TRUE(XDrag(100, 100, 149, 129, 4, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(dib.width, 50 + 8);
    EXPECT_EQ(dib.height, 30 + 8);
}

INSTANTIATE_TEST_SUITE_P(SecondPresses, TrayDoubleClickTest,
                         testing::Values(TrayDoubleClickCase{"AtOnceOnTheIcon", {0, 0}, false, false, false},
                                         TrayDoubleClickCase{"AtOnceElsewhere", {-40, -200}, false, false, true},
                                         TrayDoubleClickCase{"LaterOnTheIcon", {0, 0}, true, false, true},
                                         TrayDoubleClickCase{"AtOnceAfterTheHotKey", {0, 0}, false, true, true}),
                         [](const testing::TestParamInfo<TrayDoubleClickCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ShellTest, TrayLeftButtonReleaseStartsNoCapture) {
    PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    Sleep(300);
    EXPECT_FALSE(IsWindowVisible(window_)) << "only the press starts a capture";
}

TEST_F(ShellTest, SecondCopyShowsTheBalloonOfTheFirstAgain) {
    HWND balloon = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (balloon = VisibleBalloon()) != nullptr; }, 8000));
    RECT bounds;
    GetWindowRect(balloon, &bounds);
    ASSERT_TRUE(XClick((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
    ASSERT_TRUE(WaitUntil([] { return VisibleBalloon() == nullptr; }, 15000));
    FenrikProcess second;
    ASSERT_TRUE(second.Launch());
    ASSERT_TRUE(second.WaitForExit(10000));
    EXPECT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; }, 8000));
}

TEST_F(ShellTest, SecondCopyExitsWithZeroAndTheFirstKeepsRunning) {
    FenrikProcess second;
    ASSERT_TRUE(second.Launch());
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForExit(10000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(WaitForSingleObject(fenrik_.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(ShellTest, TrayMenuOpensOnRightButtonPressWithSaveGrayed) {
    PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
    Sleep(300);
    EXPECT_EQ(OpenPopupMenu(), nullptr) << "only the press opens the menu";
    PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    HWND menuWindow = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menuWindow = OpenPopupMenu()) != nullptr; }));
    DWORD owner = 0;
    GetWindowThreadProcessId(menuWindow, &owner);
    EXPECT_EQ(owner, GetProcessId(fenrik_.process()));
    // Without a selection the mnemonic of "&Speichern als..." chooses nothing: no save dialog.
    TapKey('S');
    Sleep(500);
    EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([] { return OpenPopupMenu() == nullptr; }));
}

TEST_F(ShellTest, ExitCommandEndsWithZeroAndFreesTheHotKey) {
    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(RegisterHotKey(probe, 1, 0, VK_F11)) << "the running tool holds F11";
    PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([] { return OpenPopupMenu() != nullptr; }));
    // The last item, "&Beenden", chosen by its mnemonic.
    TapKey('B');
    DWORD exitCode = 1;
    ASSERT_TRUE(fenrik_.WaitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(RegisterHotKey(probe, 1, 0, VK_F11));
    UnregisterHotKey(probe, 1);
    DestroyWindow(probe);
}

// A window of this test's own that comes up over the frozen screen, as another program's would.
HWND ShowWindowAbove(int x, int y, int w, int h, bool takeFocus) {
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "static", "", WS_POPUP | WS_BORDER, x, y, w, h, nullptr, nullptr,
                                  nullptr, nullptr);
    ShowWindow(window, takeFocus ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (takeFocus) SetForegroundWindow(window);
    PumpMessages(300);
    return window;
}

TEST_F(ShellTest, AltF4AndAnotherProgramInFrontCancelTheCaptureAndNothingIsPublished) {
    enum Intrusion { AltF4, AltF4DuringTheDrag, ForegroundTaken, ForegroundTakenDuringTheDrag };
    for (Intrusion intrusion : {AltF4, AltF4DuringTheDrag, ForegroundTaken, ForegroundTakenDuringTheDrag}) {
        SCOPED_TRACE(intrusion);
        const bool duringTheDrag = intrusion == AltF4DuringTheDrag || intrusion == ForegroundTakenDuringTheDrag;
        PutClipboardText("before");
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
        if (duringTheDrag) {
            ASSERT_TRUE(XPress(100, 100));
            ASSERT_TRUE(XMoveTo(200, 180));
        }
        HWND other = nullptr;
        if (intrusion == AltF4 || intrusion == AltF4DuringTheDrag) TapKey(VK_F4, MOD_ALT);
        if (intrusion == ForegroundTaken || intrusion == ForegroundTakenDuringTheDrag)
            other = ShowWindowAbove(600, 500, 100, 80, true);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
        if (duringTheDrag) {
            ASSERT_TRUE(XRelease());
        }
        if (other) DestroyWindow(other);
        // A click where the frozen screen was publishes nothing.
        ASSERT_TRUE(XClick(300, 300));
        PumpMessages(500);
        EXPECT_EQ(ClipboardText(), "before");
        EXPECT_EQ(WaitForSingleObject(fenrik_.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the tool runs on";
    }
    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window_); })) << "and captures again";
    TapKey(VK_ESCAPE);
}

TEST(ShellDragTest, AReleaseOverAWindowAboveTheFrozenScreenEndsTheDrag) {
    DeleteSettingsKey();
    WriteDwordValue("SelectMode", 2);  // a plain drag selects a rectangle, which ends at the release point
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    const HWND window = fenrik.captureWindow();
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window); }));
    ASSERT_TRUE(XPress(100, 120));
    HWND above = ShowWindowAbove(250, 250, 200, 150, false);  // a notification, say, that takes no focus
    ASSERT_TRUE(XMoveTo(200, 220));
    ASSERT_TRUE(XMoveTo(300, 300));
    ASSERT_TRUE(XRelease());
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
    // (100, 120) to the pixel under the release, (300, 300), in a frame of 4 pixels.
    Pixels dib;
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(dib.width, 201 + 8);
    EXPECT_EQ(dib.height, 181 + 8);
    DestroyWindow(above);
    DeleteSettingsKey();
}

struct HotKeyCase {
    const char* name;
    uint32_t hotKey;  // the setting
    WORD key;
    UINT modifiers;
};

void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name; }

class HotKeyAgainTest : public testing::TestWithParam<HotKeyCase> {
protected:
    void TearDown() override {
        XDo("mouseup 1 sleep 0.05");
        DeleteSettingsKey();
    }
    void Press(const HotKeyCase& c) {
        if (c.modifiers & MOD_ALT) KeyDown(VK_MENU);
        if (c.modifiers & MOD_CONTROL) KeyDown(VK_CONTROL);
        KeyDown(c.key);
    }
    void Release(const HotKeyCase& c) {
        KeyUp(c.key);
        if (c.modifiers & MOD_CONTROL) KeyUp(VK_CONTROL);
        if (c.modifiers & MOD_ALT) KeyUp(VK_MENU);
    }
};

// F10 and, on Windows, the Alt combinations are released as system keys (Wine sends the key-up of an
// Alt combination as a plain one): their release, too, lets the next press start afresh.
TEST_P(HotKeyAgainTest, PressedAgainDuringADragItStartsAfresh) {
    const HotKeyCase& c = GetParam();
    DeleteSettingsKey();
    WriteDwordValue("HotKey", c.hotKey);
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    const HWND window = fenrik.captureWindow();
    PutClipboardText("before");
    // Let go only once the frozen screen is shown: the release reaches it.
    Press(c);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window); }));
    PumpMessages(200);
    Release(c);
    ASSERT_TRUE(XPress(100, 100));
    ASSERT_TRUE(XMoveTo(200, 180));
    TapKey(c.key, c.modifiers);
    PumpMessages(300);
    // Started afresh, the frozen screen waits for a new drag: the release of the dropped one publishes nothing.
    ASSERT_TRUE(XRelease());
    PumpMessages(500);
    EXPECT_TRUE(CoversScreen(window));
    EXPECT_EQ(ClipboardText(), "before");
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
}

INSTANTIATE_TEST_SUITE_P(Combinations, HotKeyAgainTest,
                         testing::Values(HotKeyCase{"F10", 0x0079, VK_F10, 0},
                                         HotKeyCase{"AltF11", 0x047A, VK_F11, MOD_ALT},
                                         HotKeyCase{"CtrlF9", 0x0278, VK_F9, MOD_CONTROL}),
                         [](const testing::TestParamInfo<HotKeyCase>& info) { return std::string(info.param.name); });

// Wine gives a hot key for each repeat of the held key: none of them may bring the frozen screen back.
TEST_F(ShellTest, AHotKeyHeldThroughASnipArmsOnceAndItsNextPressArmsAgain) {
    PatternWindow pattern(100, 100, 240, 180);
    PutClipboardText("before the snip");
    KeyDown(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    // A plain drag, a freehand outline: another key pressed would end the held key's repeats.
    const POINT outline[] = {{120, 110}, {300, 110}, {300, 240}, {120, 110}};
    ASSERT_TRUE(XDragPath(outline, 4, false, 30));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
    ASSERT_TRUE(WaitUntil([] { return ClipboardText() != "before the snip"; }));
    // The key is held on, and repeats, for a second after the snip.
    for (int i = 0; i < 20; ++i) {
        PumpMessages(50);
        EXPECT_FALSE(IsWindowVisible(window_)) << "armed again by a repeat";
    }
    KeyUp(VK_F11);
    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(window_); })) << "the next press arms";
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
}

// The hot key over the tool's own open tray menu: the menu ends at once, and the keys that follow are
// the frozen screen's, not the menu's. Left open, the menu would keep them until a press closed it.
TEST_F(ShellTest, TheHotKeyOverTheTrayMenuEndsItAndTheKeysWorkTheFrozenScreen) {
    ASSERT_TRUE(XMoveTo(400, 300));
    ASSERT_TRUE(WaitForPointerAt(POINT{400, 300}));
    PostMessageA(window_, WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([] { return OpenPopupMenu() != nullptr; }));
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(window_); }));
    EXPECT_TRUE(WaitUntil([] { return OpenPopupMenu() == nullptr; })) << "the menu is still open";
    TapKeys({VK_RIGHT, 3});
    EXPECT_TRUE(WaitForPointerAt(POINT{403, 300}));
    TapKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window_); }));
}

TEST(ShellHotKeyTest, TakenAtStartUpTheToolSaysSoAndCapturesFromTheIcon) {
    DeleteSettingsKey();
    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(probe, 1, 0, VK_F11));  // another program holds F11
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    EXPECT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; }, 8000));
    PostMessageA(fenrik.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    TapKey(VK_ESCAPE);
    UnregisterHotKey(probe, 1);
    DestroyWindow(probe);
}

}  // namespace
