// Pattern bitmaps, the screen read back, decoding through GDI+, the test's selection and its temporary folder.
#include "tests/support/images.h"

#include <algorithm>
#include <cstdio>

#include "capture/gdiplus_helpers.h"
#include "tests/support/pixels.h"

// The caller owns the bitmap and deletes it. When it cannot be locked it is returned unpainted,
// not as null.
Gdiplus::Bitmap* MakeBitmap(int width, int height, ColorFunction color) {
    auto* bitmap = GdipNew<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
    if (!bitmap) return nullptr;
    const Gdiplus::Rect area(0, 0, width, height);
    Gdiplus::BitmapData data;
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return bitmap;
    for (int y = 0; y < height; ++y) {
        // Stride counts bytes, not pixels, and may include padding, so the row is found by byte
        // arithmetic before the cast.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = color(x, y);
            // COLORREF has red in its low byte, the GDI+ pixel has blue there: RGB(1, 2, 3) is
            // 0x00030201 and becomes 0xFF010203. At full alpha, premultiplied and plain colours
            // are the same.
            row[x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}

Pixels PixelsOf(Gdiplus::Bitmap* bitmap) {
    Pixels pixels;
    const Gdiplus::Rect area(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
    Gdiplus::BitmapData data;
    // Asking for 32bppRGB makes GDI+ convert from the bitmap's own format, so the loop below needs
    // to know just one layout.
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return pixels;
    pixels.width = area.Width;
    pixels.height = area.Height;
    for (int y = 0; y < area.Height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < area.Width; ++x)
            pixels.colors.push_back(RGB((row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF));
    }
    bitmap->UnlockBits(&data);
    return pixels;
}

std::wstring Widen(const std::string& ansi) {
    std::wstring wide(ansi.size() + 1, L'\0');
    // The length -1 converts and counts the terminating null too: "abc" gets room for 4, the call
    // returns 4, and the string is cut to 3.
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1));
    return wide;
}

// The narrow path goes through the ANSI code page; a name outside it needs the wide overload.
Pixels DecodeImageFile(const std::string& path) { return DecodeImageFile(Widen(path)); }

Pixels DecodeImageFile(const std::wstring& path) {
    Gdiplus::Bitmap* bitmap = GdipNew<Gdiplus::Bitmap>(path.c_str(), FALSE);
    if (!bitmap) return Pixels{};
    Pixels pixels;
    // A GDI+ constructor reports failure through the status, so a non-null object may still hold
    // no image.
    if (bitmap->GetLastStatus() == Gdiplus::Ok) pixels = PixelsOf(bitmap);
    // GDI+ keeps the file locked while the Bitmap lives; after this the test can overwrite or
    // delete it.
    delete bitmap;
    return pixels;
}

Pixels DcPixels(HDC dc, const RECT& area) {
    // What was drawn through GDI must have reached the device before it is read.
    GdiFlush();
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info = TopDownDibInfo(width, height);
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, copy);
    const bool copied = bits && BitBlt(memory, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
    // GDI may batch the BitBlt, so it must be flushed before the section's memory is read through
    // the pointer.
    GdiFlush();
    Pixels pixels;
    if (copied) {
        pixels.width = width;
        pixels.height = height;
        const auto* row = static_cast<const uint32_t*>(bits);
        // Rows of 32-bit pixels need no padding, so the image is one run: at width 10, pixel (3,
        // 2) is row[23].
        for (int i = 0; i < width * height; ++i)
            pixels.colors.push_back(RGB((row[i] >> 16) & 0xFF, (row[i] >> 8) & 0xFF, row[i] & 0xFF));
    }
    // The section must be out of the DC before it can be deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(copy);
    return pixels;
}

Pixels ScreenPixels(const RECT& area) {
    HDC screen = GetDC(nullptr);
    const Pixels pixels = DcPixels(screen, area);
    ReleaseDC(nullptr, screen);
    return pixels;
}

Pixels Framed(const Pixels& inner, int frame, COLORREF color) {
    Pixels framed;
    framed.width = inner.width + 2 * frame;
    framed.height = inner.height + 2 * frame;
    for (int y = 0; y < framed.height; ++y)
        for (int x = 0; x < framed.width; ++x) {
            const bool onFrame = x < frame || y < frame || x >= framed.width - frame || y >= framed.height - frame;
            // With a frame of 2, (2, 2) shows inner (0, 0). The frame is tested first, so inner is
            // read only within its bounds.
            framed.colors.push_back(onFrame ? color : inner.at(x - frame, y - frame));
        }
    return framed;
}

int CountMismatches(const Pixels& pixels, int width, int height, ColorFunction expected) {
    // -1 keeps a wrong size apart from 0, which means a full match.
    if (pixels.width != width || pixels.height != height) return -1;
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels.at(x, y) != expected(x, y)) ++mismatches;
    return mismatches;
}

Gdiplus::Bitmap* FixedSelection::ExtractImage() {
    // Calls that yield no image are counted too.
    ++extractCount;
    switch (kind) {
    case Pattern: {
        Gdiplus::Bitmap* bitmap = MakeBitmap(width, height, color);
        if (bitmap) bitmap->SetResolution(dpi, dpi);
        return bitmap;
    }
    case NoImage: return nullptr;
    // GDI+ cannot create a 0 x 0 bitmap, so this gives an object whose status is an error, where
    // NoImage gives null.
    case FailedImage: return GdipNew<Gdiplus::Bitmap>(0, 0, PixelFormat32bppPARGB);
    }
    return nullptr;
}

namespace {

// Wide, so that files and folders with names in any script go too.
void DeleteTree(const std::wstring& folder) {
    // The folder must end in a backslash, since the pattern and the child paths are made by
    // appending to it.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following "." would recurse into the same folder without end, and ".." would delete
            // the parent's content.
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(folder + name + L"\\");
            } else {
                // DeleteFileW refuses read-only files, so the attribute is cleared first.
                SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((folder + name).c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search can keep the folder in use, so it is closed before the removal.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// A new empty folder of this test program's own in the temporary folder.
std::string MakeTestFolder() {
    // The process id keeps test programs that run at once apart. Ids are reused, so a leftover
    // folder of that name is removed first.
    const std::string folder = TemporaryFolder() + "FenrikTest" + std::to_string(GetCurrentProcessId()) + "\\";
    DeleteTree(Widen(folder));
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace

// override_ is built from path_, so path_ must be declared before it in the class.
TestTempDirectory::TestTempDirectory() : path_(MakeTestFolder()), override_(path_) {}

// The body runs before the members are destroyed, so override_ still exists while the folder is
// deleted.
TestTempDirectory::~TestTempDirectory() { DeleteTree(Widen(path_)); }

std::vector<std::string> TestTempDirectory::FileNames() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The order of a directory search depends on the file system; sorting makes the list
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

int CountMismatches(const Pixels& pixels, const Pixels& expected, int tolerance) {
    if (pixels.width != expected.width || pixels.height != expected.height) return -1;
    // Each channel is judged by itself: with a tolerance of 2, 100 matches 98 to 102. A pixel
    // counts once, however many channels differ.
    auto within = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    int count = 0;
    for (size_t i = 0; i < pixels.colors.size(); ++i) {
        const COLORREF a = pixels.colors[i], b = expected.colors[i];
        count += !(within(GetRValue(a), GetRValue(b)) && within(GetGValue(a), GetGValue(b)) &&
                   within(GetBValue(a), GetBValue(b)));
    }
    return count;
}

Pixels IconMapOver(const std::string& name, COLORREF background) {
    Pixels pixels;
    FILE* file = std::fopen((FENRIK_RES_DIR "/" + name + ".txt").c_str(), "r");
    if (!file) return pixels;
    // 127/255 of the background shows through, rounded down: a channel of 200 becomes 99.
    const COLORREF halfBlack =
        RGB(GetRValue(background) * 127 / 255, GetGValue(background) * 127 / 255, GetBValue(background) * 127 / 255);
    // A line longer than 511 characters would arrive in pieces and count as several rows.
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        std::string row(line);
        // For a line of nothing but line ends the search gives npos, and npos + 1 wraps to 0, so
        // the row becomes empty.
        row.erase(row.find_last_not_of("\r\n") + 1);
        // Comments, blank lines and the header lines (depth, hotspot) hold no pixels.
        if (row.empty() || row[0] == '#' || row.find(' ') != std::string::npos) continue;
        // The last row sets the width, so the rows must be equally long for the colours to fill
        // width x height.
        pixels.width = static_cast<int>(row.size());
        ++pixels.height;
        for (char c : row)
            pixels.colors.push_back(c == 'X'   ? RGB(0, 0, 0)
                                    : c == 'O' ? RGB(255, 255, 255)
                                    : c == 'x' ? halfBlack
                                               : background);
    }
    std::fclose(file);
    return pixels;
}

std::string FileStart(const std::string& path, size_t count) { return FileStart(Widen(path), count); }

std::string FileStart(const std::wstring& path, size_t count) {
    std::string bytes(count, '\0');
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return std::string();
    // Cut to what was read: a file shorter than count gives a shorter string. An empty result can
    // also mean that the file could not be opened.
    bytes.resize(std::fread(&bytes[0], 1, count, file));
    std::fclose(file);
    return bytes;
}
