// The frozen picture of all monitors: a 32-bit GDI bitmap and a GDI+ bitmap over its pixels.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstddef>
#include <cstdint>

// The bounding rectangle of all monitors in screen coordinates (its origin may be negative): the
// area that the capture window covers and the snapshot holds. Read here only.
RECT VirtualScreenRect();

struct ScreenSnapshot {
    HBITMAP bitmap = nullptr;          // a DIB section of width x height
    Gdiplus::Bitmap* image = nullptr;  // shows the pixels of `bitmap`; deleted before it
    int32_t width = 0;
    int32_t height = 0;
    POINT origin = {0, 0};  // the screen point shown by the picture's pixel (0, 0)

    ScreenSnapshot() = default;
    ScreenSnapshot(const ScreenSnapshot&) = delete;
    ScreenSnapshot& operator=(const ScreenSnapshot&) = delete;
    ~ScreenSnapshot() { Release(); }

    bool Allocate(HWND window, int32_t w, int32_t h, POINT from = {0, 0});
    // Whether there is a picture for exactly that screen area.
    bool Holds(const RECT& area) const;
    void Grab();  // copies the screen from `origin` and makes `image` anew
    void Draw(HDC dc);
    void Release();  // frees the tint memory too, unless it is lent

    // Memory of at least `size` bytes for a selection's tinted copy of the picture, lent to one
    // selection at a time until it is given back, and kept for the next: fresh pages at every press
    // would cost more than the tint itself. Null while lent, or without memory.
    BYTE* LendTintMemory(size_t size);
    void TakeBackTintMemory() { tintMemoryLent = false; }

private:
    BYTE* tintMemory = nullptr;
    size_t tintMemorySize = 0;
    bool tintMemoryLent = false;
};
