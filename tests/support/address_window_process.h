// Another program's window with an address field: the tests' own helper program, started and ended by a test.
#pragma once

#include <windows.h>

class AddressWindowProcess {
public:
    enum Mode { Serve, Hang, OpenMenu };

    AddressWindowProcess() = default;
    ~AddressWindowProcess();  // ends the helper
    AddressWindowProcess(const AddressWindowProcess&) = delete;
    AddressWindowProcess& operator=(const AddressWindowProcess&) = delete;

    // Shows a topmost pattern window over the screen rectangle with an edit control holding `text`
    // near its top left corner, and waits until it is shown. In Hang mode the helper then stops
    // answering messages; in OpenMenu mode it comes to the front and opens a popup menu of four items
    // at (x + 40, y + 60), which stays open until it is closed.
    bool Start(Mode mode, int x, int y, int width, int height, const wchar_t* text);
    HWND window() const { return window_; }
    HWND edit() const { return edit_; }

private:
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
};
