// Where the test programs find the tool and each other (all of them are built into one folder),
// and how they start them.
#pragma once

#include <windows.h>
#include <string>

// The full path of a program built beside the running test program.
std::string BuiltProgramPath(const char* fileName);

// Starts the command line as a new process, its first word the program; gives the process's
// handle, which the caller closes, or null when it could not be started.
HANDLE StartProgram(std::string commandLine, DWORD* processId = nullptr);
