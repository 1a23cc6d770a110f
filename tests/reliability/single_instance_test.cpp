// Twenty copies of the tool started at the same moment: one stays, the others end with 0, and the
// one that stays still snips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/capture_window.h"
#include "res/resource.h"
#include "tests/reliability/snips.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/process_figures.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"
#include "tests/support/wait.h"

namespace {

// Launches a burst of processes of the built program and checks that all but one exit with code 0.
// Copies keeps the process handles open until the test ends, so exit codes can still be read from
// copies that are gone. The test waits for the number running to settle, picks out the survivor by
// its exit code, snips through that process's capture window and finally asks it to exit.
constexpr int kCopies = 20;

// The copies' processes; whatever still runs when the test ends is ended.
class Copies {
public:
    ~Copies() {
        for (HANDLE process : processes_) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
            CloseHandle(process);
        }
    }

    // Creates every copy suspended, then lets them all run at once.
    bool StartTogether(int count) {
        std::vector<HANDLE> threads;
        const std::string program = BuiltProgramPath("fenrik.exe");
        for (int i = 0; i < count; ++i) {
            std::string command = "\"" + program + "\"";
            STARTUPINFOA startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION info;
            // A failure stops the loop, yet the copies already made are still resumed below
            // instead of staying suspended; the shorter list then makes the result false.
            if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                &startup, &info))
                break;
            processes_.push_back(info.hProcess);
            threads.push_back(info.hThread);
        }
        for (HANDLE thread : threads) ResumeThread(thread);
        for (HANDLE thread : threads) CloseHandle(thread);
        return static_cast<int>(processes_.size()) == count;
    }

    // A process handle is signalled once its process has ended, so a zero wait that times out
    // means it is still running.
    int CountRunning() const {
        int running = 0;
        for (HANDLE process : processes_)
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) ++running;
        return running;
    }

    const std::vector<HANDLE>& processes() const { return processes_; }

private:
    std::vector<HANDLE> processes_;
};

TEST(SingleInstanceTest, TwentyCopiesStartedTogetherLeaveOneThatStillSnips) {
    DeleteSettingsKey();
    PatternWindow pattern(60, 60, 400, 300);
    // Declared after the pattern, so the copies are ended before the pattern window goes, even
    // when an assertion leaves early.
    Copies copies;
    ASSERT_TRUE(copies.StartTogether(kCopies));
    // At most one, not exactly one: if every copy ended, the wait stops at once and the equality
    // check below fails.
    ASSERT_TRUE(WaitUntil([&] { return copies.CountRunning() <= 1; }, 60000)) << copies.CountRunning() << " run";
    // The one that stays is still running a little later.
    Sleep(1000);
    ASSERT_EQ(copies.CountRunning(), 1);

    HANDLE survivor = nullptr;
    int exitedWithZero = 0;
    for (HANDLE process : copies.processes()) {
        DWORD exitCode = STILL_ACTIVE;
        GetExitCodeProcess(process, &exitCode);
        if (exitCode == STILL_ACTIVE) {
            survivor = process;
        } else if (exitCode == 0) {
            ++exitedWithZero;
        }
    }
    EXPECT_EQ(exitedWithZero, kCopies - 1);
    ASSERT_NE(survivor, nullptr);

    HWND captureWindow = nullptr;
    // The survivor may be running before its window exists, hence the polling.
    ASSERT_TRUE(WaitUntil([&] { return (captureWindow = StartedCaptureWindow(survivor)) != nullptr; }, 10000));
    EXPECT_EQ(CountWindows(survivor, "Fenrik.CaptureWnd", false), 1);
    Sleep(300);
    EXPECT_TRUE(SnipWithHotKey(captureWindow, true));

    PostMessageA(captureWindow, WM_COMMAND, ID_EXIT, 0);
    EXPECT_EQ(WaitForSingleObject(survivor, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
