// Where the test programs find the tool and each other: all of them are built into one folder.
#pragma once

#include <string>

// The full path of a program built beside the running test program.
std::string BuiltProgramPath(const char* fileName);
