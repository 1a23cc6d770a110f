// The loupe as a test sees it: what each pixel of its grid must show, found on the screen, and its
// readout's text as the system draws it.
#pragma once

#include <windows.h>
#include <functional>
#include <string>

#include "tests/support/images.h"

// The colour the picture under the loupe has at a screen (or picture) point.
using PictureColor = std::function<COLORREF(int x, int y)>;

// What the loupe's grid for the pointer at `pointer` shows at its pixel (x, y): 15 x 15 squares of
// `cell` pixels with lines of one pixel between and around them in grey (0x808080), the middle
// square with a black ring on the lines around it and a white ring on its own edge. `color` gives
// the picture's pixels; `inPicture` says which exist (the others show black).
COLORREF ExpectedLoupeGridPixel(int x, int y, int cell, POINT pointer, const PictureColor& color,
                                const std::function<bool(int, int)>& inPicture);

// Searches `area` of the screen for the loupe's grid for `pointer` over a picture of `color` (every
// pixel around the pointer inside it); on success sets `grid` to the grid's rectangle on the screen.
bool FindLoupeGridOnScreen(const RECT& area, POINT pointer, int cell, const PictureColor& color, RECT* grid);

// The pixels of `text` drawn by the system in the message font at 96 dpi, in the tooltip colours,
// cut to the pixels that are not the background: what the readout's text must look like.
Pixels ReadoutTextPixels(const std::wstring& text);
// The inside of the readout's band under the loupe's `grid` on the screen, where the band is as
// wide as the grid: down to where the grey frame on its left side ends.
RECT ReadoutBandInside(const RECT& grid);
// The pixels of the screen's area that are not the tooltip background, cut to their bounds.
Pixels ReadoutTextOnScreen(const RECT& area);
