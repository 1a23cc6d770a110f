// The X clipboard read by a Unix program, its answer passed back in a file.
#include "tests/support/x_clipboard.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "tests/support/input.h"

bool ReadXClipboard(const std::string& target, std::string* bytes) {
    const std::string base = UnixTempBase();
    const std::string output = base + ".x", failed = base + ".failed";
    // The script's exit status is the only sign of a refusal: it leaves a mark when it fails.
    const bool ran = RunShell("/usr/bin/python3 " FENRIK_TOOLS_DIR "/x_selection.py " + target + " " + output +
                              " || touch " + failed);
    bool read = false;
    if (ran && GetFileAttributesA(WindowsPath(failed).c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::ifstream in(WindowsPath(output), std::ios::binary);
        read = in.is_open();
        if (read) *bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    DeleteFileA(WindowsPath(output).c_str());
    DeleteFileA(WindowsPath(failed).c_str());
    return read;
}
