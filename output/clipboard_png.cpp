// The clipboard's "PNG": encoded into memory when a program asks for it, from the published snippet.
#include "output/clipboard_png.h"

#include <objbase.h>

#include <cstring>

#include "capture/gdiplus_helpers.h"
#include "capture/selection_base.h"
#include "output/clipboard.h"
#include "output/image_files.h"

namespace {

// A movable memory block holding the first `size` bytes of `memory`; null without the memory for it.
HGLOBAL CopyOfBytes(HGLOBAL memory, SIZE_T size) {
    const void* from = GlobalLock(memory);
    HGLOBAL block = from ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    void* to = block ? GlobalLock(block) : nullptr;
    if (to) {
        std::memcpy(to, from, size);
        GlobalUnlock(block);
    } else if (block) {
        GlobalFree(block);
        block = nullptr;
    }
    if (from) GlobalUnlock(memory);
    return block;
}

// The image encoded by GDI+ into a stream over memory, and the file's bytes copied out of it: the
// stream's memory may be larger than what was written.
HGLOBAL Encode(Gdiplus::Bitmap& image, const CLSID& encoder) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
    STATSTG written = {};
    HGLOBAL memory = nullptr;
    HGLOBAL block = nullptr;
    if (image.Save(stream, &encoder, nullptr) == Gdiplus::Ok && SUCCEEDED(stream->Stat(&written, STATFLAG_NONAME)) &&
        written.cbSize.HighPart == 0 && SUCCEEDED(GetHGlobalFromStream(stream, &memory)))
        block = CopyOfBytes(memory, written.cbSize.LowPart);
    stream->Release();
    return block;
}

// A new bitmap of straight ARGB pixels (StraightArgb of the image's), at the image's resolution;
// null when it can't be made.
Gdiplus::Bitmap* StraightCopy(Gdiplus::Bitmap* image) {
    const Gdiplus::Rect all(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    Gdiplus::Bitmap* copy = GdipNew<Gdiplus::Bitmap>(all.Width, all.Height, PixelFormat32bppARGB);
    bool copied = false;
    Gdiplus::BitmapData from, to;
    if (copy && copy->GetLastStatus() == Gdiplus::Ok &&
        image->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &from) == Gdiplus::Ok) {
        if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &to) == Gdiplus::Ok) {
            for (INT y = 0; y < all.Height; ++y) {
                const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(from.Scan0) +
                                                                   ptrdiff_t{y} * from.Stride);
                auto* out = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(to.Scan0) + ptrdiff_t{y} * to.Stride);
                for (INT x = 0; x < all.Width; ++x) out[x] = StraightArgb(in[x]);
            }
            copy->UnlockBits(&to);
            copied =
                copy->SetResolution(image->GetHorizontalResolution(), image->GetVerticalResolution()) == Gdiplus::Ok;
        }
        image->UnlockBits(&from);
    }
    if (copied) return copy;
    delete copy;
    return nullptr;
}

}  // namespace

UINT PngClipboardFormat() {
    static const UINT format = RegisterClipboardFormatA("PNG");
    return format;
}

uint32_t StraightArgb(uint32_t premultiplied) {
    const uint32_t alpha = premultiplied >> 24;
    if (alpha == 0) return 0x00FFFFFFu;
    if (alpha == 255) return premultiplied;
    uint32_t straight = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = ((premultiplied >> shift & 0xFF) * 255 + alpha / 2) / alpha;
        straight |= (channel > 255 ? 255 : channel) << shift;
    }
    return straight;
}

HGLOBAL MakePngBlock(Gdiplus::Bitmap* image) {
    CLSID encoder;
    if (!ImageHasPixels(image) || FindEncoderClsid(L"image/png", &encoder) < 0) return nullptr;
    Gdiplus::Bitmap* straight = StraightCopy(image);
    HGLOBAL block = straight ? Encode(*straight, encoder) : nullptr;
    delete straight;
    return block;
}

void ClipboardPng::Offer(SelectionBase* snippet) {
    Forget();
    snippet_ = snippet;
}

bool ClipboardPng::KeepReplaced(SelectionBase* snippet) {
    if (!snippet || snippet != snippet_) return false;
    owned_ = true;
    return true;
}

void ClipboardPng::Render(UINT format) {
    if (format != PngClipboardFormat() || !snippet_) return;
    Gdiplus::Bitmap* image = snippet_->ExtractTransparentSnippet();
    HGLOBAL block = MakePngBlock(image);
    delete image;
    // On the clipboard, the PNG needs its snippet no more.
    if (HandOverBlock(format, block)) Forget();
}

void ClipboardPng::RenderBeforeLeaving(HWND owner) {
    if (!snippet_ || !OpenClipboardPatiently(owner)) return;
    // A program that has taken the clipboard since holds content that is not the tool's to add to.
    if (GetClipboardOwner() == owner) Render(PngClipboardFormat());
    CloseClipboard();
}

void ClipboardPng::Forget() {
    if (owned_ && snippet_) {
        snippet_->Reset();
        delete snippet_;
    }
    snippet_ = nullptr;
    owned_ = false;
}
