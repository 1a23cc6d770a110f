// Checks a freehand snip of the pattern against what its outline alone predicts.
#pragma once

#include <windows.h>
#include <cstdint>
#include <vector>

#include "tests/support/images.h"
#include "tests/support/pattern_window.h"

// How many pixels of each kind the prediction held, so that a test sees it predicted some.
struct OutlineCounts {
    int stroke = 0;
    int inside = 0;
    int outside = 0;
};

// The pixels of a freehand snip of `pattern` around the outline through `path` (the press first,
// in screen coordinates) that differ from the prediction: the red of a `penWidth` pen along it,
// the pattern inside, white outside. -1 when the snip is not the outline's bounds (the press adds
// one pixel to its right) grown by half the pen.
int OutlineMismatches(const Pixels& snip, const std::vector<POINT>& path, const PatternWindow& pattern, int penWidth,
                      OutlineCounts* counts);
// The pixels of a freehand snip's alpha (of its PNG, `width` x `height`, top row first) that differ
// from the same prediction: opaque (255) on the stroke and inside, transparent (0) outside. -1 when
// the size is wrong, as above.
int OutlineAlphaMismatches(const std::vector<uint8_t>& alpha, int width, int height, const std::vector<POINT>& path,
                           int penWidth, OutlineCounts* counts);
