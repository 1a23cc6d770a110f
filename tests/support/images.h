// Pictures as tests see them: pixel grids computed independently or read from the screen, bitmaps of a known pattern,
// image files decoded back, and a selection whose snippet the test chooses.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <string>
#include <vector>

#include "capture/selection_base.h"
#include "tests/support/paths.h"

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colors;  // top row first

    COLORREF at(int x, int y) const { return colors[static_cast<size_t>(y) * width + x]; }
};

using ColorFunction = COLORREF (*)(int x, int y);

// A new opaque 32-bit bitmap (PARGB, as a selection's snippet) of `color` at each pixel; the caller deletes it.
Gdiplus::Bitmap* MakeBitmap(int width, int height, ColorFunction color);
// The RGB pixels of a bitmap, read through GDI+; empty when they can't be read.
Pixels PixelsOf(Gdiplus::Bitmap* bitmap);
// The pixels of an image file decoded by GDI+; empty when it can't be decoded.
Pixels DecodeImageFile(const std::wstring& path);
Pixels DecodeImageFile(const std::string& path);
// The pixels of `area` of a device context (a window's, the screen's); empty when they can't be read.
Pixels DcPixels(HDC dc, const RECT& area);
// The pixels the screen shows now in `area`, read through the screen's device context, as the
// tool's grab reads them; empty when they can't be read.
Pixels ScreenPixels(const RECT& area);
// What a rectangle snip of `inner` gives: `inner` in a frame of `frame` pixels of `color`.
Pixels Framed(const Pixels& inner, int frame, COLORREF color);
// Counts the pixels of `pixels` that differ from `expected(x, y)`, or -1 when the sizes differ.
int CountMismatches(const Pixels& pixels, int width, int height, ColorFunction expected);
// Counts the pixels that differ from `expected` by more than `tolerance` in a channel, or -1 when
// the sizes differ.
int CountMismatches(const Pixels& pixels, const Pixels& expected, int tolerance);

// What an icon drawn from the tool's text pixel map res/<name>.txt shows over `background`, read
// from the map itself: '.' the background, 'X' black, 'O' white, 'x' black at half opacity (alpha
// 128). Empty when the map can't be read.
Pixels IconMapOver(const std::string& name, COLORREF background);

// The selection that the output code works on, with a snippet the test sets up.
class FixedSelection : public SelectionBase {
public:
    enum Kind { Pattern, NoImage, FailedImage };  // a bitmap of `color`, null, a bitmap whose creation failed
    Kind kind = Pattern;
    int width = 5;
    int height = 3;
    ColorFunction color = nullptr;
    float dpi = 96;  // the snippet's resolution
    int extractCount = 0;

    void Begin(HWND, int32_t, int32_t) override {}
    void Move(HWND, int32_t, int32_t) override {}
    void End(HWND, int32_t, int32_t) override {}
    void Paint(HDC) override {}
    Gdiplus::Bitmap* ExtractImage() override;
};

// An ANSI text in wide characters.
std::wstring Widen(const std::string& ansi);

// Files in a temporary folder of the test's own, which GetTempPathA returns while the object lives.
class TestTempDirectory {
public:
    TestTempDirectory();
    ~TestTempDirectory();
    TestTempDirectory(const TestTempDirectory&) = delete;
    TestTempDirectory& operator=(const TestTempDirectory&) = delete;

    const std::string& path() const { return path_; }  // ends in a backslash
    std::wstring widePath() const { return Widen(path_); }
    std::vector<std::string> FileNames() const;  // sorted

private:
    std::string path_;
    TemporaryFolderOverride override_;
};
// The first `count` bytes of a file (fewer when it is shorter).
std::string FileStart(const std::wstring& path, size_t count);
std::string FileStart(const std::string& path, size_t count);
