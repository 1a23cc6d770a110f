// The "HTML Format" clipboard text: a link to the source address and the snippet's image.
#pragma once

#include <cstddef>

// Builds the whole "HTML Format" text, UTF-8 with the header of byte offsets, from the ANSI
// address (empty: no link) and the ANSI path of the temporary JPEG file. Returns the text's length
// without its terminating NUL, or 0 when a text has more than 1023 characters. Writes the text and
// the NUL only when `capacity` exceeds that length; pass no buffer to measure.
size_t BuildHtmlFormat(const char* address, const char* jpegPath, char* out, size_t capacity);
