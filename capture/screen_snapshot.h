// The frozen picture of the primary screen: a 32-bit GDI bitmap and a GDI+ bitmap over its pixels.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstdint>

struct ScreenSnapshot {
    HBITMAP bitmap = nullptr;          // a DIB section of width x height
    Gdiplus::Bitmap* image = nullptr;  // shows the pixels of `bitmap`; deleted before it
    int32_t width = 0;
    int32_t height = 0;

    ScreenSnapshot() = default;
    ScreenSnapshot(const ScreenSnapshot&) = delete;
    ScreenSnapshot& operator=(const ScreenSnapshot&) = delete;
    ~ScreenSnapshot() { Release(); }

    bool Allocate(HWND window, int32_t w, int32_t h);
    void Grab();  // copies the primary screen from (0, 0) and makes `image` anew
    void Draw(HDC dc);
    void Release();
};
