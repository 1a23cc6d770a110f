// A program of the tests: a pattern window with an address field, which answers or stops answering,
// or opens a popup menu over itself.
// Usage: fenrik_address_window <ready-event> serve|hang|menu <x> <y> <width> <height> <text>
// The text comes as "x" and its UTF-16 units in hexadecimal, four digits each, so that a text of any
// script passes the ANSI command line (and the empty text is an argument too).
#include <windows.h>
#include <cstdlib>
#include <string>

#include "tests/support/pattern_window.h"

int main(int argc, char** argv) {
    if (argc != 8) return 2;
    const bool hang = lstrcmpA(argv[2], "hang") == 0;
    const bool menu = lstrcmpA(argv[2], "menu") == 0;
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), width = std::atoi(argv[5]), height = std::atoi(argv[6]);
    std::wstring text;
    for (const char* unit = argv[7] + 1; unit[0] && unit[1] && unit[2] && unit[3]; unit += 4)
        text += static_cast<wchar_t>(std::strtoul(std::string(unit, 4).c_str(), nullptr, 16));
    PatternWindow window(x, y, width, height);
    // A Unicode edit control, so that its text keeps every script.
    CreateWindowExW(0, L"edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 8, 8, width - 16, 24,
                    window.handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpMessages(200);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (!ready) return 3;
    SetEvent(ready);
    CloseHandle(ready);
    if (menu) {
        // In front, as a program is whose menu the user has opened; the menu keeps to its own modal loop
        // until it is closed.
        SetForegroundWindow(window.handle());
        HMENU popup = CreatePopupMenu();
        const char* const items[] = {"Ausschneiden", "Kopieren", "Einf\xFCgen", "L\xF6schen"};
        for (UINT i = 0; i < 4; ++i) AppendMenuA(popup, MF_STRING, 100 + i, items[i]);
        TrackPopupMenu(popup, 0, x + 40, y + 60, 0, window.handle(), nullptr);
        DestroyMenu(popup);
    }
    // Every mode ends on its own, so that a test that dies leaves no window behind for long.
    if (hang) {
        Sleep(30000);
    } else {
        PumpMessages(120000);
    }
    return 0;
}
