#include "tests/support/paths.h"

#include <windows.h>

std::string BuiltProgramPath(const char* fileName) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    path.erase(path.find_last_of("\\/") + 1);
    return path + fileName;
}
