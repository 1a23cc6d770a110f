// Clipboard publishing: the snippet's formats made first, the temporary JPEG written meanwhile, then the clipboard.
#include "output/clipboard.h"

#include <cstring>
#include <new>

#include "capture/selection_base.h"
#include "output/clipboard_png.h"
#include "output/image_files.h"
#include "settings/settings_store.h"

namespace {

constexpr size_t kDibHeaderSize = sizeof(BITMAPINFOHEADER);

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The formats of a copy that the clipboard never got; each may be null.
void FreeFormats(HBITMAP bitmap, HGLOBAL dib, HGLOBAL html) {
    if (bitmap) DeleteObject(bitmap);
    if (dib) GlobalFree(dib);
    if (html) GlobalFree(html);
}

}  // namespace

size_t DibRowLength(UINT width) { return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3); }

size_t DibBlockSize(const Gdiplus::BitmapData& rows) { return kDibHeaderSize + DibRowLength(rows.Width) * rows.Height; }

uint32_t PelsPerMeter(Gdiplus::REAL dpi) { return dpi > 0 ? static_cast<uint32_t>(dpi * 10000 / 254 + 0.5) : 0; }

Gdiplus::REAL DpiOfPelsPerMeter(uint32_t pelsPerMeter) {
    return static_cast<Gdiplus::REAL>(static_cast<uint32_t>(pelsPerMeter * 254.0 / 10000 + 0.5));
}

void WriteDibBlock(uint8_t* block, const Gdiplus::BitmapData& rows, uint32_t pelsPerMeter) {
    PutLittleEndian(block + 0, kDibHeaderSize, 4);
    PutLittleEndian(block + 4, rows.Width, 4);
    PutLittleEndian(block + 8, rows.Height, 4);
    PutLittleEndian(block + 12, 1, 2);
    PutLittleEndian(block + 14, 24, 2);
    PutLittleEndian(block + 16, BI_RGB, 4);
    PutLittleEndian(block + 24, pelsPerMeter, 4);
    PutLittleEndian(block + 28, pelsPerMeter, 4);
    const size_t rowLength = DibRowLength(rows.Width);
    const bool packed = rows.PixelFormat == PixelFormat24bppRGB;
    for (UINT r = 0; r < rows.Height; ++r) {
        const uint8_t* from = static_cast<const uint8_t*>(rows.Scan0) + static_cast<ptrdiff_t>(r) * rows.Stride;
        uint8_t* to = block + kDibHeaderSize + (rows.Height - 1 - r) * rowLength;
        if (packed) {
            std::memcpy(to, from, rowLength);
        } else {
            for (UINT x = 0; x < rows.Width; ++x) std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
    }
}

HBITMAP MakeClipboardBitmap(HWND window, const BITMAPINFOHEADER* dib) {
    HDC windowDc = GetDC(window);
    const int width = dib->biWidth, height = dib->biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    ReleaseDC(window, windowDc);
    if (!bitmap || !memoryDc) {
        if (bitmap) DeleteObject(bitmap);
        if (memoryDc) DeleteDC(memoryDc);
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    // The DIB's rows hold the snippet's pixels as composited onto black, which is what a GDI+
    // cached bitmap drawn there gives; one GDI call puts them into the device format.
    SetDIBitsToDevice(memoryDc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), dib + 1, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    return bitmap;
}

HGLOBAL MakeClipboardDib(Gdiplus::Bitmap* image) {
    const Gdiplus::Rect area(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    // The colours of 24-bit rows, delivered as 32-bit ones and packed in WriteDibBlock: under Wine,
    // GDI+ converts to 24 bits pixel by pixel, about 10 ms for 1000 x 600 pixels. A premultiplied
    // snippet is read as it is stored, as CF_BITMAP shows it: its pixels are opaque, and the
    // premultiplied colours of an opaque pixel are its colours.
    const Gdiplus::PixelFormat format =
        image->GetPixelFormat() == PixelFormat32bppPARGB ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
    Gdiplus::BitmapData rows;
    if (image->LockBits(&area, Gdiplus::ImageLockModeRead, format, &rows) != Gdiplus::Ok) return nullptr;
    const size_t size = DibBlockSize(rows);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (bytes) {
        std::memset(bytes, 0, size);
        WriteDibBlock(static_cast<uint8_t*>(bytes), rows, PelsPerMeter(image->GetHorizontalResolution()));
        GlobalUnlock(block);
    }
    image->UnlockBits(&rows);
    if (!bytes && block) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

bool OpenClipboardPatiently(HWND window) {
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (OpenClipboard(window)) return true;
        Sleep(20);
    }
    return false;
}

bool HandOverBitmap(UINT format, HBITMAP bitmap) {
    if (!bitmap) return false;
    // Once accepted, the handle belongs to the clipboard; a refused one is still ours.
    if (SetClipboardData(format, bitmap)) return true;
    DeleteObject(bitmap);
    return false;
}

bool HandOverBlock(UINT format, HGLOBAL block) {
    if (!block) return false;
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

struct JpegWriter::Job {
    HGLOBAL dib;
    const BITMAPINFOHEADER* rows;  // the block, locked while the job lives
    wchar_t path[MAX_PATH];
    bool written = false;
    bool ownsDib = false;  // the writer stopped waiting: the block goes with the job
    LONG holders = 1;      // the writer, and the worker while it runs
};

namespace {

volatile LONG workersRunning = 0;

// A copy of a memory block, or null when there is no memory for it.
HGLOBAL DuplicateBlock(HGLOBAL block, const void* bytes) {
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = copy ? GlobalLock(copy) : nullptr;
    if (!to) {
        if (copy) GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(to, bytes, size);
    GlobalUnlock(copy);
    return copy;
}

}  // namespace

JpegWriter::JpegWriter(HGLOBAL dib, const wchar_t* path) {
    if (!dib) return;
    job_ = new (std::nothrow) Job;
    if (!job_) {
        // No JPEG then, but the block still goes back to the copy.
        dibWithoutJob_ = dib;
        return;
    }
    job_->dib = dib;
    job_->rows = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    lstrcpynW(job_->path, path, MAX_PATH);
    if (!job_->rows || !job_->path[0]) return;
    ++job_->holders;
    InterlockedIncrement(&workersRunning);
    thread_ = CreateThread(nullptr, 0, Run, job_, 0, nullptr);
    if (thread_) return;
    InterlockedDecrement(&workersRunning);
    --job_->holders;
    Write(job_);
}

JpegWriter::~JpegWriter() {
    if (dibWithoutJob_) GlobalFree(dibWithoutJob_);
    if (!job_) return;
    job_->ownsDib = true;
    if (thread_) CloseHandle(thread_);
    LetGo(job_);
}

const BITMAPINFOHEADER* JpegWriter::Rows() const { return job_ ? job_->rows : nullptr; }

HGLOBAL JpegWriter::Finish(DWORD timeoutMs, bool* written) {
    *written = false;
    if (!job_) {
        HGLOBAL dib = dibWithoutJob_;
        dibWithoutJob_ = nullptr;
        return dib;
    }
    HGLOBAL dib = job_->dib;
    if (!thread_ || WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0) {
        *written = job_->written;
    } else {
        // Both only read the rows: the copy is made while the worker goes on.
        dib = job_->rows ? DuplicateBlock(job_->dib, job_->rows) : nullptr;
        job_->ownsDib = true;
    }
    if (thread_) CloseHandle(thread_);
    thread_ = nullptr;
    LetGo(job_);
    job_ = nullptr;
    return dib;
}

DWORD WINAPI JpegWriter::Run(void* job) {
    Write(static_cast<Job*>(job));
    LetGo(static_cast<Job*>(job));
    InterlockedDecrement(&workersRunning);
    return 0;
}

void JpegWriter::Write(Job* job) {
    // The block's rows run bottom-up: the top row is the last, and a negative stride walks them down.
    const BITMAPINFOHEADER* dib = job->rows;
    const INT width = dib->biWidth, height = dib->biHeight;
    const INT stride = static_cast<INT>(DibRowLength(static_cast<UINT>(width)));
    BYTE* topRow =
        reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(dib) + 1) + static_cast<ptrdiff_t>(height - 1) * stride;
    Gdiplus::Bitmap rows(width, height, -stride, PixelFormat24bppRGB, topRow);
    const Gdiplus::REAL dpi = DpiOfPelsPerMeter(static_cast<uint32_t>(dib->biXPelsPerMeter));
    job->written = rows.GetLastStatus() == Gdiplus::Ok && rows.SetResolution(dpi, dpi) == Gdiplus::Ok &&
                   SaveTempJpeg(&rows, job->path);
}

void JpegWriter::LetGo(Job* job) {
    // The interlocked count orders what the other one wrote before its release before what follows.
    if (InterlockedDecrement(&job->holders) != 0) return;
    if (job->rows) GlobalUnlock(job->dib);
    if (job->ownsDib) GlobalFree(job->dib);
    delete job;
}

bool JpegWorkersRunning() { return workersRunning != 0; }

CopyOutcome SelectionBase::CopyToClipboard(HWND window) {
    Gdiplus::Bitmap* image = ExtractSnippet();
    // An image without pixels counts as none: the clipboard keeps what it holds.
    if (!ImageHasPixels(image)) {
        delete image;
        return CopyOutcome::NoSnippet;
    }
    HGLOBAL dib = MakeClipboardDib(image);
    // The DIB holds the pixels now: the image's memory goes before the JPEG encoder takes its own.
    delete image;
    wchar_t path[MAX_PATH];
    if (!MakeTempJpegPath(path, MAX_PATH)) path[0] = L'\0';
    HBITMAP bitmap = nullptr;
    HGLOBAL html = nullptr;
    bool jpegWritten = false;
    {
        // The block stays locked, and unchanged, while the worker and this thread read its rows.
        JpegWriter jpeg(dib, path);
        if (jpeg.Rows()) bitmap = MakeClipboardBitmap(window, jpeg.Rows());
        // The address search waits for other programs: it runs before the clipboard is opened.
        if (Settings.IfIncludeURL && path[0]) html = MakeHtmlFragment(path);
        dib = jpeg.Finish(kJpegWaitMs, &jpegWritten);
    }
    // The HTML names the file: without this snip's picture in it, complete by now, the HTML would
    // show another or none.
    if (!jpegWritten && html) {
        GlobalFree(html);
        html = nullptr;
    }
    if (!bitmap || !dib) {
        FreeFormats(bitmap, dib, html);
        return CopyOutcome::NoMemory;
    }
    if (!OpenClipboardPatiently(window)) {
        FreeFormats(bitmap, dib, html);
        return CopyOutcome::NotPublished;
    }
    EmptyClipboard();
    HandOverBlock(RegisterClipboardFormatA("HTML Format"), html);
    const bool bitmapTaken = HandOverBitmap(CF_BITMAP, bitmap);
    const bool dibTaken = HandOverBlock(CF_DIB, dib);
    // Rendered when a program asks for it (the clipboard owner's window renders it): encoding it
    // would take longer than all of the copy.
    if (bitmapTaken || dibTaken) SetClipboardData(PngClipboardFormat(), nullptr);
    CloseClipboard();
    return bitmapTaken || dibTaken ? CopyOutcome::Published : CopyOutcome::NotPublished;
}
