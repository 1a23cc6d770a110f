// The application record with its real windows, in the test process.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "app/tray_icon.h"
#include "capture/selection_base.h"
#include "tests/support/pattern_window.h"
#include "res/resource.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/display_size.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/input.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

// Each test gets windows of its own and starts without a stored settings key. WM_APP_INIT is still
// waiting in the queue after SetUp, so a test that needs the finished start-up pumps messages
// first, and one that wants to influence the start-up changes Settings before it does.
class CaptureWindowTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(app_.CreateWindows(AppInstance));
    }
    void TearDown() override {
        // A test that runs the exit command has already lost its windows by now.
        if (IsWindow(app_.ownerWindow)) DestroyWindow(app_.ownerWindow);
    }
    // Declared before `app_`, so it is destroyed after it: the settings go back once the
    // application record is gone.
    SettingsGuard settings_;
    CaptureWnd app_;
};

// Filled by InspectOpenMenu and read once ShowTrayMenu has returned. `open` tells a menu that was
// inspected from one that never came, whose zero states would pass for enabled items.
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
    // The timer is left running while no menu is up, so the next tick looks again.
    if (!menuWindow || !IsWindowVisible(menuWindow)) return;
    KillTimer(nullptr, timer);
    // The menu window answers MN_GETHMENU with the handle of the menu it shows, which gives access
    // to the states the user would see.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    seen.open = true;
    seen.defaultItem = GetMenuDefaultItem(menu, FALSE, 0);
    seen.saveState = GetMenuState(menu, ID_SAVE_AS, MF_BYCOMMAND);
    seen.settingsState = GetMenuState(menu, ID_SETTINGS, MF_BYCOMMAND);
    // Ends the menu's modal loop; without it ShowTrayMenu would wait for a user.
    EndMenu();
}

TEST_F(CaptureWindowTest, TrayMenuHasItsDefaultItemAndGraysSaveWithoutSelection) {
    seen = MenuSeen{};
    // Has to be set before ShowTrayMenu, which does not return while the menu is open. With no
    // window the system picks the timer's id and passes it to the callback, which needs it to stop
    // the timer.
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
        // Set by hand in place of a press, so the move and the end of the drag both meet a
        // selecting state without a selection.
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

    // NIM_MODIFY succeeds only while the shell knows the icon, so its result tells whether the
    // icon is there. One record serves all three probes, and its icon is freed after the last.
    NOTIFYICONDATAW record = BuildTrayRecord(app_.captureWindow);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &record)) << "the icon was added";
    app_.RemoveTrayIcon();
    ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &record)) << "the icon is gone, as after a shell restart";
    // The shell broadcasts this registered message when it has made a new taskbar; sent by hand,
    // it has the tool add its icon again without a real restart.
    SendMessageA(app_.captureWindow, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &record));
    DestroyIcon(record.hIcon);
}

// A cursor loaded from a resource this way is shared: loading it again gives the same handle, so
// the tests can compare handles.
HCURSOR ToolCursor(int id) { return LoadCursorA(AppInstance, MAKEINTRESOURCEA(id)); }

TEST_F(CaptureWindowTest, ArmedCursorFollowsShiftAndSelectMode) {
    // Mode 1 drags freehand and mode 2 a rectangle, and Shift swaps the two. Values outside these
    // act as mode 1: 7 shows the freehand cursor, and 0 with Shift the rectangle.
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
        // Shift is let go before the check, so no case hands it on to the next.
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
    // Checked with Shift held and then without: if a drag went by SelectMode as the armed state
    // does, one of the two would show the freehand cursor.
    app_.UpdateCursor();
    EXPECT_EQ(GetCursor(), ToolCursor(IDC_CURSOR_RECT));
    app_.dragKind = FreehandKind;
    app_.UpdateCursor();
    EXPECT_EQ(GetCursor(), ToolCursor(IDC_CURSOR_FREEHAND));
    app_.state = Idle;
    app_.UpdateCursor();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// One second press and the answer expected for it. The times are tick counts in milliseconds,
// which wrap at 32 bits.
struct SecondClickCase {
    const char* name;
    DWORD firstTime, time;
    POINT at;  // the first press was at (100, 200)
    bool second;
};

// With a double-click time of 500 ms and a double-click area of 4 x 4 pixels.
TEST(DoubleClickRuleTest, TheSecondPressComesSoonAndClose) {
    // The limits themselves are outside: 499 ms still counts and 500 does not. The area is centred
    // on the first press, so half of 4 is 2, and one pixel to a side counts where two do not.
    const SecondClickCase cases[] = {
        {"at once, same point", 1000, 1000, {100, 200}, true},
        {"just in time", 1000, 1499, {100, 200}, true},
        {"too late", 1000, 1500, {100, 200}, false},
        {"stamped before the first", 1000, 990, {100, 200}, true},
        {"over the tick count's wrap", 0xFFFFFF00, 0x00000010, {100, 200}, true},
        {"a pixel aside", 1000, 1100, {101, 199}, true},
        {"two pixels right", 1000, 1100, {102, 200}, false},
        {"two pixels left", 1000, 1100, {98, 200}, false},
        {"two pixels up", 1000, 1100, {100, 198}, false},
        {"two pixels down", 1000, 1100, {100, 202}, false},
    };
    for (const SecondClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The times must be compared as a signed difference. Over the wrap, 0x10 - 0xFFFFFF00 is
        // 0x110, or 272 ms, and counts. A stamp 10 ms before the first gives -10, which counts
        // too, while the same difference taken as unsigned would be over four billion and too
        // late.
        EXPECT_EQ(IsSecondClick(c.firstTime, POINT{100, 200}, c.time, c.at, 500, SIZE{4, 4}), c.second);
    }
}

// The tool started in-process as WinMain starts it, ready for captures.
class CaptureCycleTest : public CaptureWindowTest {
protected:
    void SetUp() override {
        CaptureWindowTest::SetUp();
        PumpMessages(300);  // WM_APP_INIT
        // A fatal failure in SetUp keeps the test body from running without a screen bitmap.
        ASSERT_NE(app_.snapshot.bitmap, nullptr);
        Settings.SelectMode = 2;  // a plain drag selects a rectangle
    }
    // A rectangle drag on a fresh capture from (x1, y1), released at (x2, y2).
    void Snip(int x1, int y1, int x2, int y2) {
        // Calls the handlers directly, so the snip is complete on return without pumping messages.
        // Both points belong to the selection: from x 220 to 259 it is 259 - 220 + 1 = 40 pixels
        // wide.
        app_.StartCapture();
        app_.OnButtonDown(x1, y1);
        app_.OnMouseMove(x2, y2);
        app_.OnButtonUp(x2, y2);
    }
    bool SaveEnabled() {
        // A menu loaded for this question alone: OnInitMenuPopup sets its item states as it would
        // for an open one, so nothing is shown and no modal loop runs.
        HMENU menu = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDM_TRAY));
        HMENU popup = GetSubMenu(menu, 0);
        app_.OnInitMenuPopup(popup);
        const bool enabled = !(GetMenuState(popup, ID_SAVE_AS, MF_BYCOMMAND) & MF_GRAYED);
        // The popup is part of the menu and is destroyed with it.
        DestroyMenu(menu);
        return enabled;
    }
    // The width of what Save As would write now; 0 without a snippet.
    int SavedWidth() {
        if (!app_.published) return 0;
        // The extracted image belongs to the caller, so the unique_ptr deletes it.
        std::unique_ptr<Gdiplus::Bitmap> image(app_.published->ExtractImage());
        return image ? static_cast<int>(image->GetWidth()) : 0;
    }
};

TEST_F(CaptureCycleTest, SaveFollowsTheSnippetLastPublished) {
    // s: a snip of 21 x 11 pixels (29 wide with the frame); t: one of 41 x 11 (49 wide);
    // e: a drag cancelled with Escape; a: a capture cancelled while armed; z: a snip without
    // pixels (a freehand click without a pen).
    const struct {
        // One letter a step, played in order; the expected values hold after the last. The widths
        // include 4 pixels of pen on each side: 21 + 2 * 4 = 29 and 41 + 2 * 4 = 49. Only a snip
        // with pixels replaces the snippet: "se", "sa" and "sz" all keep the 29 of the first step.
        const char* steps;
        bool enabled;
        int savedWidth;
    } cases[] = {
        {"", false, 0},   {"s", true, 29},   {"e", false, 0},   {"se", true, 29}, {"a", false, 0},  {"sa", true, 29},
        {"st", true, 49}, {"sea", true, 29}, {"set", true, 49}, {"z", false, 0},  {"sz", true, 29}, {"tzs", true, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Drops the snippet of the case before, so the empty step list really starts without one.
        app_.ReplacePublished(nullptr);
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 's': Snip(10, 10, 30, 20); break;
            case 't': Snip(10, 10, 50, 20); break;
            case 'e':
                app_.StartCapture();
                app_.OnButtonDown(10, 10);
                app_.OnMouseMove(70, 70);
                SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);
                break;
            case 'a':
                app_.StartCapture();
                SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);
                break;
            case 'z':
                Settings.PenWidth = 0;
                Settings.SelectMode = 1;  // a plain drag selects freehand
                app_.StartCapture();
                app_.OnButtonDown(10, 10);
                app_.OnButtonUp(10, 10);
                // The steps after this one count on the pen and mode of the set-up: in "tzs" the
                // last snip must again be a rectangle 29 wide.
                Settings.PenWidth = 4;
                Settings.SelectMode = 2;
                break;
            }
            // Checked after each step, because the next one starts from a hidden, idle tool.
            EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
            EXPECT_EQ(app_.state, Idle);
        }
        EXPECT_EQ(SaveEnabled(), c.enabled);
        EXPECT_EQ(SavedWidth(), c.savedWidth);
    }
}

TEST_F(CaptureCycleTest, SnippetOutlivesLaterGrabsAndKeepsThePenItWasSnippedWith) {
    auto pattern = std::make_unique<PatternWindow>(200, 150, 160, 120);
    Settings.PenWidth = 6;
    // The low byte is red, as in a COLORREF: red 0xFF, green 0xA0, no blue.
    Settings.PenColor = 0x0000A0FF;
    Snip(220, 170, 259, 189);  // 40 x 20 pixels, 20 pixels into the pattern each way
    pattern.reset();           // the screen changes under the tool
    PumpMessages(200);
    app_.StartCapture();  // grabs the changed screen; cancelled while armed
    SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    app_.StartCapture();  // and a drag there, cancelled
    app_.OnButtonDown(225, 175);
    app_.OnMouseMove(300, 250);
    SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);

    // Changed after the snip: what Save As writes is still what was snipped.
    Settings.PenWidth = 9;
    Settings.PenColor = 0x00FF2000;
    ASSERT_NE(app_.published, nullptr);
    std::unique_ptr<Gdiplus::Bitmap> image(app_.published->ExtractImage());
    const Pixels pixels = PixelsOf(image.get());
    // The pen width at the time of the snip. The image must be 40 + 12 = 52 by 20 + 12 = 32
    // pixels; drawn with the pen of 9 set since, it would be 58 by 38.
    const int p = 6;
    ASSERT_EQ(pixels.width, 40 + 2 * p);
    ASSERT_EQ(pixels.height, 20 + 2 * p);
    int wrong = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            // The pen's frame lies around the snipped pixels and covers none of them.
            const bool frame = x < p || y < p || x >= 40 + p || y >= 20 + p;
            // Image pixel (6, 6) is the first inside the frame and must show pattern point (20,
            // 20), where the snip began.
            wrong += pixels.at(x, y) != (frame ? 0x0000A0FFu : PatternColor(20 + x - p, 20 + y - p));
        }
    EXPECT_EQ(wrong, 0);
}

// Run once from inside the copy, by the edit control that the copy asks for an address.
std::function<void()> intrusion;
// The edit control's own procedure, to which IntrudingEditProc passes each message on, so that the
// control still answers the copy.
WNDPROC editProc = nullptr;

LRESULT CALLBACK IntrudingEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The copy asks the window under the press point for its text while the clipboard work is under way.
    if (message == WM_GETTEXTLENGTH && intrusion) {
        // Emptied before it runs: a further WM_GETTEXTLENGTH, even one that the intrusion itself
        // brings about, then finds nothing to run. The explicit null is needed because a
        // moved-from function is left in an unspecified state.
        auto run = std::move(intrusion);
        intrusion = nullptr;
        run();
    }
    return CallWindowProcA(editProc, window, message, wParam, lParam);
}

TEST_F(CaptureCycleTest, WhatArrivesDuringTheCopyLeavesTheSnipWhole) {
    const HWND w = app_.captureWindow;
    // The exit has to stay last, since it destroys the window that the other cases send to.
    const struct {
        const char* name;
        std::function<void()> send;
        bool endsLater;  // deferred until the copy is done
    } cases[] = {
        {"hot key", [w] { SendMessageA(w, WM_HOTKEY, CAPTURE_HOTKEY_ID, 0); }, false},
        {"capture command", [w] { SendMessageA(w, WM_COMMAND, ID_CAPTURE_NOW, 0); }, false},
        {"press", [w] { SendMessageA(w, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)); }, false},
        {"release", [w] { SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); }, false},
        {"cancel", [w] { SendMessageA(w, WM_CANCELMODE, 0, 0); }, false},
        {"close", [w] { SendMessageA(w, WM_CLOSE, 0, 0); }, false},
        {"exit", [w] { SendMessageA(w, WM_COMMAND, ID_EXIT, 0); }, true},
    };
    // The edit control starts at the pattern's corner with the same size, so the press at (310,
    // 310) falls on it and the copy asks it for its text.
    PatternWindow pattern(300, 300, 120, 80);
    HWND edit =
        CreateWindowA("Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 80, pattern.handle(), nullptr, nullptr, nullptr);
    // The control belongs to this process, so its procedure can be replaced, and whatever it sends
    // arrives in the middle of the copy.
    editProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IntrudingEditProc)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardText("before");
        bool intruded = false;
        // The references stay valid because it runs inside the Snip below, within this pass of the
        // loop.
        intrusion = [&] {
            c.send();
            intruded = true;
        };
        Snip(310, 310, 339, 319);  // 30 x 10 pixels
        // Without this check, a copy that never asked for the text would pass without having been
        // disturbed.
        EXPECT_TRUE(intruded);
        EXPECT_TRUE(IsWindow(w));
        EXPECT_EQ(app_.state, Idle);
        EXPECT_FALSE(IsWindowVisible(w));
        Pixels pixels;
        ASSERT_TRUE(ReadClipboardDib(pixels));
        // The selection and 4 pixels of pen on each side: 30 + 8 = 38 wide and 10 + 8 = 18 high.
        EXPECT_EQ(pixels.width, 38);
        EXPECT_EQ(pixels.height, 18);
        EXPECT_EQ(SavedWidth(), 38);
        // The deferred exit is carried out from the message queue: the window still had to exist
        // above, and only here may it be gone. After the other cases it must still be there.
        PumpMessages(100);
        EXPECT_EQ(IsWindow(w), !c.endsLater);
    }
}

TEST_F(CaptureCycleTest, ANewCaptureWhileShownStartsAfreshOnTheFrozenPicture) {
    auto pattern = std::make_unique<PatternWindow>(200, 150, 160, 120);
    app_.StartCapture();
    pattern.reset();  // what a new grab would see
    app_.OnButtonDown(210, 160);
    app_.OnMouseMove(300, 240);
    SendMessageA(app_.captureWindow, WM_HOTKEY, CAPTURE_HOTKEY_ID, 0);
    EXPECT_EQ(app_.state, Armed);
    // Starting afresh must drop the selection and release the mouse as well, since the next press
    // begins a new drag.
    EXPECT_EQ(app_.selection, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    PumpMessages(200);
    // The repaint shows the frozen pattern again, without the tint of the dropped drag.
    int wrong = 0;
    // Samples every ninth pixel of the area the dropped drag had covered. The pattern stood at
    // (200, 150), so screen point (210, 160) shows its point (10, 10).
    for (int y = 160; y < 240; y += 9)
        for (int x = 210; x < 300; x += 9) wrong += ScreenPixel(x, y) != PatternColor(x - 200, y - 150);
    EXPECT_EQ(wrong, 0);
    Snip(210, 160, 219, 169);  // a capture started afresh on the frozen picture snips it too
    // 10 pixels and the pen's 4 on each side.
    EXPECT_EQ(SavedWidth(), 18);
}

TEST_F(CaptureCycleTest, HoldingTheHotKeyGivesOneCaptureAndANewPressStartsAfresh) {
    KeyDown(VK_F11);
    // The key arrives as real input, so the hot key message comes through the queue and has to be
    // waited for.
    ASSERT_TRUE(WaitUntil([&] { return app_.state == Armed; }));
    app_.OnButtonDown(10, 10);
    app_.OnMouseMove(40, 40);
    PumpMessages(1000);  // the key held: the X server repeats it
    EXPECT_EQ(app_.state, Selecting) << "the drag goes on";
    KeyUp(VK_F11);
    // The release has to be handled before the next tap, or the tap could pass for one more repeat
    // of the held key.
    PumpMessages(100);
    TapKey(VK_F11);
    EXPECT_TRUE(WaitUntil([&] { return app_.state == Armed; })) << "a new press starts afresh";
    EXPECT_EQ(app_.selection, nullptr);
    SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Keys given all at once, as a quick hand gives them to a busy machine: each is handled only after
// the last has been released.
void QueueKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [vk, up] : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    // One call puts the whole run into the input stream, so no other input can come between the
    // keys.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(CaptureCycleTest, AKeyPressSelectsWithShiftAsItWasAtThatPress) {
    for (const WORD press : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(press);
        app_.StartCapture();
        // Keys go to the window that has the focus, so they are sent only once the capture window
        // has it.
        ASSERT_TRUE(WaitUntil([&] { return GetFocus() == app_.captureWindow; }));
        // All four are given before the first is handled, so Shift is physically up again when the
        // press arrives. The press must go by the key state that belongs to its message
        // (GetKeyState), not by the state of the moment (GetAsyncKeyState).
        QueueKeys({{VK_SHIFT, false}, {press, false}, {press, true}, {VK_SHIFT, true}});
        ASSERT_TRUE(WaitUntil([&] { return app_.state == Selecting; }));
        EXPECT_EQ(app_.dragKind, FreehandKind) << "Shift+press, in the mode where a plain press selects a rectangle";
        // Back to idle, so that the next key starts from a fresh capture.
        app_.CancelCapture();
    }
}

// An Enter or Space held since before the capture: the capture forgets the hold, the repeat flag
// of its key-downs (bit 30, in the high word) is what keeps them from pressing.
TEST_F(CaptureCycleTest, ARepeatOfAKeyHeldFromBeforeTheCapturePressesNothing) {
    for (const WORD key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key);
        app_.StartCapture();
        // The low word of a key message's lParam is the repeat count, here 1; the high word holds
        // the scan code and the flags, KF_REPEAT among them.
        const WORD scan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        SendMessageA(app_.captureWindow, WM_KEYDOWN, key, MAKELPARAM(1, scan | KF_REPEAT));
        EXPECT_EQ(app_.state, Armed);
        // The same message without the flag does press, so the flag alone made the difference.
        SendMessageA(app_.captureWindow, WM_KEYDOWN, key, MAKELPARAM(1, scan));
        EXPECT_EQ(app_.state, Selecting) << "a new press";
        app_.CancelCapture();
    }
}

TEST_F(CaptureCycleTest, StartUpRunsOnce) {
    // A second start-up would make a new screen bitmap, so the same handle at the end shows that
    // none ran.
    const HBITMAP bitmap = app_.snapshot.bitmap;
    app_.StartCapture();
    // A creation record that is not the window's own would be read through a wild pointer.
    EXPECT_EQ(SendMessageA(app_.captureWindow, WM_NCCREATE, 0, 0x10), 1);
    SendMessageA(app_.captureWindow, WM_CREATE, 0, 0);
    SendMessageA(app_.captureWindow, WM_APP_INIT, 0, 0);
    PumpMessages(200);
    EXPECT_EQ(app_.snapshot.bitmap, bitmap);
    EXPECT_EQ(app_.state, Armed);
    EXPECT_TRUE(CoversScreen(app_.captureWindow));
}

TEST_F(CaptureCycleTest, ATakenCombinationLeavesTheOldHotKeyWorking) {
    // Plays the other program: the system refuses a combination that another window has
    // registered, even within one process.
    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Tries to register the combination and gives it straight back, so asking changes nothing.
    auto free = [&](UINT modifiers, UINT key) {
        const bool ok = RegisterHotKey(probe, 1, modifiers, key);
        if (ok) UnregisterHotKey(probe, 1);
        return ok;
    };
    ASSERT_FALSE(free(0, VK_F11)) << "F11 from the start-up";
    ASSERT_TRUE(RegisterHotKey(probe, 2, MOD_CONTROL, VK_F9));  // another program's
    // The low byte is the virtual key and the next one holds the flags of the hot key control,
    // which differ from the MOD_ values: in 0x047A the 4 is HOTKEYF_ALT, while MOD_ALT is 1. The
    // order counts, as each case starts from the combination the one before left held.
    const struct {
        uint32_t hotKey;
        bool taken;
        UINT heldModifiers, heldKey;  // what the tool holds afterwards
    } cases[] = {
        {0x0278, true, 0, VK_F11},             // Ctrl+F9, taken: F11 stays
        {0x0279, false, MOD_CONTROL, VK_F10},  // Ctrl+F10
        {0x0A79, false, MOD_CONTROL, VK_F10},  // the same with the extended flag: kept
        {0x047A, false, MOD_ALT, VK_F11},      // Alt+F11, under the other identifier
        {0x0278, true, MOD_ALT, VK_F11},       // taken again
        {0x007A, false, 0, VK_F11},
    };
    // What the tool held before the case at hand.
    UINT lastModifiers = 0, lastKey = VK_F11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotKey);
        EXPECT_EQ(app_.UseHotKey(c.hotKey), !c.taken);
        EXPECT_FALSE(free(c.heldModifiers, c.heldKey)) << "held by the tool";
        // Where the case changes nothing the two are the same combination, which must not be free.
        if (lastModifiers != c.heldModifiers || lastKey != c.heldKey) {
            EXPECT_TRUE(free(lastModifiers, lastKey)) << "the old combination is let go";
        }
        lastModifiers = c.heldModifiers;
        lastKey = c.heldKey;
    }
    // No key is a valid choice: the old combination is given up, no new one is registered, and
    // that counts as success.
    EXPECT_TRUE(app_.UseHotKey(0)) << "an emptied field";
    EXPECT_TRUE(free(0, VK_F11));
    UnregisterHotKey(probe, 2);
    DestroyWindow(probe);
}

// Emptied while the key that started the capture is still held: no hot key is held any more, and
// the old key's release is no hot key's.
TEST_F(CaptureCycleTest, AnEmptiedHotKeyLeavesNoKeyOfItsOwn) {
    KeyDown(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return app_.state == Armed; }));
    // Makes sure that the key counts as held before the hot key is emptied; otherwise the check
    // after it would prove nothing.
    ASSERT_TRUE(app_.hotKeyDown);
    EXPECT_TRUE(app_.UseHotKey(0));
    EXPECT_FALSE(app_.hotKeyDown);
    // The low byte is the virtual key; 0 there means that no hot key is held.
    EXPECT_EQ(app_.registeredHotKey & 0xFF, 0u);
    KeyUp(VK_F11);
    PumpMessages(100);
    EXPECT_EQ(app_.state, Armed) << "a plain key";
    SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);
}

// One call to the shell. The balloon text is copied out of the caller's record, and the icon
// handle is kept to be compared with the ones destroyed.
struct TrayCall {
    DWORD message;
    UINT flags;
    HICON icon;
    std::wstring info;
};
std::vector<TrayCall> trayCalls;
std::vector<HICON> destroyedIcons;
ImportHook* shellHook = nullptr;

// Passes the call on so that the shell really adds the icon. `shellHook` must be set before the
// first call, as the original is reached through it.
BOOL WINAPI RecordTrayCall(DWORD message, PNOTIFYICONDATAW record) {
    trayCalls.push_back({message, record->uFlags, record->hIcon, record->szInfo});
    return shellHook->original<decltype(&Shell_NotifyIconW)>()(message, record);
}
// Claims success but frees nothing: the handles stay in use, so no later icon can get the same
// value and blur the comparison. The test frees them itself at the end.
BOOL WINAPI RecordDestroyIcon(HICON icon) {
    destroyedIcons.push_back(icon);
    return TRUE;
}

TEST_F(CaptureWindowTest, TrayIconsAreFreedAndAShellRestartGetsNoBalloonButATakenHotKeyDoes) {
    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(probe, 1, MOD_CONTROL | MOD_SHIFT, VK_F8));
    // Set while the start-up is still waiting in the queue, so the start-up tries this key. 0x77
    // is F8, and 3 joins the control's flags for Shift (1) and Ctrl (2).
    Settings.HotKey = 0x0377;  // Ctrl+Shift+F8, taken
    trayCalls.clear();
    destroyedIcons.clear();
    {
        // The block ends both hooks before the clean-up below, whose DestroyIcon calls have to
        // reach the system.
        ImportHook shell("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(RecordTrayCall));
        ImportHook destroy("user32.dll", "DestroyIcon", reinterpret_cast<void*>(RecordDestroyIcon));
        shellHook = &shell;
        ASSERT_TRUE(shell.installed() && destroy.installed());
        PumpMessages(300);  // start-up
        SendMessageA(app_.captureWindow, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
        shellHook = nullptr;
    }
    // The icon added, the balloon about the taken hot key, and the icon added again after the
    // restart message. Fatal, since the checks below index all three.
    ASSERT_EQ(trayCalls.size(), 3u);
    EXPECT_EQ(trayCalls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(trayCalls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(trayCalls[1].flags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(trayCalls[1].info,
              L"Strg+Umschalt+F8 ist schon von einem anderen Programm belegt. Einfangen per Klick "
              L"auf das Fenrik-Symbol; eine andere Tastenkombination unter \u201E"
              L"Einstellungen...\u201C.");
    EXPECT_EQ(trayCalls[2].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(trayCalls[2].flags & NIF_INFO, 0u) << "no balloon after a shell restart";
    EXPECT_EQ(trayCalls[2].flags & NIF_ICON, static_cast<UINT>(NIF_ICON));
    std::vector<HICON> loaded;
    for (const auto& call : trayCalls)
        if (call.icon) loaded.push_back(call.icon);
    // Compared in order and in full, so an icon freed twice or not at all shows as well.
    EXPECT_EQ(destroyedIcons, loaded) << "each icon loaded for a call is freed after it";
    for (HICON icon : destroyedIcons) DestroyIcon(icon);
    UnregisterHotKey(probe, 1);
    DestroyWindow(probe);
}

TEST_F(CaptureWindowTest, FrozenScreenIsAboveAnAlwaysOnTopWindowUntilTheCaptureEnds) {
    PumpMessages(300);
    // Made topmost after the capture window was made.
    PatternWindow onTop(300, 200, 120, 90);
    SetWindowPos(onTop.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(GetWindowLongA(onTop.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The middle of the pattern window: 300 + 120 / 2 and 200 + 90 / 2.
    const POINT inside = {360, 245};

    app_.StartCapture();
    EXPECT_TRUE(GetWindowLongA(app_.captureWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(WindowFromPoint(inside), app_.captureWindow);

    // The press finds the window under it and leaves the frozen screen where and as high as it was.
    Settings.SelectMode = 2;
    app_.OnButtonDown(inside.x, inside.y);
    ASSERT_NE(app_.selection, nullptr);
    // The frozen screen covers the point, yet the selection must name the window beneath it.
    EXPECT_EQ(app_.selection->targetWindow, onTop.handle());
    EXPECT_TRUE(CoversScreen(app_.captureWindow));
    EXPECT_EQ(WindowFromPoint(inside), app_.captureWindow);

    app_.CancelCapture();
    EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
    // Once the frozen screen is hidden, the window beneath takes the point again.
    EXPECT_EQ(WindowFromPoint(inside), onTop.handle());
}

// Fails as CreateDIBSection does when memory is short: null, with the reason in the last error.
HBITMAP WINAPI NoBitmapMemory(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

ImportHook* notifyHook = nullptr;
std::vector<std::wstring> balloons;  // "title: text" of each balloon shown
std::vector<DWORD> balloonIcons;     // and its icon

// Notes only calls that carry a balloon; the rest go to the shell unrecorded and do not disturb
// the count.
BOOL WINAPI RecordBalloon(DWORD message, NOTIFYICONDATAW* record) {
    if (record->uFlags & NIF_INFO) {
        balloons.push_back(std::wstring(record->szInfoTitle) + L": " + record->szInfo);
        balloonIcons.push_back(record->dwInfoFlags);
    }
    return notifyHook->original<decltype(&Shell_NotifyIconW)>()(message, record);
}

TEST_F(CaptureWindowTest, DisplayChangeRefitsAndWithoutMemoryTheNextCaptureSaysSo) {
    PumpMessages(300);
    DisplaySizeRestorer restorer;
    balloons.clear();
    ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(RecordBalloon));
    notifyHook = &notify;
    ASSERT_TRUE(notify.installed());
    {
        // Put in after the start-up, so the first capture still has its bitmap and only the refit
        // to the new size fails.
        ImportHook noMemory("gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(NoBitmapMemory));
        ASSERT_TRUE(noMemory.installed());
        app_.StartCapture();
        ASSERT_EQ(app_.state, Armed);

        // The active capture ends; the snapshot is dropped rather than kept at the old size.
        ASSERT_TRUE(SetDisplaySize(1024, 768));
        EXPECT_TRUE(WaitUntil([&] { return app_.state == Idle; }, 3000));
        EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
        EXPECT_EQ(app_.snapshot.bitmap, nullptr);
        // A failed refit stays silent; the user is told only on asking for a capture.
        EXPECT_TRUE(balloons.empty());

        // The next capture tries again, and says why it starts none.
        app_.StartCapture();
        EXPECT_EQ(app_.state, Idle);
        EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
        EXPECT_EQ(balloons, std::vector<std::wstring>{L"Fenrik: F\u00FCr den Bildschirm reicht der Speicher nicht."});
    }
    // The block has ended the failing hook, so this capture gets a bitmap of the new size.
    app_.StartCapture();
    EXPECT_EQ(app_.state, Armed);
    EXPECT_TRUE(CoversScreen(app_.captureWindow));
    EXPECT_TRUE(app_.snapshot.Holds(RECT{0, 0, 1024, 768}));
    // Still the one balloon from the failed attempt.
    EXPECT_EQ(balloons.size(), 1u);
    app_.CancelCapture();
    notifyHook = nullptr;
}

HGLOBAL WINAPI NoGlobalMemory(UINT, SIZE_T) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

HBITMAP WINAPI NoDeviceBitmapMemory(HDC, int, int) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// A snip that does not reach the clipboard says why, in a warning balloon; the clipboard keeps what
// it held.
TEST_F(CaptureCycleTest, ASnipThatDoesNotReachTheClipboardSaysWhy) {
    const std::wstring noMemory = L"Fenrik: F\u00FCr diesen Ausschnitt reicht der Speicher nicht.";
    const std::wstring busy =
        L"Fenrik: Die Zwischenablage ist gerade von einem anderen Programm belegt. Der Ausschnitt l\u00E4sst sich "
        L"mit \u201ESpeichern als...\u201C sichern.";
    // Each row makes one thing fail during the copy. The balloon member refers to the strings
    // above, which outlive the table.
    const struct {
        const char* name;
        const char* dll;  // null: no memory is missing
        const char* function;
        void* replacement;
        bool clipboardHeld;
        const std::wstring& balloon;
    } cases[] = {
        {"no memory for the DIB", "kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(NoGlobalMemory), false,
         noMemory},
        {"no memory for the device bitmap", "gdi32.dll", "CreateCompatibleBitmap",
         reinterpret_cast<void*>(NoDeviceBitmapMemory), false, noMemory},
        {"the clipboard held by another program", nullptr, nullptr, nullptr, true, busy},
    };
    ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(RecordBalloon));
    notifyHook = &notify;
    ASSERT_TRUE(notify.installed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardText("before the snip");
        balloons.clear();
        balloonIcons.clear();
        ClipboardHolder holder;
        if (c.clipboardHeld) {
            ASSERT_TRUE(holder.Start());
        }
        // Played step by step instead of through Snip, so that the function fails during the
        // release alone, where the copy is made; the press and the move run with memory to spare.
        app_.StartCapture();
        app_.OnButtonDown(10, 10);
        app_.OnMouseMove(30, 20);
        {
            // Stays empty when no memory is to be missing. A hook ends with the block, so the
            // checks below use the real functions again.
            std::unique_ptr<ImportHook> noMemory;
            if (c.dll) noMemory = std::make_unique<ImportHook>(c.dll, c.function, c.replacement);
            ASSERT_TRUE(!noMemory || noMemory->installed());
            app_.OnButtonUp(30, 20);
        }
        EXPECT_FALSE(IsWindowVisible(app_.captureWindow));
        EXPECT_EQ(balloons, std::vector<std::wstring>{c.balloon});
        EXPECT_EQ(balloonIcons, std::vector<DWORD>{NIIF_WARNING});
        // The old text survives only if the copy has its memory before it empties the clipboard.
        EXPECT_EQ(ClipboardText(), "before the snip");
    }
    notifyHook = nullptr;
}

}  // namespace
