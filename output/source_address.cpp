// The address of what was snipped: the first address field in the target window's top-level tree.
#include "output/source_address.h"

#include "capture/selection_base.h"

#include <cstring>

namespace {

// The text queries go to other programs' windows while the clipboard is held open: a program
// that does not answer must not hold up the copy.
constexpr UINT kQueryTimeout = 300;
// One slot stays free to tell a full ring from an empty one: at most 31 windows wait.
constexpr int kQueueSize = 32;

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Two leading separators name a server (UNC) or the device namespaces (\\?\, \\.\), and "\??\"
// the NT object namespace: asking for their attributes could make this tool contact a machine
// named by another program's window text.
bool IsRemoteOrDevicePath(const char* text) {
    if (IsSeparator(text[0]) && IsSeparator(text[1])) return true;
    return StartsWith(text, "\\??\\");
}

}  // namespace

bool LooksLikeAddress(const char* text) {
    if (StartsWith(text, "http://") || StartsWith(text, "https://") || StartsWith(text, "ftp://")) return true;
    if (!text[0] || IsRemoteOrDevicePath(text)) return false;
    // A drive without a medium would otherwise ask the user to insert one.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    const DWORD attributes = GetFileAttributesA(text);
    SetThreadErrorMode(previousMode, nullptr);
    return attributes != INVALID_FILE_ATTRIBUTES;
}

bool IsAddressEdit(HWND window, char* buffer, int capacity) {
    if (capacity <= 0) return false;
    char className[256];
    if (!GetClassNameA(window, className, sizeof className)) return false;
    // The invariant locale folds every capitalisation of "edit", also under a Turkish user locale.
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, className, -1, "edit", -1) != CSTR_EQUAL) return false;

    // The length is asked for in the wide form: under Wine, SendMessageTimeoutA(WM_GETTEXTLENGTH)
    // to a window whose thread hangs never returns, as its conversion re-sends without the time-out.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kQueryTimeout, &length)) return false;
    if (length >= static_cast<DWORD_PTR>(capacity)) return false;
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, kQueryTimeout, &copied))
        return false;
    if (copied >= static_cast<DWORD_PTR>(capacity)) return false;
    buffer[copied] = '\0';
    // In a double-byte code page the ANSI text can be longer than its character count: a text that
    // the buffer cut off is one that does not fit.
    if (MultiByteToWideChar(CP_ACP, 0, buffer, static_cast<int>(copied), nullptr, 0) < static_cast<int>(length))
        return false;
    return LooksLikeAddress(buffer);
}

bool SelectionBase::FindSourceAddress(char* buffer, int capacity) {
    if (!targetWindow) return false;
    // For a pop-up window GetParent gives the owner, so the climb goes on through owners.
    HWND top = targetWindow;
    for (HWND parent = GetParent(top); parent; parent = GetParent(top)) top = parent;

    HWND queue[kQueueSize];
    int head = 0, tail = 0;
    queue[tail] = top;
    tail = 1;
    while (head != tail) {
        HWND window = queue[head];
        head = (head + 1) % kQueueSize;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (IsAddressEdit(child, buffer, capacity)) return true;
            const int next = (tail + 1) % kQueueSize;
            if (GetWindow(child, GW_CHILD) && next != head) {
                queue[tail] = child;
                tail = next;
            }
        }
    }
    return false;
}
