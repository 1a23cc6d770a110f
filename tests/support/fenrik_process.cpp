/*
 * Drives the tool from outside, through its process handle, window searches, posted messages and
 * simulated keys. A waiting start records the process and its capture window; the snipping and
 * dialog helpers send their messages to that window, so such a start must have succeeded before
 * they are used. What the tool does in answer is asynchronous, so the helpers poll until a window
 * appears, takes its size or hides, and report a timeout as failure.
 */
#include "tests/support/fenrik_process.h"

#include "res/resource.h"
#include "app/capture_window.h"
#include "tests/support/input.h"
#include "tests/support/paths.h"

#include <cstdio>

FenrikProcess::~FenrikProcess() {
    if (!process_) return;
    // A zero timeout only asks whether the process still runs. Exit fails at once when no capture
    // window was recorded, as after Launch alone, and the process is then terminated.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        if (!Exit()) TerminateProcess(process_, 1);
    }
    CloseHandle(process_);
}

bool FenrikProcess::Launch() {
    HANDLE started = StartProgram("\"" + (programPath_.empty() ? BuiltProgramPath("fenrik.exe") : programPath_) + "\"");
    if (!started) return false;
    // The earlier handle is closed only after the new copy has started, so a failed launch leaves
    // process_ as it was. captureWindow_ is not touched here; Start sets it.
    if (process_) CloseHandle(process_);
    process_ = started;
    return true;
}

bool FenrikProcess::Start() {
    if (!Launch()) return false;
    // Ready once its capture window has been sized to the screen: the tray icon and hot key follow
    // in the same handler.
    const bool ready = WaitUntil([&] { return (captureWindow_ = StartedCaptureWindow(process_)) != nullptr; }, 10000);
    if (ready) Sleep(300);
    return ready;
}

namespace {

// A Windows program run from a Unix shell under the locale, in the background unless `wait`.
bool RunUnderLocale(const std::string& unixLocale, const std::string& commandLine, bool wait) {
    // The assignment in front of the command holds for that command alone. With the trailing & the
    // shell does not wait for the program, so the result cannot tell whether it came up; the
    // caller has to find out.
    return RunShell("LC_ALL=" + unixLocale + " wine " + commandLine + (wait ? "" : " >/dev/null 2>&1 &"));
}

}  // namespace

bool FenrikProcess::StartUnderLocale(const std::string& unixLocale) {
    const std::string program = programPath_.empty() ? BuiltProgramPath("fenrik.exe") : programPath_;
    // The single quotes keep the shell from treating backslashes or spaces in the path as its own
    // syntax.
    if (!RunUnderLocale(unixLocale, "'" + program + "'", false)) return false;
    // Started outside this process: found by its window, which no other copy has.
    HWND window = nullptr;
    const RECT screen = VirtualScreen();
    const bool ready = WaitUntil(
        [&] {
            window = FindWindowExA(nullptr, nullptr, "Fenrik.CaptureWnd", nullptr);
            RECT bounds;
            return window && GetWindowRect(window, &bounds) && EqualRect(&bounds, &screen);
        },
        15000);
    if (!ready) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // The rights cover the later uses of the handle: waiting, reading the exit code and process
    // id, and terminating.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
    if (!process) return false;
    if (process_) CloseHandle(process_);
    process_ = process;
    captureWindow_ = window;
    Sleep(300);
    return true;
}

UINT CodePageUnderLocale(const std::string& unixLocale) {
    const std::string report = TemporaryFolder() + "fenrik-code-page.txt";
    // A report left by an earlier run would otherwise pass for this one's answer if the program
    // wrote nothing.
    DeleteFileA(report.c_str());
    if (!RunUnderLocale(unixLocale, "'" + BuiltProgramPath("fenrik_code_page.exe") + "' '" + report + "'", true))
        return 0;
    UINT codePage = 0;
    FILE* file = std::fopen(report.c_str(), "r");
    if (file) {
        if (std::fscanf(file, "%u", &codePage) != 1) codePage = 0;
        std::fclose(file);
    }
    DeleteFileA(report.c_str());
    return codePage;
}

bool FenrikProcess::WaitForExit(DWORD milliseconds, DWORD* exitCode) {
    // A timeout of 0 merely polls. The handle stays open, so the call can be repeated; exitCode is
    // left alone on false.
    if (!process_ || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(process_, exitCode);
    return true;
}

bool FenrikProcess::Exit(DWORD* exitCode) {
    if (!captureWindow_) return false;
    // Posting returns at once, so a busy tool cannot block the test; the wait that follows limits
    // the exit to 5 s.
    PostMessageA(captureWindow_, WM_COMMAND, ID_EXIT, 0);
    return WaitForExit(5000, exitCode);
}

namespace {

bool BelongsTo(HWND window, HANDLE process) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == GetProcessId(process);
}

}  // namespace

HWND StartedCaptureWindow(HANDLE process) {
    const RECT screen = VirtualScreen();
    HWND window = nullptr;
    // Passing the last hit back in continues the search behind it, so the windows of several
    // copies are told apart by process.
    while ((window = FindWindowExA(nullptr, window, "Fenrik.CaptureWnd", nullptr))) {
        RECT bounds;
        if (BelongsTo(window, process) && GetWindowRect(window, &bounds) && EqualRect(&bounds, &screen)) return window;
    }
    return nullptr;
}

HWND VisibleDialogOf(HANDLE process, const char* caption, HWND owner) {
    HWND window = nullptr;
    // The class is the system's own for dialogs, shared by many programs, so the process, caption
    // and owner do the narrowing.
    while ((window = FindWindowExA(nullptr, window, "#32770", caption))) {
        if (BelongsTo(window, process) && IsWindowVisible(window) && (!owner || GetWindow(window, GW_OWNER) == owner))
            return window;
    }
    return nullptr;
}

RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Left and top are negative when a monitor lies left of or above the primary one: left -1920
    // and width 3840 give right 1920.
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool CoversScreen(HWND window) {
    RECT bounds;
    const RECT screen = VirtualScreen();
    return IsWindowVisible(window) && GetWindowRect(window, &bounds) && EqualRect(&bounds, &screen);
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
    // FALSE ends the enumeration, so the first visible match is the one kept.
    return FALSE;
}

}  // namespace

HWND VisibleBalloon() {
    HWND found = nullptr;
    EnumWindows(FindVisibleBalloon, reinterpret_cast<LPARAM>(&found));
    return found;
}

testing::AssertionResult SnipRectangle(const FenrikProcess& fenrik, int x1, int y1, int x2, int y2, int steps) {
    TapKey(VK_F11);
    // The drag must wait for this, or its button press would land on whatever window is there.
    if (!WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }))
        return testing::AssertionFailure() << "the hot key showed no capture window";
    if (!XDrag(x1, y1, x2, y2, steps, true)) return testing::AssertionFailure() << "the drag could not be made";
    if (!WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); }))
        return testing::AssertionFailure() << "the capture window stayed after the release";
    return testing::AssertionSuccess();
}

HWND OpenSettingsDialog(const FenrikProcess& fenrik) {
    // Imitates the notification of a right-click on the tray icon, so the test need not find the
    // icon on the screen.
    PostMessageA(fenrik.captureWindow(), WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    if (!WaitUntil([] { return OpenPopupMenu() != nullptr; })) return nullptr;
    TapKey('E');
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = VisibleDialogOf(fenrik.process(), "Fenrik Einstellungen")) != nullptr; }))
        return nullptr;
    HWND width = GetDlgItem(dialog, IDC_PEN_WIDTH);
    // The dialog can be visible before its fields are filled. A timed-out message leaves the text
    // empty, and the polling goes on.
    const bool filled = WaitUntil([&] {
        wchar_t text[8] = {};
        SendMessageTimeoutW(width, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
        return text[0] != L'\0';
    });
    return filled ? dialog : nullptr;
}

HWND OpenSaveAsDialog(const FenrikProcess& fenrik) {
    PostMessageA(fenrik.captureWindow(), WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    if (!WaitUntil([] { return OpenPopupMenu() != nullptr; })) return nullptr;
    TapKey('S');
    HWND dialog = nullptr;
    // No caption is given, so any visible dialog of the process is accepted: none may be open
    // beforehand.
    if (!WaitUntil([&] { return (dialog = VisibleDialogOf(fenrik.process())) != nullptr; })) return nullptr;
    SetForegroundWindow(dialog);
    // The dialog takes keys only once its edit has the focus.
    Sleep(300);
    return dialog;
}
