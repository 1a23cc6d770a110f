// The loupe beside the pointer on the frozen screen: the pixels around the pointer magnified, and a
// readout of the position or the snip's size and the colour under the pointer.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstddef>
#include <cstdint>
#include <functional>

class SelectionBase;
struct ScreenSnapshot;

// The loupe shows kLoupeSpan x kLoupeSpan pixels, the pointer's in the middle.
constexpr int kLoupeSpan = 15;

// The loupe's measures in device pixels at a resolution: the square of one pixel, the grid line
// between squares, the side of the grid with its outer lines, the gap to the pointer, the readout's
// margins.
struct LoupeMetrics {
    int cell;
    int line;
    int grid;
    int gap;
    int paddingX;
    int paddingY;
};
LoupeMetrics LoupeMetricsFor(UINT dpi);

// The loupe's outer size for a readout whose text measures `text`: the grid, and the readout's band
// under it, wider than the grid when the text needs it.
SIZE LoupeSize(const LoupeMetrics& metrics, SIZE text);

// Where the loupe of `size` sits for the pointer at `pointer`: a gap away from it on the side the
// drag goes (`direction`: -1 or +1 on each axis), on the other side where that would leave the
// monitor, and within the monitor when neither side has room.
RECT PlaceLoupe(POINT pointer, POINT direction, SIZE size, const RECT& monitor, UINT dpi);

// The readout: "640, 480   #1E90FF" for a position, "100 × 50   #1E90FF" for a size. `color` is
// 0x00RRGGBB. Returns the length written (the text is cut to fit `capacity`).
int FormatLoupeReadout(wchar_t* text, size_t capacity, POINT position, const SIZE* size, uint32_t color);

// What the loupe shows and where. Points and rectangles are in the coordinates of the picture and of
// the device context it is drawn on, which are the capture window's.
struct LoupeScene {
    POINT pointer;     // the pixel in the middle
    POINT direction;   // of the drag on each axis: -1 or +1
    RECT monitor;      // the pointer's monitor
    UINT dpi;          // the monitor's resolution
    POINT position;    // the position the readout shows (the pointer's on the screen)
    const SIZE* size;  // the size the readout shows instead of the position; null: the position
};

// The loupe made ready to draw: its place, the pixels it magnifies (0x00RRGGBB, row by row; black
// beyond the picture) and its readout.
struct LoupePlan {
    RECT at;
    uint32_t pixels[kLoupeSpan * kLoupeSpan];
    wchar_t text[64];
    int textLength;
};
// Measures the readout in `font` on `dc` and places the loupe.
void PlanLoupe(HDC dc, HFONT font, Gdiplus::Bitmap* picture, const LoupeScene& scene, LoupePlan* plan);
void PaintLoupe(HDC dc, HFONT font, UINT dpi, const LoupePlan& plan);
// Plans and paints the loupe; returns the rectangle it covers.
RECT DrawLoupe(HDC dc, HFONT font, Gdiplus::Bitmap* picture, const LoupeScene& scene);

// The system's message font at `dpi`; the caller deletes it.
HFONT CreateLoupeFont(UINT dpi);

// The loupe on the capture window: whether the keys have shown it for this capture, the drag's
// direction, where it is drawn, its font and its off-screen bitmap.
class Loupe {
public:
    bool shownByKeys = false;  // an arrow key showed it for the rest of this capture
    // Drawn over the frozen picture and the selection wherever the loupe repaints what lies under it
    // (the outline of a chosen window or monitor); none when empty.
    std::function<void(HDC)> drawOverGround;

    Loupe() = default;
    Loupe(const Loupe&) = delete;
    Loupe& operator=(const Loupe&) = delete;
    ~Loupe();

    void StartCapture();         // not shown by the keys, no drag
    void PressAt(POINT anchor);  // a drag starts; its direction is from here to the pointer
    // The drag's direction for the pointer at `pointer`; before a press, down and right. A pointer
    // level with the press keeps the direction it had on that axis.
    POINT DirectionTo(POINT pointer, bool dragging);

    // Puts the loupe for `scene` on the window and what lies under it back where it was before:
    // the frozen picture, and the selection's drawing when there is a selection. Each place is
    // drawn off-screen and put on the window in one step.
    void ShowOn(HWND window, ScreenSnapshot& snapshot, SelectionBase* selection, const LoupeScene& scene);
    // Takes the loupe off the window.
    void HideFrom(HWND window, ScreenSnapshot& snapshot, SelectionBase* selection);
    // A repaint onto `dc`: the frozen picture and the selection's drawing, and the loupe over them,
    // its place drawn only once.
    void Paint(HDC dc, ScreenSnapshot& snapshot, SelectionBase* selection, const LoupeScene& scene);
    // The rectangle the loupe covers on the window; empty when it is not drawn.
    const RECT& covered() const { return covered_; }

private:
    POINT anchor_ = {};
    POINT direction_ = {1, 1};
    RECT covered_ = {};
    HFONT font_ = nullptr;
    UINT fontDpi_ = 0;
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ bufferBefore_ = nullptr;
    SIZE bufferSize_ = {};

    HFONT FontFor(UINT dpi);
    void DrawGround(HDC dc, ScreenSnapshot& snapshot, SelectionBase* selection);
    // The off-screen bitmap of at least `size`, compatible with `dc`; null without memory.
    HDC BufferFor(HDC dc, SIZE size);
    // Draws `area` of the window afresh onto `dc` in one step: the ground, and the loupe of `plan`
    // when given.
    void Compose(HDC dc, const RECT& area, ScreenSnapshot& snapshot, SelectionBase* selection, const LoupePlan* plan,
                 UINT dpi);
};
