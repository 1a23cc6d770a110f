// What the code hands to GDI+ when it saves an image file: the encoder and its first parameter,
// recorded from the test program's import of GdipSaveImageToFile while a recorder lives.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "tests/support/import_hook.h"

// The last call that reached GdipSaveImageToFile; the call goes on to GDI+. `count` is written
// after the rest, so a test that waits for it (a save on another thread) reads the whole call.
struct SaveCall {
    int count = 0;
    CLSID clsid = {};
    bool withParameters = false;
    UINT parameterCount = 0;
    GUID guid = {};
    ULONG numberOfValues = 0;
    ULONG type = 0;
    ULONG value = 0;
};
extern SaveCall lastSave;

// Records into lastSave, emptied at the start, while the object lives.
class SaveRecorder {
public:
    SaveRecorder();
    ~SaveRecorder();
    SaveRecorder(const SaveRecorder&) = delete;
    SaveRecorder& operator=(const SaveRecorder&) = delete;
    bool installed() const { return hook_.installed(); }

private:
    ImportHook hook_;
};
