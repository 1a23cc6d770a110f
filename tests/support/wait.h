// Waiting in tests without blocking this thread's windows: they go on answering messages.
#pragma once

#include <windows.h>

// Polls `condition` until it holds or `milliseconds` have passed, dispatching this thread's messages.
template <class Condition>
bool WaitUntil(Condition condition, DWORD milliseconds = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > milliseconds) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}
