// Decoding through the Unix Python of the test machine; the other readers take the bytes as they are.
#include "tests/support/png_reader.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/input.h"

namespace {

// Goes from the last byte to the first, so that the first ends up lowest: 2A 00 gives 42. The cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher bits. The caller
// must make sure that at + count lies within the bytes.
uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The same with the first byte highest: 00 2A gives 42.
uint32_t BigEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Hands the bytes to the script in a temporary file and reads its answer from a second one: a text
// line with size, colour type and resolution, then four raw bytes per pixel. Fields of `png` may
// already be changed when the result is false, as the header is read straight into them.
bool DecodePngIndependently(const std::string& bytes, DecodedPng& png) {
    const std::string base = UnixTempBase();
    // The shell gets these paths as they are, while file calls of this process need them through
    // WindowsPath.
    const std::string source = base + ".png", target = base + ".rgba";
    bool decoded = false;
    if (WriteBytes(WindowsPath(source), bytes) &&
        RunShell("/usr/bin/python3 " FENRIK_TOOLS_DIR "/png_reader.py " + source + " " + target)) {
        const std::string output = ReadBytes(WindowsPath(target));
        // Only the first line break ends the header; later bytes of the same value are pixel data.
        const size_t lineEnd = output.find('\n');
        std::istringstream header(output.substr(0, lineEnd));
        int width = 0, height = 0;
        // The data must fit the size exactly, so 2 x 3 pixels need 24 bytes after the line break.
        // This also lets the loop below take four bytes at a time without passing the end.
        if (lineEnd != std::string::npos &&
            header >> width >> height >> png.colorType >> png.xPerUnit >> png.yPerUnit >> png.unit &&
            output.size() - lineEnd - 1 == static_cast<size_t>(width) * height * 4) {
            png.rgb.width = width;
            png.rgb.height = height;
            png.rgb.colors.clear();
            png.alpha.clear();
            for (size_t at = lineEnd + 1; at < output.size(); at += 4) {
                const auto channel = [&](size_t i) { return static_cast<uint8_t>(output[at + i]); };
                png.rgb.colors.push_back(RGB(channel(0), channel(1), channel(2)));
                png.alpha.push_back(channel(3));
            }
            decoded = true;
        }
    }
    // Both files are deleted on failure too; the second may not exist then.
    DeleteFileA(WindowsPath(source).c_str());
    DeleteFileA(WindowsPath(target).c_str());
    return decoded;
}

std::string FileBytes(const std::wstring& path) {
    // Sharing only reading makes the open fail while another handle has the file open for writing,
    // which gives the same empty result as an empty file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char buffer[65536];
    // At the end of the file ReadFile succeeds with 0 bytes, hence the test of the count as well
    // as of the result.
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool DibPelsPerMeter(const std::string& dib, uint32_t* x, uint32_t* y) {
    // The first field is the header's own size. At least 40 bytes are needed for the two
    // resolution fields at offsets 24 and 28, which the older 12-byte header lacks. The outputs
    // are left untouched on false.
    if (dib.size() < 40 || LittleEndian(dib, 0, 4) < 40) return false;
    *x = LittleEndian(dib, 24, 4);
    *y = LittleEndian(dib, 28, 4);
    return true;
}

bool BmpPelsPerMeter(const std::string& file, uint32_t* x, uint32_t* y) {
    // A 14-byte file header ("BM", sizes, the pixels' offset) before the DIB's header.
    return file.size() >= 14 && file.compare(0, 2, "BM") == 0 && DibPelsPerMeter(file.substr(14), x, y);
}

bool JfifDensity(const std::string& file, int* unit, uint32_t* x, uint32_t* y) {
    // SOI, then the segments: marker, length (its own two bytes included), body. APP0 of JFIF:
    // "JFIF\0", version (2), unit (1), X density (2), Y density (2).
    if (file.size() < 4 || BigEndian(file, 0, 2) != 0xFFD8) return false;
    // Each round needs four bytes, for the marker and the length.
    for (size_t at = 2; at + 4 <= file.size();) {
        const uint32_t marker = BigEndian(file, at, 2), length = BigEndian(file, at + 2, 2);
        // A marker must start with 0xFF. After the start of scan (0xFFDA) compressed data follows
        // instead of segments, so the search ends there.
        if ((marker & 0xFF00) != 0xFF00 || marker == 0xFFDA) return false;
        // 14 is the length that just reaches the end of the Y density: 2 + 5 + 2 + 1 + 2 + 2. The
        // explicit 5 keeps the zero byte in the compared text.
        if (marker == 0xFFE0 && length >= 14 && at + 2 + length <= file.size() &&
            file.compare(at + 4, 5, std::string("JFIF\0", 5)) == 0) {
            *unit = static_cast<uint8_t>(file[at + 11]);
            *x = BigEndian(file, at + 12, 2);
            *y = BigEndian(file, at + 14, 2);
            return true;
        }
        // The length leaves out the marker's two bytes: a segment at 2 with length 16 is followed
        // by one at 20. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + length;
    }
    return false;
}

bool TiffResolution(const std::string& file, int* unit, double* x, double* y) {
    // "II" (little-endian) or "MM", 42, the first directory's offset; in it a count and 12-byte
    // entries: tag, type, count, and the value or, for a rational, the offset of its two numbers.
    if (file.size() < 8 || (file.compare(0, 2, "II") != 0 && file.compare(0, 2, "MM") != 0)) return false;
    const bool little = file[0] == 'I';
    // Gives 0 when at + count exceeds the file's size, so a cut-off file reads as no entries or a
    // zero denominator.
    const auto number = [&](size_t at, int count) {
        return at + count > file.size() ? 0 : little ? LittleEndian(file, at, count) : BigEndian(file, at, count);
    };
    // Numerator, then denominator: 300 and 1 give 300.0. A zero denominator gives -1, the same
    // mark as a missing entry.
    const auto rational = [&](size_t at) {
        const uint32_t denominator = number(at + 4, 4);
        return denominator ? static_cast<double>(number(at, 4)) / denominator : -1.0;
    };
    const size_t directory = number(4, 4);
    const uint32_t entries = number(directory, 2);
    *unit = 2;  // the default when the entry is missing
    *x = *y = -1;
    for (uint32_t i = 0; i < entries; ++i) {
        // The entries follow the two-byte count: with the directory at 8 they start at 10, 22, 34.
        const size_t entry = directory + 2 + 12 * i;
        const uint32_t tag = number(entry, 2);
        if (tag == 282) *x = rational(number(entry + 8, 4));
        if (tag == 283) *y = rational(number(entry + 8, 4));
        // The unit is a 16-bit value at the start of the four-byte field, so just two bytes are
        // read. In a big-endian file 00 02 00 00 would otherwise give 131072 instead of 2.
        if (tag == 296) *unit = static_cast<int>(number(entry + 8, 2));
    }
    return *x >= 0 && *y >= 0;
}
