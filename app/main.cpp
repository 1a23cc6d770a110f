// Entry point: single instance, GDI+, the application record and the message loop.
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include "app/capture_window.h"
#include "app/tray_icon.h"
#include "output/clipboard.h"

namespace {

bool IsFirstInstance() {
    // The handle stays open for the life of the process: it is what marks the copy as running.
    CreateMutexA(nullptr, FALSE, "Fenrik.SingleInstance");
    return GetLastError() != ERROR_ALREADY_EXISTS;
}

void NotifyRunningInstance() {
    HWND running = FindWindowA("Fenrik.CaptureWnd", nullptr);
    if (running) NotifyTrayIcon(running, NIM_MODIFY);
}

// The settings dialog's up-down and hot-key controls; without their classes the dialog cannot be created.
void RegisterDialogControls() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_UPDOWN_CLASS | ICC_HOTKEY_CLASS;
    InitCommonControlsEx(&controls);
}

void RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    AppInstance = instance;
    if (!IsFirstInstance()) {
        NotifyRunningInstance();
        return 0;
    }
    RegisterDialogControls();

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        MessageBoxW(nullptr, L"Error initializing GDI+", L"Fenrik", MB_ICONERROR);
        return 0;
    }
    {
        CaptureWnd app;
        if (app.CreateWindows(instance)) RunMessageLoop();
    }
    // A JPEG worker that outlasted its copy may still be inside GDI+; the end of the process frees all.
    if (!JpegWorkersRunning()) Gdiplus::GdiplusShutdown(token);
    return 0;
}
