// Where the test programs find the tool and each other (all of them are built into one folder),
// how they start them, and the files and temporary folder they share with the tool.
#pragma once

#include <windows.h>
#include <optional>
#include <string>

// The full path of a program built beside the running test program.
std::string BuiltProgramPath(const char* fileName);

// Starts the command line as a new process, its first word the program; gives the process's
// handle, which the caller closes, or null when it could not be started.
HANDLE StartProgram(std::string commandLine, DWORD* processId = nullptr);

bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);
// Creates or replaces the file with exactly `bytes`, with the given attributes; false when it could not be made.
bool WriteTestFile(const std::wstring& path, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

// The temporary folder of this process, ending in a backslash; a tool started now shares it.
std::string TemporaryFolder();
// The first temporary JPEG of a freshly started tool: "Fenrik0001.jpg" in TemporaryFolder().
std::string FirstTemporaryJpegPath();

// TMP and TEMP set to `folder` for this process and the programs it starts, while the object lives.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::string& folder);
    ~TemporaryFolderOverride();
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    std::optional<std::string> savedTmp_, savedTemp_;
};
