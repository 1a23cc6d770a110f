// The application record and the capture window on which the whole capture cycle runs.
#pragma once

#include <windows.h>
#include <cstdint>

#include "app/capture_ways.h"
#include "app/countdown.h"
#include "app/key_pointer.h"
#include "capture/loupe.h"
#include "capture/screen_snapshot.h"
#include "capture/window_list.h"
#include "output/clipboard_png.h"

class SelectionBase;
class SettingsDialog;
enum class CopyOutcome;

enum CaptureState : int32_t { Idle = 0, Armed = 1, Selecting = 2 };
enum SelectionKind : int32_t { FreehandKind = 0, RectangleKind = 1 };

constexpr UINT WM_APP_INIT = WM_USER + 1;
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 2;
// Posted by the watch of the held hot key when its key is released, wherever that goes.
constexpr UINT WM_HOTKEY_RELEASED = WM_USER + 3;
// The hot key is registered under this identifier or the next: a new combination is registered
// under the free one before the old one is dropped.
constexpr int CAPTURE_HOTKEY_ID = 0x5219;

extern HINSTANCE AppInstance;

struct CaptureWnd {
    HWND ownerWindow = nullptr;
    HWND captureWindow = nullptr;
    SelectionBase* selection = nullptr;  // the drag in progress, from the press until it is published or dropped
    SelectionBase* published = nullptr;  // the snippet last published, with a picture of its own
    ScreenSnapshot snapshot;
    WindowList windows;  // the windows as the capture found them when it froze the screen
    int32_t state = Idle;
    int32_t dragKind = FreehandKind;
    UINT taskbarCreatedMessage = 0;            // sent by the shell when the taskbar is (re)created
    bool startedUp = false;                    // start-up has run; it runs once
    bool publishing = false;                   // a snip is being handed to the clipboard
    int hotKeyId = 0;                          // the identifier the hot key is registered under; 0: none
    uint32_t registeredHotKey = 0;             // the hot-key word registered under hotKeyId
    bool hotKeyDown = false;                   // the hot key started a capture; its key-up has not come yet
    HHOOK hotKeyWatch = nullptr;               // sees the held hot key's key-up, whichever window it goes to
    SettingsDialog* settingsDialog = nullptr;  // the open settings dialog, if any
    HWND aboutBox = nullptr;                   // the open About box, if any
    bool savingAs = false;                     // the save command runs: its dialog or its messages are open
    HHOOK releaseWatch = nullptr;              // sees the releases while a drag holds the mouse
    KeyPointer keyPointer;                     // where the arrow keys have put the pointer
    UINT heldPressKey = 0;                     // the Enter or Space that acted; its key-up has not come yet
    UINT releaseKey = 0;                       // the Enter or Space pressed during a selection; its key-up ends it
    HWND dialogInFront = nullptr;              // the tool's own window in front when the capture started
    Loupe loupe;                               // beside the pointer when the settings or the arrow keys show it
    // The tray press that started the capture shown, whose double-click's second press lands on the frozen screen.
    bool trayPressed = false;
    DWORD trayPressTime = 0;
    POINT trayPressAt = {};     // on the screen
    WayChoice choice;           // the way of choosing on the frozen screen, and what it found
    ClipboardPng clipboardPng;  // the clipboard's PNG, made from the snippet it was published for when asked
    Countdown countdown;        // a delayed capture, while it counts down

    CaptureWnd() = default;
    CaptureWnd(const CaptureWnd&) = delete;
    CaptureWnd& operator=(const CaptureWnd&) = delete;
    ~CaptureWnd();

    // Start-up and shutdown.
    bool CreateWindows(HINSTANCE instance);
    bool CompleteStartup();
    bool FitToScreen();
    void FollowDisplayChange();
    void OnDestroy();

    // The capture cycle.
    void StartCapture();
    void StartCaptureFromTray();
    void OnHotKey();
    void CancelCapture();
    void HideCaptureWindow();
    void StartAfresh();
    void DropDrag(CaptureState next);
    // Ends the selection under way at (x, y) and publishes it; the capture window is hidden.
    void FinishSelection(int32_t x, int32_t y);
    CopyOutcome PublishSelection();
    void DeleteSelection();
    void ReplacePublished(SelectionBase* next);  // deletes the snippet published before
    void OnPaint();
    void OnCommand(WORD id);
    void OnInitMenuPopup(HMENU menu);
    void ShowSettingsDialog();
    void ShowAboutBox();
    void OnTimer(UINT_PTR timer);  // the countdown's (app/countdown.cpp)

    // The mouse and the keys on the frozen screen (app/capture_input.cpp).
    void OnButtonDown(int32_t x, int32_t y);
    void PressAt(int32_t x, int32_t y, SelectionKind kind);  // starts a selection: the button's press, or Enter's
    bool IsSecondPressOfTrayClick(int32_t x, int32_t y);
    void OnMouseMove(int32_t x, int32_t y);
    void MoveSelectionTo(int32_t x, int32_t y);
    void OnButtonUp(int32_t x, int32_t y);
    void OnKeyDown(UINT key, bool repeat);
    void OnKeyUp(UINT key);
    void NudgePointer(UINT arrowKey);            // one pixel, ten with Ctrl
    void PutPointerAt(POINT to);                 // as the keys put it, the selection following
    void OnEnterOrSpaceDown(UINT key, bool repeat);
    void PressAtPointer();    // Enter's or Space's press while armed
    void ReleaseAtPointer();  // the key-up of the Enter or Space pressed during a selection
    POINT PointerPosition() const;        // in screen coordinates
    POINT ClientPointerPosition() const;  // in the capture window's
    void HoldMouse();               // from press to release, wherever the release happens
    void LetGoOfMouse();
    void UpdateCursor();

    // The loupe on the frozen screen (app/capture_loupe.cpp).
    bool LoupeShown() const;
    void ToggleLoupe();       // the L key: shows or hides it, for later captures too
    void ShowLoupeForKeys();  // an arrow key: shown for the rest of the capture
    void ShowLoupeAt(int32_t x, int32_t y);
    void PaintWithLoupe(HDC dc);
    // What the loupe shows for the pointer at `at` (client coordinates): the readout gives `size`,
    // or the pointer's position where it is null.
    LoupeScene LoupeSceneAt(POINT at, const SIZE* size);
    // The size the loupe's readout shows: that of the snip's content if the drag ended at the
    // pointer, or of the window or monitor chosen under it. False when there is none to show: the
    // readout gives the pointer's position.
    bool ReadoutSize(SIZE* size);

    // The window and monitor ways (app/capture_ways.cpp).
    RECT FrozenArea() const;  // the screen area of the frozen picture
    void SwitchWay(bool backwards);
    void ChooseAt(int32_t x, int32_t y);  // outlines the window or monitor there
    void InvalidateOutline();
    void DrawChoice(HDC dc);
    void SnipChoiceAt(int32_t x, int32_t y);  // a click's or Enter's
    // Snips the area (on the screen) as a rectangle drawn over it, with the address of `target`.
    void SnipArea(const RECT& area, HWND target);
    void StartLastArea();  // R: a rectangle on the last snip's area, its corner to be moved
    void KeepLastArea();   // the area of the selection being published, for R

    // Tray menu, tray icon and hot key (app/tray_icon.cpp).
    void ShowTrayMenu();
    void RemoveTrayIcon();
    // Both true when the combination is registered (or is none); false when it is taken, and the
    // combination registered before stays.
    bool RegisterCaptureHotKey();
    bool UseHotKey(uint32_t hotKey);
    void WatchHotKeyRelease();  // from the press that armed
    void OnHotKeyReleased();
    void RetryHotKey();  // at a press on the icon and at its menu
    void ShowHotKeyTakenBalloon();

    // The save command: the dialog, then the selection current when it has closed.
    void ShowSaveAsDialog();
};

LRESULT CALLBACK CaptureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ATOM RegisterCaptureClass(HINSTANCE instance);
// The kind a press selects with Shift held or not; CurrentSelectionKind with Shift as it is now.
SelectionKind SelectionKindFor(bool shiftHeld);
SelectionKind CurrentSelectionKind();
// The system's double-click rule: a press less than `doubleClickTime` milliseconds after the first
// (or stamped before it) and less than half of `doubleClickArea` away from it on each axis.
bool IsSecondClick(DWORD firstTime, POINT firstAt, DWORD time, POINT at, UINT doubleClickTime, SIZE doubleClickArea);
