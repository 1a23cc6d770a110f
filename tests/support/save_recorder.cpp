/*
 * Swaps the program's import of GdipSaveImageToFile for a function that copies the encoder's class
 * id and first parameter into a global record, then passes the call on. The constructor empties
 * the record and publishes its hook through saveHook, where the replacement finds the original, so
 * only one recorder may live at a time.
 */
#include "tests/support/save_recorder.h"

SaveCall lastSave;

namespace {

ImportHook* saveHook = nullptr;

Gdiplus::GpStatus WINGDIPAPI RecordSave(Gdiplus::GpImage* image, const WCHAR* path, const CLSID* clsid,
                                        const Gdiplus::EncoderParameters* parameters) {
    lastSave.clsid = *clsid;
    lastSave.withParameters = parameters != nullptr;
    if (parameters) {
        lastSave.parameterCount = parameters->Count;
        lastSave.guid = parameters->Parameter[0].Guid;
        lastSave.numberOfValues = parameters->Parameter[0].NumberOfValues;
        lastSave.type = parameters->Parameter[0].Type;
        // Read as one ULONG whatever the type says, so only the first value is kept.
        lastSave.value = *static_cast<const ULONG*>(parameters->Parameter[0].Value);
    }
    MemoryBarrier();
    ++lastSave.count;
    using Save = Gdiplus::GpStatus(WINGDIPAPI*)(Gdiplus::GpImage*, const WCHAR*, const CLSID*,
                                                const Gdiplus::EncoderParameters*);
    return saveHook->original<Save>()(image, path, clsid, parameters);
}

}  // namespace

SaveRecorder::SaveRecorder() : hook_("gdiplus.dll", "GdipSaveImageToFile", reinterpret_cast<void*>(RecordSave)) {
    lastSave = SaveCall{};
    saveHook = &hook_;
}

SaveRecorder::~SaveRecorder() { saveHook = nullptr; }
