#include "tests/support/fenrik_process.h"

#include "res/resource.h"
#include "tests/support/paths.h"

FenrikProcess::~FenrikProcess() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        if (!Exit()) TerminateProcess(process_, 1);
    }
    CloseHandle(process_);
}

bool FenrikProcess::Launch() {
    HANDLE started = StartProgram("\"" + (programPath_.empty() ? BuiltProgramPath("fenrik.exe") : programPath_) + "\"");
    if (!started) return false;
    if (process_) CloseHandle(process_);
    process_ = started;
    return true;
}

bool FenrikProcess::Start() {
    if (!Launch()) return false;
    const DWORD pid = GetProcessId(process_);
    // Ready once its capture window has been sized to the screen: the tray icon and hot key follow
    // in the same handler.
    const bool ready = WaitUntil(
        [&] {
            HWND window = nullptr;
            while ((window = FindWindowExA(nullptr, window, "Fenrik.CaptureWnd", nullptr))) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                RECT bounds;
                GetWindowRect(window, &bounds);
                if (owner == pid && bounds.right == GetSystemMetrics(SM_CXSCREEN)) {
                    captureWindow_ = window;
                    return true;
                }
            }
            return false;
        },
        10000);
    if (ready) Sleep(300);
    return ready;
}

bool FenrikProcess::WaitForExit(DWORD milliseconds, DWORD* exitCode) {
    if (!process_ || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(process_, exitCode);
    return true;
}

bool FenrikProcess::Exit(DWORD* exitCode) {
    if (!captureWindow_) return false;
    PostMessageA(captureWindow_, WM_COMMAND, ID_EXIT, 0);
    return WaitForExit(5000, exitCode);
}

bool CoversScreen(HWND window) {
    RECT bounds;
    return IsWindowVisible(window) && GetWindowRect(window, &bounds) && bounds.left == 0 && bounds.top == 0 &&
           bounds.right == GetSystemMetrics(SM_CXSCREEN) && bounds.bottom == GetSystemMetrics(SM_CYSCREEN);
}

HWND OpenPopupMenu() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

namespace {

BOOL CALLBACK FindVisibleBalloon(HWND window, LPARAM result) {
    char className[64];
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "tooltips_class32") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

}  // namespace

HWND VisibleBalloon() {
    HWND found = nullptr;
    EnumWindows(FindVisibleBalloon, reinterpret_cast<LPARAM>(&found));
    return found;
}
