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
extern const char SaveAsFilter[];
extern const size_t SaveAsFilterSize;
extern const char* const SaveAsMimeTypes[5];

// The MIME type for the save dialog's 1-based filter index; any index outside 1..5 gives the last one.
const char* MimeTypeForFilterIndex(DWORD filterIndex);

// Fills `clsid` with the encoder for the MIME type and returns its index in the encoder list;
// -1 (and `clsid` untouched) when there is none.
int FindEncoderClsid(const WCHAR* mimeType, CLSID* clsid);

// Whether the image has pixels at all: a bitmap whose creation failed, or of 0 x 0, has none.
bool ImageHasPixels(Gdiplus::Image* image);

// Writes the next temporary path into `buffer` and advances the counter. When the temporary
// directory is unknown or longer than capacity - 21 characters, leaves the buffer empty, leaves
// the counter alone and returns false.
bool MakeTempJpegPath(char* buffer, int capacity);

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
bool SaveTempJpeg(Gdiplus::Image* image, const char* path);

// A copy of the image in 8 bits per pixel with a palette made for its colours: exact when it has
// at most 256 colours, otherwise each channel rounded to a few even levels. Null when it can't be made.
Gdiplus::Bitmap* MakeIndexedCopy(Gdiplus::Bitmap* image);
