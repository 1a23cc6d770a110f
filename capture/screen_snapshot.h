// The frozen picture of the primary screen: a screen-compatible GDI bitmap and a GDI+ bitmap made from it.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstdint>

struct ScreenSnapshot {
    HBITMAP bitmap = nullptr;
    Gdiplus::Bitmap* image = nullptr;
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
