// The tray menu's save command: the system's save dialog, then the snippet last published to that file.
#include "app/capture_window.h"

#include <commdlg.h>

#include "capture/selection_base.h"
#include "output/image_files.h"

void CaptureWnd::ShowSaveAsDialog() {
    char file[260] = {};
    OPENFILENAMEA dialog = {};
    // The short form of the record, without its last three members: every version of the dialog takes it.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = ownerWindow;
    dialog.lpstrFilter = SaveAsFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!GetSaveFileNameA(&dialog)) return;
    const char* mimeType = MimeTypeForFilterIndex(dialog.nFilterIndex);
    // A snip published while the dialog was open replaces the snippet.
    if (published) published->SaveImageAs(file, mimeType);
}
