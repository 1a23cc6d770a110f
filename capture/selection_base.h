// The interface of the two selection shapes, and the snippet output they carry as members.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstdint>

struct ScreenSnapshot;

// The rectangle from the smaller to the larger coordinate of two points, the larger excluded.
Gdiplus::Rect& NormalizeRect(Gdiplus::Rect& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// What became of a copy: published; nothing to publish (the snippet has no pixels); or not published
// although there was a snippet: its bitmaps could not be made for want of memory, or the clipboard
// could not be had or refused them.
enum class CopyOutcome { Published, NoSnippet, NoMemory, NotPublished };

class SelectionBase {
public:
    ScreenSnapshot* snapshot = nullptr;  // not owned
    HWND targetWindow = nullptr;         // the window under the press point; not owned
    UINT monitorDpi = 96;                // of the monitor under the press point, found by StartFor

    SelectionBase() = default;
    SelectionBase(const SelectionBase&) = delete;
    SelectionBase& operator=(const SelectionBase&) = delete;
    virtual ~SelectionBase() { delete ownPicture; }

    virtual void Release() {}
    virtual void Begin(HWND window, int32_t x, int32_t y) = 0;
    virtual void Move(HWND window, int32_t x, int32_t y) = 0;
    virtual void End(HWND window, int32_t x, int32_t y) = 0;
    virtual void Paint(HDC dc) = 0;
    // A new bitmap of the framed snippet, owned by the caller; null when none could be made.
    virtual Gdiplus::Bitmap* ExtractImage() = 0;
    // The same with what lies outside the shape and its frame fully transparent instead of white.
    // A shape that fills its bounds has nothing outside: ExtractImage's.
    virtual Gdiplus::Bitmap* ExtractTransparentImage() { return ExtractImage(); }
    // The pixels the shape selects, before any frame; none unless the shape says.
    virtual Gdiplus::Rect Bounds() { return Gdiplus::Rect(); }

    void StartAt(HWND window, ScreenSnapshot* snapshotToUse, int32_t x, int32_t y);
    // Begins the shape at (x, y) as StartAt does, with `target` as the window under the press.
    void StartFor(HWND window, ScreenSnapshot* snapshotToUse, int32_t x, int32_t y, HWND target);
    void Reset();
    void Redraw(HDC dc);
    // Copies the part of the snapshot that any later extraction may read and reads from that copy
    // from now on, so that later grabs leave the snippet alone. That part is the bounds (the frame,
    // of whatever width, and the ground outside an outline are drawn, never read) grown by a pixel
    // for the edge of an outline's region, on the screen. False when there is no memory for it.
    bool KeepPicture();
    // What an extraction reads: the own copy or the snapshot's picture (or null), and where its
    // top-left pixel lies on the screen.
    Gdiplus::Bitmap* Picture(Gdiplus::Point* origin) const;

    // The extractions that every output reads: at the resolution of the monitor where the selection
    // began, so that a program that pastes or opens the snippet shows it at the size it had there.
    Gdiplus::Bitmap* ExtractSnippet();
    Gdiplus::Bitmap* ExtractTransparentSnippet();

    // Snippet output (output/).
    // The clipboard is left as it was unless the outcome is Published.
    CopyOutcome CopyToClipboard(HWND window);
    // The "HTML Format" block for the JPEG file at `jpegPath`, with the link to the source address
    // when one is found; null when it can't be made.
    HGLOBAL MakeHtmlFragment(const wchar_t* jpegPath);
    bool FindSourceAddress(wchar_t* buffer, int capacity);
    bool SaveImageAs(const wchar_t* path, const char* mimeType);

private:
    Gdiplus::Bitmap* ownPicture = nullptr;  // owned; made by KeepPicture
    Gdiplus::Point ownOrigin;
};
