// The address of what was snipped: the first address field in the target window's top-level tree.
#include "output/source_address.h"

#include "capture/selection_base.h"

#include <cwchar>

namespace {

// The text queries go to other programs' windows: a program that does not answer must not hold up
// the copy. Each query waits at most kQueryTimeout; the whole search ends after kSearchTimeout,
// checked between windows, so a tree full of hung controls costs about a second and finds nothing.
constexpr UINT kQueryTimeout = 300;
constexpr DWORD kSearchTimeout = 1000;
// SMTO_BLOCK: while waiting, this thread handles no sent messages, which could otherwise end or
// replace the selection that is being published.
constexpr UINT kQueryFlags = SMTO_BLOCK | SMTO_ABORTIFHUNG;
// One slot stays free to tell a full ring from an empty one: at most 31 windows wait.
constexpr int kQueueSize = 32;

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
    return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

// A drive letter, a colon and a backslash: a path from the root of a drive, the same whatever the
// current directory is. A relative text ("Desktop" in a search box) would be resolved against this
// tool's current directory; a server's name (UNC) or a device namespace (\\?\, \\.\, \??\) could
// make this tool contact a machine named by another program's window text. So could a drive letter
// that names a share, which may take the network's time-out to answer.
bool IsFullyQualifiedLocalPath(const wchar_t* text) {
    const bool letter = (text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z');
    if (!letter || text[1] != L':' || text[2] != L'\\') return false;
    const wchar_t root[] = {text[0], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) != DRIVE_REMOTE;
}

}  // namespace

bool LooksLikeAddress(const wchar_t* text) {
    if (StartsWith(text, L"http://") || StartsWith(text, L"https://") || StartsWith(text, L"ftp://")) return true;
    if (!IsFullyQualifiedLocalPath(text)) return false;
    // A drive without a medium would otherwise ask the user to insert one.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    const DWORD attributes = GetFileAttributesW(text);
    SetThreadErrorMode(previousMode, nullptr);
    return attributes != INVALID_FILE_ATTRIBUTES;
}

bool IsAddressEdit(HWND window, wchar_t* buffer, int capacity) {
    if (capacity <= 0) return false;
    char className[256];
    if (!GetClassNameA(window, className, sizeof className)) return false;
    // The invariant locale folds every capitalisation of "edit", also under a Turkish user locale.
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, className, -1, "edit", -1) != CSTR_EQUAL) return false;

    // Both queries in the wide form: the text is the other program's, in any script, and under Wine
    // SendMessageTimeoutA(WM_GETTEXTLENGTH) to a window whose thread hangs never returns.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, kQueryFlags, kQueryTimeout, &length)) return false;
    if (length >= static_cast<DWORD_PTR>(capacity)) return false;
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer),
                             kQueryFlags, kQueryTimeout, &copied))
        return false;
    // A count beyond the buffer is a broken answer, and a text that grew between the two queries up
    // to the buffer's end may have been cut off: either counts as a text that does not fit.
    const DWORD_PTR room = static_cast<DWORD_PTR>(capacity);
    if (copied >= room || (copied > length && copied + 1 == room)) return false;
    buffer[copied] = L'\0';
    return LooksLikeAddress(buffer);
}

bool SelectionBase::FindSourceAddress(wchar_t* buffer, int capacity) {
    if (!targetWindow) return false;
    const DWORD start = GetTickCount();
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
            if (GetTickCount() - start >= kSearchTimeout) return false;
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
