// Reads another program's window font through the hook library built beside the test programs.
#include "tests/support/window_font.h"

#include <string>

#include "tests/support/paths.h"

bool ReadWindowFont(HWND window, LOGFONTW* font) {
    // The process id in both names keeps test programs that run side by side apart; the hook
    // builds the same names from the id in wParam.
    const std::string suffix = std::to_string(GetCurrentProcessId());
    // The mapping and the event must exist before the request is posted, because the hook only
    // opens them by name.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WindowFontReport),
                                        (WINDOW_FONT_MAPPING + suffix).c_str());
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, (WINDOW_FONT_READY + suffix).c_str());
    HMODULE library = LoadLibraryA(BuiltProgramPath("fenrik_window_font.dll").c_str());
    HOOKPROC procedure =
        library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(library, "WindowFontHook")))
                : nullptr;
    // The hook covers just the thread that owns the window, the one that takes the request from
    // its queue.
    HHOOK hook = procedure && mapping && ready
                     ? SetWindowsHookExA(WH_GETMESSAGE, procedure, library, GetWindowThreadProcessId(window, nullptr))
                     : nullptr;
    bool read = false;
    // Posted, not sent: a WH_GETMESSAGE hook sees only messages taken from the queue.
    if (hook && PostMessageA(window, RegisterWindowMessageA(WINDOW_FONT_REQUEST), GetCurrentProcessId(), 0) &&
        WaitForSingleObject(ready, 5000) == WAIT_OBJECT_0) {
        const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(WindowFontReport));
        if (view) {
            const auto* report = static_cast<const WindowFontReport*>(view);
            // Anything but a full LOGFONTW counts as not read, and `font` keeps its contents.
            read = report->size == sizeof report->font;
            if (read) *font = report->font;
            UnmapViewOfFile(view);
        }
    }
    // The hook goes before the library that holds its procedure.
    if (hook) UnhookWindowsHookEx(hook);
    if (library) FreeLibrary(library);
    if (ready) CloseHandle(ready);
    if (mapping) CloseHandle(mapping);
    return read;
}
