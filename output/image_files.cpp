// Image files: the rotating temporary JPEG and the saved snippet.
#include "output/image_files.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>

#include "capture/gdiplus_helpers.h"
#include "capture/selection_base.h"
#include "settings/settings_store.h"

int32_t tempJpegCounter = 0;

const wchar_t SaveAsFilter[] =
    L"Bitmap file (*.bmp)\0*.bmp\0"
    L"JPEG file (*.jpg, *.jpeg)\0*.jpg;*.jpeg\0"
    L"GIF file (*.gif)\0*.gif\0"
    L"TIFF file (*.tif, *.tiff)\0*.tif;*.tiff\0"
    L"PNG file (*.png)\0*.png\0";
const size_t SaveAsFilterSize = sizeof SaveAsFilter / sizeof SaveAsFilter[0];

const char* const SaveAsMimeTypes[5] = {"image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png"};
const wchar_t* const SaveAsExtensions[5] = {L"bmp", L"jpg", L"gif", L"tif", L"png"};

namespace {

constexpr int kMimeTypeCapacity = 64;

// The ANSI text in wide characters; false (and an empty text) when it does not fit.
bool ToWide(const char* text, WCHAR* buffer, int capacity) {
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, capacity) > 0) return true;
    buffer[0] = L'\0';
    return false;
}

// The file type, 0..4, of the save dialog's 1-based filter index; any index outside 1..5 gives the last.
int FileTypeOf(DWORD filterIndex) { return filterIndex < 1 || filterIndex > 5 ? 4 : static_cast<int>(filterIndex - 1); }

// The file name of a path: what follows its last separator.
const wchar_t* FileNameOf(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at; ++at)
        if (*at == L'\\' || *at == L'/') name = at + 1;
    return name;
}

// The extension of a path's file name, after its last dot; null when the name has no dot.
const wchar_t* FileExtension(const wchar_t* path) {
    const wchar_t* dot = std::wcsrchr(FileNameOf(path), L'.');
    return dot ? dot + 1 : nullptr;
}

// Compares with a lower-case ASCII text; other letters never match, so no locale is involved.
bool EqualsAsciiIgnoringCase(const wchar_t* text, const wchar_t* lowerAscii) {
    for (; *lowerAscii; ++text, ++lowerAscii) {
        const wchar_t c = (*text >= L'A' && *text <= L'Z') ? static_cast<wchar_t>(*text + (L'a' - L'A')) : *text;
        if (c != *lowerAscii) return false;
    }
    return *text == L'\0';
}

// Writes the image to a new temporary file in the target's folder and moves it over the target only
// once complete, so that a failed write leaves an existing file as it was. The temporary file is
// removed on any failure.
bool SaveReplacing(Gdiplus::Image* image, const wchar_t* path, const CLSID& clsid) {
    // Windows refuses to replace a read-only file; Wine's MoveFileExW replaces it. Asked first, the
    // file stays on both.
    const DWORD targetAttributes = GetFileAttributesW(path);
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_READONLY)) return false;
    wchar_t folder[MAX_PATH];
    const size_t folderLength = static_cast<size_t>(FileNameOf(path) - path);
    if (folderLength >= MAX_PATH) return false;
    if (folderLength == 0) {
        std::wcscpy(folder, L".");
    } else {
        std::wmemcpy(folder, path, folderLength);
        folder[folderLength] = L'\0';
    }
    wchar_t temporary[MAX_PATH];
    if (!GetTempFileNameW(folder, L"fen", 0, temporary)) return false;
    const bool saved = image->Save(temporary, &clsid, nullptr) == Gdiplus::Ok &&
                       MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING);
    if (!saved) DeleteFileW(temporary);
    return saved;
}

// The colours of an image with at most 256 of them, each with its palette index in order of
// first appearance. An open-addressing table: 1024 slots keep it sparse at 256 entries.
class ExactPalette {
public:
    ExactPalette() {
        for (uint32_t& slot : slots_) slot = kEmptySlot;
    }
    // The palette index of an RGB colour, added when new; -1 once a 257th colour turns up.
    int IndexOf(uint32_t rgb) {
        uint32_t slot = (rgb * 2654435761u) >> 22;
        while (slots_[slot] != kEmptySlot) {
            if (slots_[slot] == rgb) return slotIndex_[slot];
            slot = (slot + 1) & 1023;
        }
        if (count_ == 256) return -1;
        slots_[slot] = rgb;
        slotIndex_[slot] = static_cast<uint8_t>(count_);
        colors_[count_] = rgb;
        return static_cast<int>(count_++);
    }
    UINT count() const { return count_; }
    uint32_t color(UINT index) const { return colors_[index]; }

private:
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;  // no RGB colour: those have 24 bits
    uint32_t slots_[1024];
    uint8_t slotIndex_[1024] = {};
    uint32_t colors_[256] = {};
    UINT count_ = 0;
};

// A palette for an image of more than 256 colours, by median cut: the colours are counted on a grid
// of 32 levels per channel, the grid's occupied cells are split into at most 256 boxes (each time
// the box with the widest range of one channel, at the median of its pixels along that channel),
// and each box's entry is the mean colour of its pixels. A fixed palette would band every gradient.
class MedianCutPalette {
public:
    static constexpr UINT kCells = 32 * 32 * 32;

    // False when there is no memory for the counts.
    bool Allocate() {
        cells_.reset(new (std::nothrow) Cell[kCells]());
        order_.reset(new (std::nothrow) uint16_t[kCells]);
        return cells_ && order_;
    }
    static UINT CellOf(uint32_t rgb) { return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F); }
    void Count(uint32_t rgb) {
        Cell& cell = cells_[CellOf(rgb)];
        ++cell.pixels;
        cell.sum[0] += (rgb >> 16) & 0xFF;
        cell.sum[1] += (rgb >> 8) & 0xFF;
        cell.sum[2] += rgb & 0xFF;
    }
    void Build() {
        UINT occupied = 0;
        for (UINT i = 0; i < kCells; ++i)
            if (cells_[i].pixels) order_[occupied++] = static_cast<uint16_t>(i);
        boxes_[0] = Box{0, occupied};
        count_ = 1;
        while (count_ < 256 && SplitWidestBox()) {
        }
        for (UINT b = 0; b < count_; ++b) {
            uint64_t pixels = 0, sum[3] = {};
            for (UINT i = boxes_[b].begin; i < boxes_[b].end; ++i) {
                Cell& cell = cells_[order_[i]];
                cell.index = static_cast<uint8_t>(b);
                pixels += cell.pixels;
                for (int c = 0; c < 3; ++c) sum[c] += cell.sum[c];
            }
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) rgb = (rgb << 8) | static_cast<uint32_t>((sum[c] + pixels / 2) / pixels);
            colors_[b] = rgb;
        }
    }
    uint8_t IndexOf(uint32_t rgb) const { return cells_[CellOf(rgb)].index; }
    UINT count() const { return count_; }
    uint32_t color(UINT index) const { return colors_[index]; }

private:
    struct Cell {
        uint32_t pixels;
        uint64_t sum[3];  // of each channel's values, full precision
        uint8_t index;
    };
    struct Box {
        UINT begin, end;  // a range of order_
    };

    static int Level(UINT cell, int channel) { return static_cast<int>(cell >> (10 - 5 * channel)) & 0x1F; }

    // The channel with the widest range in the box, and that range.
    int WidestChannel(const Box& box, int& range) const {
        int channel = 0;
        range = -1;
        for (int c = 0; c < 3; ++c) {
            int low = 31, high = 0;
            for (UINT i = box.begin; i < box.end; ++i) {
                const int level = Level(order_[i], c);
                if (level < low) low = level;
                if (level > high) high = level;
            }
            if (high - low > range) {
                range = high - low;
                channel = c;
            }
        }
        return channel;
    }

    bool SplitWidestBox() {
        UINT widest = count_;
        int widestRange = 0, channel = 0;
        for (UINT b = 0; b < count_; ++b) {
            int range = 0;
            const int c = WidestChannel(boxes_[b], range);
            if (range > widestRange) {
                widest = b;
                widestRange = range;
                channel = c;
            }
        }
        if (widest == count_) return false;  // every box is a single cell
        Box& box = boxes_[widest];
        std::sort(order_.get() + box.begin, order_.get() + box.end,
                  [channel](uint16_t a, uint16_t b) { return Level(a, channel) < Level(b, channel); });
        uint64_t total = 0;
        for (UINT i = box.begin; i < box.end; ++i) total += cells_[order_[i]].pixels;
        // The first box takes cells up to half of the pixels, and at least one; the widest channel has
        // two levels at least, so neither box is empty.
        uint64_t seen = cells_[order_[box.begin]].pixels;
        UINT split = box.begin + 1;
        while (split < box.end - 1 && 2 * (seen + cells_[order_[split]].pixels) <= total)
            seen += cells_[order_[split++]].pixels;
        boxes_[count_++] = Box{split, box.end};
        box.end = split;
        return true;
    }

    std::unique_ptr<Cell[]> cells_;
    std::unique_ptr<uint16_t[]> order_;
    Box boxes_[256] = {};
    uint32_t colors_[256] = {};
    UINT count_ = 0;
};

// A ColorPalette with room for 256 entries (the platform's declares one).
struct Palette256 {
    UINT Flags;
    UINT Count;
    Gdiplus::ARGB Entries[256];
};

uint8_t* PixelRow(const Gdiplus::BitmapData& data, UINT y) {
    return static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
}

// Writes the palette index of each 32-bit source pixel into the 8-bit target; false as soon as
// the image turns out to have more than 256 colours.
bool IndexExactly(const Gdiplus::BitmapData& source, const Gdiplus::BitmapData& target, ExactPalette& palette) {
    for (UINT y = 0; y < source.Height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(PixelRow(source, y));
        uint8_t* out = PixelRow(target, y);
        for (UINT x = 0; x < source.Width; ++x) {
            const int index = palette.IndexOf(in[x] & 0xFFFFFF);
            if (index < 0) return false;
            out[x] = static_cast<uint8_t>(index);
        }
    }
    return true;
}

// Indexes each 32-bit source pixel by a median-cut palette made for the image; false without memory for it.
bool IndexByMedianCut(const Gdiplus::BitmapData& source, const Gdiplus::BitmapData& target, MedianCutPalette& palette) {
    if (!palette.Allocate()) return false;
    for (UINT y = 0; y < source.Height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(PixelRow(source, y));
        for (UINT x = 0; x < source.Width; ++x) palette.Count(in[x] & 0xFFFFFF);
    }
    palette.Build();
    for (UINT y = 0; y < source.Height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(PixelRow(source, y));
        uint8_t* out = PixelRow(target, y);
        for (UINT x = 0; x < source.Width; ++x) out[x] = palette.IndexOf(in[x] & 0xFFFFFF);
    }
    return true;
}

}  // namespace

const char* MimeTypeForFilterIndex(DWORD filterIndex) { return SaveAsMimeTypes[FileTypeOf(filterIndex)]; }

const char* ChooseSaveFormat(wchar_t* path, int capacity, DWORD filterIndex) {
    static const struct {
        const wchar_t* extension;
        const char* mimeType;
    } known[] = {{L"bmp", "image/bmp"},  {L"jpg", "image/jpeg"},  {L"jpeg", "image/jpeg"}, {L"gif", "image/gif"},
                 {L"tif", "image/tiff"}, {L"tiff", "image/tiff"}, {L"png", "image/png"}};
    const wchar_t* extension = FileExtension(path);
    for (const auto& type : known)
        if (extension && EqualsAsciiIgnoringCase(extension, type.extension)) return type.mimeType;

    const int type = FileTypeOf(filterIndex);
    const size_t length = std::wcslen(path);
    const bool endsInDot = length > 0 && path[length - 1] == L'.';
    if (length + 1 + std::wcslen(SaveAsExtensions[type]) + 1 > static_cast<size_t>(capacity)) return nullptr;
    if (!endsInDot) path[length] = L'.';
    std::wcscpy(path + length + (endsInDot ? 0 : 1), SaveAsExtensions[type]);
    return SaveAsMimeTypes[type];
}

int FindEncoderClsid(const WCHAR* mimeType, CLSID* clsid) {
    UINT count = 0, size = 0;
    // A failed call leaves the figures and the list as they were: nothing to walk.
    if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 ||
        size < count * sizeof(Gdiplus::ImageCodecInfo))
        return -1;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
    if (!block) return -1;
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.get());
    if (Gdiplus::DllExports::GdipGetImageEncoders(count, size, encoders) != Gdiplus::Ok) return -1;
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(encoders[i].MimeType, mimeType) == 0) {
            *clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool ImageHasPixels(Gdiplus::Image* image) { return image && image->GetWidth() > 0 && image->GetHeight() > 0; }

bool MakeTempJpegPath(wchar_t* buffer, int capacity) {
    buffer[0] = L'\0';
    // Room for the name "Fenrik0001.jpg" and its NUL behind the directory, with some to spare.
    const int directoryCapacity = capacity - 20;
    if (directoryCapacity <= 0) return false;
    const DWORD length = GetTempPathW(directoryCapacity, buffer);
    // A result at or above the buffer length is the size the directory would need: nothing was written.
    if (length == 0 || length >= static_cast<DWORD>(directoryCapacity)) {
        buffer[0] = L'\0';
        return false;
    }
    wsprintfW(buffer + length, L"Fenrik%.4d.jpg", tempJpegCounter + 1);
    tempJpegCounter = (tempJpegCounter + 1) % 16;
    return true;
}

uint32_t JpegQualityFor(uint32_t setting) { return setting > 100 ? 100 : setting; }

JpegQualityParameters::JpegQualityParameters(uint32_t setting) : parameters(), quality(JpegQualityFor(setting)) {
    parameters.Count = 1;
    parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &quality;
}

bool SaveTempJpeg(Gdiplus::Image* image, const wchar_t* path) {
    JpegQualityParameters quality(Settings.JpegQuality);
    CLSID clsid;
    if (FindEncoderClsid(L"image/jpeg", &clsid) < 0) return false;
    return image->Save(path, &clsid, &quality.parameters) == Gdiplus::Ok;
}

Gdiplus::Bitmap* MakeIndexedCopy(Gdiplus::Bitmap* image) {
    const UINT width = image->GetWidth(), height = image->GetHeight();
    const Gdiplus::Rect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::Bitmap* copy = GdipNew<Gdiplus::Bitmap>(area.Width, area.Height, PixelFormat8bppIndexed);
    if (!copy) return nullptr;
    Gdiplus::BitmapData source, target;
    if (copy->GetLastStatus() != Gdiplus::Ok ||
        image->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &source) != Gdiplus::Ok) {
        delete copy;
        return nullptr;
    }
    if (copy->LockBits(&area, Gdiplus::ImageLockModeWrite, PixelFormat8bppIndexed, &target) != Gdiplus::Ok) {
        image->UnlockBits(&source);
        delete copy;
        return nullptr;
    }

    ExactPalette exact;
    MedianCutPalette cut;
    const bool useExact = IndexExactly(source, target, exact);
    const bool indexed = useExact || IndexByMedianCut(source, target, cut);
    copy->UnlockBits(&target);
    image->UnlockBits(&source);
    if (!indexed) {
        delete copy;
        return nullptr;
    }

    Palette256 palette = {};
    palette.Count = useExact ? exact.count() : cut.count();
    for (UINT i = 0; i < palette.Count; ++i)
        palette.Entries[i] = 0xFF000000u | (useExact ? exact.color(i) : cut.color(i));
    copy->SetPalette(reinterpret_cast<const Gdiplus::ColorPalette*>(&palette));
    copy->SetResolution(image->GetHorizontalResolution(), image->GetVerticalResolution());
    return copy;
}

bool SelectionBase::SaveImageAs(const wchar_t* path, const char* mimeType) {
    Gdiplus::Bitmap* image = ExtractSnippet();
    if (!image) return false;
    bool saved = false;
    WCHAR wideMimeType[kMimeTypeCapacity];
    CLSID clsid;
    if (ImageHasPixels(image) && ToWide(mimeType, wideMimeType, kMimeTypeCapacity) &&
        FindEncoderClsid(wideMimeType, &clsid) >= 0) {
        if (std::wcscmp(wideMimeType, L"image/gif") == 0) {
            // Wine's GIF encoder writes an unreadable file from a 16-, 24- or 32-bit source (and
            // reports success); from 8-bit indexed pixels with a palette both platforms write it right.
            Gdiplus::Bitmap* indexed = MakeIndexedCopy(image);
            saved = indexed && SaveReplacing(indexed, path, clsid);
            delete indexed;
        } else {
            saved = SaveReplacing(image, path, clsid);
        }
    }
    delete image;
    return saved;
}
