// A separate program that keeps the clipboard open: clipboard_holder.exe READY_EVENT RELEASE_EVENT.
// It opens the clipboard, signals READY_EVENT and closes it again when RELEASE_EVENT is signalled
// (or after 60 s). Exit code 0 when it held the clipboard.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (!ready || !release) return 2;
    if (!OpenClipboard(nullptr)) return 1;
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    CloseClipboard();
    CloseHandle(ready);
    CloseHandle(release);
    return 0;
}
