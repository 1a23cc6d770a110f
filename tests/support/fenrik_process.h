// The real fenrik.exe, started by a test and observed as another program would observe it.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "tests/support/wait.h"

class FenrikProcess {
public:
    FenrikProcess() = default;
    // The tool from another place than the test programs' folder: an installed copy, say.
    explicit FenrikProcess(std::string programPath) : programPath_(std::move(programPath)) {}
    ~FenrikProcess();  // ends the process if the test has not
    FenrikProcess(const FenrikProcess&) = delete;
    FenrikProcess& operator=(const FenrikProcess&) = delete;

    // Starts the tool and waits until its capture window exists and covers the screen (start-up done).
    bool Start();
    // Starts the tool as Start does, under a Unix locale ("ru_RU.UTF-8"): its ANSI code page is that
    // locale's (see CodePageUnderLocale).
    bool StartUnderLocale(const std::string& unixLocale);
    // Starts another copy without waiting for anything.
    bool Launch();
    HWND captureWindow() const { return captureWindow_; }
    HANDLE process() const { return process_; }

    bool WaitForExit(DWORD milliseconds, DWORD* exitCode = nullptr);
    // Ends the tool through its own exit command.
    bool Exit(DWORD* exitCode = nullptr);

private:
    std::string programPath_;
    HANDLE process_ = nullptr;
    HWND captureWindow_ = nullptr;
};

// The ANSI code page of a Windows program started under the Unix locale, as it reports it; 0 when
// that could not be had. Wine takes a program's code page from the LC_ALL of the Unix process it
// starts in, and one started by another Windows program gets that one's, whatever its environment
// says: such a program is started from a Unix shell.
UINT CodePageUnderLocale(const std::string& unixLocale);
// The capture window of the process once its start-up has sized it to all monitors; null before.
HWND StartedCaptureWindow(HANDLE process);
// A visible dialog of the process: with `caption`, one of that caption; with `owner`, one that
// `owner` owns; with neither, any.
HWND VisibleDialogOf(HANDLE process, const char* caption = nullptr, HWND owner = nullptr);

// The bounding rectangle of all monitors, as the system reports it now.
RECT VirtualScreen();
// Whether the window is visible and covers all monitors exactly.
bool CoversScreen(HWND window);
// The popup menu window that is open now, if any (class "#32768").
HWND OpenPopupMenu();
// The shell's balloon window, when one is shown (class "tooltips_class32").
HWND VisibleBalloon();

// Starts a capture with F11 and Shift-drags a rectangle from (x1, y1) to (x2, y2) in `steps` moves;
// succeeds once the capture window is hidden again, and otherwise says which step failed.
testing::AssertionResult SnipRectangle(const FenrikProcess& fenrik, int x1, int y1, int x2, int y2, int steps);
// Chooses "&Speichern als..." in the tray menu and returns the save dialog, in front and ready for
// typing; null when it did not open.
HWND OpenSaveAsDialog(const FenrikProcess& fenrik);
// Chooses "&Einstellungen..." in the tray menu and returns the settings dialog once it shows the
// pen width (the focus starts in that field); null when it did not open.
HWND OpenSettingsDialog(const FenrikProcess& fenrik);
