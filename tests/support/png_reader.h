// PNG files decoded by tools/png_reader.py (zlib and the file layout, no image library), and the
// resolution fields of BMP, JPEG and TIFF files read from their bytes: what the tool writes, checked
// without the platform's own decoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/images.h"

struct DecodedPng {
    int colorType = -1;
    // The pHYs chunk; -1 each without one. Unit 1: pixels per metre.
    int64_t xPerUnit = -1, yPerUnit = -1;
    int unit = -1;
    Pixels rgb;                  // top row first
    std::vector<uint8_t> alpha;  // of each pixel, in the same order
};

// Decodes the bytes of a PNG file; false when they are none that the reader takes.
bool DecodePngIndependently(const std::string& bytes, DecodedPng& png);

// The whole content of a file; empty when it can't be read.
std::string FileBytes(const std::wstring& path);

// biXPelsPerMeter and biYPelsPerMeter of a BMP file's or a DIB's header; false when the bytes hold none.
bool BmpPelsPerMeter(const std::string& file, uint32_t* x, uint32_t* y);
bool DibPelsPerMeter(const std::string& dib, uint32_t* x, uint32_t* y);
// The density of a JPEG file's JFIF header (APP0): its unit (1: dots per inch) and both densities.
bool JfifDensity(const std::string& file, int* unit, uint32_t* x, uint32_t* y);
// XResolution, YResolution and ResolutionUnit (2: inch) of a TIFF file's first image.
bool TiffResolution(const std::string& file, int* unit, double* x, double* y);
