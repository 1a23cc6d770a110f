// The application record and the capture window on which the whole capture cycle runs.
#pragma once

#include <windows.h>
#include <cstdint>

#include "capture/screen_snapshot.h"

class SelectionBase;

enum CaptureState : int32_t { Idle = 0, Armed = 1, Selecting = 2 };
enum SelectionKind : int32_t { FreehandKind = 0, RectangleKind = 1 };

constexpr UINT WM_APP_INIT = WM_USER + 1;
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 2;
constexpr int CAPTURE_HOTKEY_ID = 0x5219;

extern HINSTANCE AppInstance;

struct CaptureWnd {
    HWND ownerWindow = nullptr;
    HWND captureWindow = nullptr;
    SelectionBase* selection = nullptr;
    ScreenSnapshot snapshot;
    int32_t state = Idle;
    int32_t dragKind = FreehandKind;
    UINT taskbarCreatedMessage = 0;  // sent by the shell when the taskbar is (re)created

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
    void CancelCapture();
    void OnButtonDown(int32_t x, int32_t y);
    void OnMouseMove(int32_t x, int32_t y);
    void OnButtonUp(int32_t x, int32_t y);
    void UpdateCursor();
    void DeleteSelection();
    void OnPaint();
    void OnCommand(WORD id);
    void OnInitMenuPopup(HMENU menu);

    // Tray menu, tray icon and hot key (app/tray_*.cpp, app/hot_key.cpp).
    void ShowTrayMenu();
    void RemoveTrayIcon();
    void RegisterCaptureHotKey();

    // The save command: the dialog, then the selection current when it has closed.
    void ShowSaveAsDialog();
};

LRESULT CALLBACK CaptureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ATOM RegisterCaptureClass(HINSTANCE instance);
SelectionKind CurrentSelectionKind();
