// Starts the address-window helper, waits until its window is shown and ends it with the test.
#include "tests/support/address_window_process.h"

#include <string>

#include "tests/support/paths.h"

// Runs a helper program and finds its pattern window and edit control, so that a test can work
// with a window of another process. Start passes the helper the name of an event, waits for the
// signal and then searches by process id. After a failed Start the process handle is still held,
// and the destructor ends the helper, waiting up to 5 seconds for it to be gone.
AddressWindowProcess::~AddressWindowProcess() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 5000);
    CloseHandle(process_);
}

bool AddressWindowProcess::Start(Mode mode, int x, int y, int width, int height, const wchar_t* text) {
    // Counts across all objects, so two helpers of one test process never share an event name.
    static int serial = 0;
    const std::string eventName =
        "Fenrik.Test.AddressWindow." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++serial);
    // Must exist before the helper starts, since the helper only opens the event and exits if it
    // is not there.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    if (!ready) return false;
    std::string command = "\"" + BuiltProgramPath("fenrik_address_window.exe") + "\" " + eventName + " " +
                          (mode == Hang       ? "hang "
                           : mode == OpenMenu ? "menu "
                                              : "serve ") +
                          std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                          std::to_string(height) + " x";
    // Each UTF-16 unit as four hexadecimal digits ("x" alone stands for the empty text).
    for (; *text; ++text) {
        char unit[5];
        wsprintfA(unit, "%04X", static_cast<unsigned>(*text));
        command += unit;
    }
    DWORD processId = 0;
    process_ = StartProgram(command, &processId);
    const bool shown = process_ && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0;
    CloseHandle(ready);
    if (!shown) return false;
    HWND window = nullptr;
    // Other processes, the test included, can own windows of this class, so the search goes on
    // until the owner matches; with no match it ends on null.
    while ((window = FindWindowExA(nullptr, window, "FenrikTest.Pattern", nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) break;
    }
    window_ = window;
    edit_ = window ? FindWindowExA(window, nullptr, "edit", nullptr) : nullptr;
    return window_ && edit_;
}
