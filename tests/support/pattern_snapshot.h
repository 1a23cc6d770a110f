// The frozen picture a selection works on, made of the pattern instead of grabbed, and what a
// window shows read back, for tests that compare a selection's drawing with the pattern.
#pragma once

#include <windows.h>
#include <vector>

#include "capture/screen_snapshot.h"

// Fills the snapshot as a grab of a screen of width x height pixels that shows PatternColor from
// (0, 0) would: its bitmap and, at `dpi`, its image. False when either could not be made.
bool MakePatternSnapshot(ScreenSnapshot& snapshot, int width, int height, float dpi = 96);

// The top-left width x height pixels of a window as the screen shows them, row by row from the top.
std::vector<COLORREF> ReadWindowPixels(HWND window, int width, int height);
