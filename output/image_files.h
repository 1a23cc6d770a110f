// Image files: encoders by MIME type, the rotating temporary JPEG, and the file types of the save command.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstddef>
#include <cstdint>

// Which of the sixteen temporary names comes next, 0..15; counts for the life of the process.
extern int32_t tempJpegCounter;

// The file types offered by the save dialog: the filter text (pairs of description and pattern,
// each ended by a NUL, one more NUL at the end) and the MIME type of each, in the same order.
extern const wchar_t SaveAsFilter[];
extern const size_t SaveAsFilterSize;  // in wide characters, the last NUL included
extern const char* const SaveAsMimeTypes[5];

// The extension (without its dot) that a name saved as each of those types gets.
extern const wchar_t* const SaveAsExtensions[5];

// The MIME type for the save dialog's 1-based filter index; any index outside 1..5 gives the last one.
const char* MimeTypeForFilterIndex(DWORD filterIndex);

// The MIME type of a chosen file name: the type of its extension when that is one of the known
// ones (.bmp .jpg .jpeg .gif .tif .tiff .png, any case), otherwise the filter index's type, whose
// extension is then added to the name in `path` (of `capacity` characters). Null, and the name
// unchanged, when the extension does not fit.
const char* ChooseSaveFormat(wchar_t* path, int capacity, DWORD filterIndex);

// Fills `clsid` with the encoder for the MIME type and returns its index in the encoder list;
// -1 (and `clsid` untouched) when there is none.
int FindEncoderClsid(const WCHAR* mimeType, CLSID* clsid);

// Whether the image has pixels at all: a bitmap whose creation failed, or of 0 x 0, has none.
bool ImageHasPixels(Gdiplus::Image* image);

// Writes the next temporary path into `buffer` and advances the counter. When the temporary
// directory is unknown or longer than capacity - 21 characters, leaves the buffer empty, leaves
// the counter alone and returns false.
bool MakeTempJpegPath(wchar_t* buffer, int capacity);

// The JPEG quality for a stored setting: 0..100 unchanged, anything larger 100.
uint32_t JpegQualityFor(uint32_t setting);

// The encoder parameters of the temporary JPEG: one quality parameter pointing at `quality`.
// Filled in place, because the parameter points into the same object.
struct JpegQualityParameters {
    Gdiplus::EncoderParameters parameters;
    ULONG quality;

    explicit JpegQualityParameters(uint32_t setting);
    JpegQualityParameters(const JpegQualityParameters&) = delete;
    JpegQualityParameters& operator=(const JpegQualityParameters&) = delete;
};

// Writes the image as JPEG with the quality of Settings.JpegQuality; true when the file was written.
bool SaveTempJpeg(Gdiplus::Image* image, const wchar_t* path);

// A copy of the image in 8 bits per pixel with a palette made for its colours: exact when it has
// at most 256 colours, otherwise a median-cut palette of 256 entries; at the image's resolution.
// Null when it can't be made.
Gdiplus::Bitmap* MakeIndexedCopy(Gdiplus::Bitmap* image);
