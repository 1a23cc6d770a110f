/*
 * Finds programs beside the running one, starts them, and writes and looks up files through the
 * Win32 API. TemporaryFolderOverride changes TMP and TEMP in the environment of this process,
 * which GetTempPathA consults at each call, so TemporaryFolder and FirstTemporaryJpegPath follow
 * it. StartProgram passes no environment of its own, so a new process inherits the changed one. An
 * override must therefore exist before the paths are asked for and the program is started.
 */
#include "tests/support/paths.h"

std::string BuiltProgramPath(const char* fileName) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    // Cuts after the last separator and keeps it, so "C:\t\a.exe" becomes "C:\t\" and the file
    // name can be appended directly.
    path.erase(path.find_last_of("\\/") + 1);
    return path + fileName;
}

HANDLE StartProgram(std::string commandLine, DWORD* processId) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return nullptr;
    // The thread's handle is closed here because the caller only receives, and closes, the
    // process's.
    CloseHandle(info.hThread);
    if (processId) *processId = info.dwProcessId;
    return info.hProcess;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteTestFile(const std::wstring& path, const std::string& bytes, DWORD attributes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A write that succeeds with fewer bytes than asked also counts as a failure.
    const bool complete =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return complete;
}

std::string TemporaryFolder() {
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(sizeof folder, folder);
    return folder;
}

std::string FirstTemporaryJpegPath() { return TemporaryFolder() + "Fenrik0001.jpg"; }

namespace {

// The variable's value, or nothing when it is not set.
std::optional<std::string> Environment(const char* name) {
    char value[1024] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return std::nullopt;
    return std::string(value);
}

void Restore(const char* name, const std::optional<std::string>& value) {
    // A null value deletes the variable instead of setting it to an empty text.
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

}  // namespace

// Both old values are saved in the initialisers, before the body overwrites them.
TemporaryFolderOverride::TemporaryFolderOverride(const std::string& folder)
    : savedTmp_(Environment("TMP")), savedTemp_(Environment("TEMP")) {
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
}

TemporaryFolderOverride::~TemporaryFolderOverride() {
    Restore("TMP", savedTmp_);
    Restore("TEMP", savedTemp_);
}
