// The "HTML Format" clipboard text: a link to the source address and the snippet's image.
#pragma once

#include <cstddef>

// Builds the whole "HTML Format" text, UTF-8 with the header of byte offsets, from the address
// (empty: no link) and the path of the temporary JPEG file. Returns the text's length without its
// terminating NUL, or 0 when a text has more than 1023 UTF-16 units. Writes the text and
// the NUL only when `capacity` exceeds that length; pass no buffer to measure.
size_t BuildHtmlFormat(const wchar_t* address, const wchar_t* jpegPath, char* out, size_t capacity);
