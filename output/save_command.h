// The tray menu's save command: the system's save dialog, and the snippet written to the chosen file.
#pragma once

#include <windows.h>

class SelectionBase;

// Room for a chosen name: the dialog's 260 characters and an extension added to them.
constexpr int kSaveAsPathCapacity = MAX_PATH + 8;

// Asks for a file in the system's save dialog, owned by `owner`. True when the user chose one:
// `path` (of kSaveAsPathCapacity characters) then holds the name to write, with the extension of its
// type, and `mimeType` that type. False when the dialog was cancelled or failed. When the file to be
// written exists, the user is asked once whether to replace it; "Nein" opens the dialog again.
bool AskSaveAsPath(HWND owner, wchar_t* path, const char** mimeType);

// Writes the snippet of `selection` (null when there is none any more) to `path` as `mimeType`.
// Any failure is shown in a message box owned by `owner`; true when the file was written.
bool SaveSnippetAs(HWND owner, SelectionBase* selection, const wchar_t* path, const char* mimeType);
