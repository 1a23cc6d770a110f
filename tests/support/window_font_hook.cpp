// The tests' hook library (fenrik_window_font.dll): loaded into another program by a message hook
// on one of its threads, it answers a request for the font of a window of that thread.
#include <windows.h>
#include <string>

#include "tests/support/window_font.h"

namespace {

void ReportFont(HWND window, DWORD askingProcess) {
    const std::string suffix = std::to_string(askingProcess);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, (WINDOW_FONT_MAPPING + suffix).c_str());
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (WINDOW_FONT_READY + suffix).c_str());
    void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(WindowFontReport)) : nullptr;
    if (view) {
        auto* report = static_cast<WindowFontReport*>(view);
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
        // A control that was given no font draws in the system font.
        report->size = GetObjectW(font ? font : GetStockObject(SYSTEM_FONT), sizeof report->font, &report->font);
        UnmapViewOfFile(view);
        if (ready) SetEvent(ready);
    }
    if (ready) CloseHandle(ready);
    if (mapping) CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK WindowFontHook(int code, WPARAM removed, LPARAM lParam) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && message->message == RegisterWindowMessageA(WINDOW_FONT_REQUEST)) {
        ReportFont(message->hwnd, static_cast<DWORD>(message->wParam));
        message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}
