// The tray menu's save command: the system's save dialog, and the snippet written to the chosen file.
#include "output/save_command.h"

#include <commdlg.h>

#include <string>

#include "capture/selection_base.h"
#include "output/image_files.h"

namespace {

void ShowSaveFailure(HWND owner, const wchar_t* path) {
    const std::wstring text = L"Das Bild konnte nicht gespeichert werden:\n" + std::wstring(path);
    MessageBoxW(owner, text.c_str(), L"Fenrik", MB_ICONERROR);
}

// Whether the file may be written: it does not exist, or the user says to replace it.
bool MayReplace(HWND owner, const wchar_t* path) {
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
    const std::wstring text = std::wstring(path) + L" ist bereits vorhanden.\nMöchten Sie die Datei ersetzen?";
    return MessageBoxW(owner, text.c_str(), L"Fenrik", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

bool AskSaveAsPath(HWND owner, wchar_t* path, const char** mimeType) {
    path[0] = L'\0';
    OPENFILENAMEW dialog = {};
    // The short form of the record, without its last three members: every version of the dialog takes it.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = SaveAsFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    // With a default extension the dialog adds the chosen type's own to a bare name.
    dialog.lpstrDefExt = SaveAsExtensions[0];
    wchar_t typed[kSaveAsPathCapacity];
    for (;;) {
        // The tool's current directory stays where it was: a folder on a stick or a share chosen
        // here would otherwise stay in use as long as the tool runs. No OFN_OVERWRITEPROMPT: the
        // dialog would ask about the name it gives back, which for a name with an extension the tool
        // does not know is not the file written.
        dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
        if (!GetSaveFileNameW(&dialog)) return false;
        lstrcpynW(typed, path, kSaveAsPathCapacity);
        *mimeType = ChooseSaveFormat(path, kSaveAsPathCapacity, dialog.nFilterIndex);
        // Asked once, about the file that will be written.
        if (MayReplace(owner, path)) return true;
        // Not to be replaced: the dialog again, with the name as typed and the type as chosen.
        lstrcpynW(path, typed, kSaveAsPathCapacity);
    }
}

bool SaveSnippetAs(HWND owner, SelectionBase* selection, const wchar_t* path, const char* mimeType) {
    if (selection && mimeType && selection->SaveImageAs(path, mimeType)) return true;
    ShowSaveFailure(owner, path);
    return false;
}
