// Publishing a snip: its two bitmap formats (a device-dependent bitmap and a 24-bit bottom-up DIB),
// the clipboard taken and handed the finished formats, and the temporary JPEG written alongside.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstddef>
#include <cstdint>

// The length of a 24-bit DIB row: 3 bytes per pixel, rounded up to a multiple of 4 (as long as the
// rows of a 24-bit GDI+ lock).
size_t DibRowLength(UINT width);
// The bytes of the CF_DIB block for the rows of a GDI+ lock: a 40-byte header and 24-bit rows.
size_t DibBlockSize(const Gdiplus::BitmapData& rows);
// Writes the header and the rows into a zeroed block of DibBlockSize bytes, the bottom row first.
// 24-bit rows are copied whole; 32-bit rows (RGB or premultiplied ARGB) give blue, green and red of each
// pixel, and the bytes after a row's last pixel stay zero. Both resolution fields get `pelsPerMeter`.
void WriteDibBlock(uint8_t* block, const Gdiplus::BitmapData& rows, uint32_t pelsPerMeter);
// A resolution in dots per inch as the DIB header's pixels per metre, rounded: 96 gives 3780.
uint32_t PelsPerMeter(Gdiplus::REAL dpi);
// And back, to the whole dots per inch that a monitor has: 3780 gives 96.
Gdiplus::REAL DpiOfPelsPerMeter(uint32_t pelsPerMeter);

// The formats made before the clipboard is opened, so that it is emptied only for a complete
// snippet. Each is null when it can't be made. The DIB carries the image's resolution. The
// device bitmap, compatible with the window's device context, is made from the rows of the
// (locked) CF_DIB block.
HGLOBAL MakeClipboardDib(Gdiplus::Bitmap* image);
HBITMAP MakeClipboardBitmap(HWND window, const BITMAPINFOHEADER* dib);

// Opens the clipboard, trying again for about half a second: clipboard viewers open it right after
// every change. True when it is open.
bool OpenClipboardPatiently(HWND window);
// Sets one format on the opened and emptied clipboard. A handle that the clipboard refuses is
// freed (a bitmap deleted, a memory block freed); true when it was accepted.
bool HandOverBitmap(UINT format, HBITMAP bitmap);
bool HandOverBlock(UINT format, HGLOBAL block);

// How long the copy waits for its temporary JPEG, in milliseconds: many times what the largest
// screen's takes, and short enough that a temporary folder on a share that stopped answering does
// not freeze the frozen screen for long.
constexpr DWORD kJpegWaitMs = 2000;

// Writes the temporary JPEG of a snippet from the rows of its CF_DIB block, at the block's
// resolution, on a worker thread of its own when one can be started: the clipboard formats are
// made meanwhile. GDI+ objects are not safe to share between threads; the worker makes its own
// bitmap over the rows, which nobody writes while it runs. The block and the path live in a job
// of the writer's and the worker's together, freed by the one that lets go of it last: a worker
// that outlasts the wait keeps them.
class JpegWriter {
public:
    // Takes the CF_DIB block (or null) for the time of the write; Finish gives it back.
    JpegWriter(HGLOBAL dib, const wchar_t* path);
    // A writer ended without Finish leaves the block to the worker.
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // The block's rows, locked, for other readers until Finish; null without a block.
    const BITMAPINFOHEADER* Rows() const;
    // Waits for the file at most `timeoutMs`; `written` tells whether it was written completely.
    // Gives back the block, or, when the worker is still at it, a copy of it (null without the
    // memory for one): the worker keeps the block it reads and frees it when it ends.
    HGLOBAL Finish(DWORD timeoutMs, bool* written);

private:
    struct Job;
    static DWORD WINAPI Run(void* job);
    static void Write(Job* job);
    static void LetGo(Job* job);

    Job* job_ = nullptr;
    HGLOBAL dibWithoutJob_ = nullptr;  // the block, when there was no memory for a job
    HANDLE thread_ = nullptr;
};

// Whether a JPEG worker that outlasted its copy is still at work: GDI+ must not be shut down under it.
bool JpegWorkersRunning();
