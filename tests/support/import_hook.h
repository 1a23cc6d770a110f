// Puts a function of the test's own in place of one that the test program imports from a system
// DLL, for the life of the object: the test sees exactly what the code hands to the system.
#pragma once

#include <windows.h>

class ImportHook {
public:
    ImportHook(const char* dllName, const char* functionName, void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool installed() const { return slot_ != nullptr; }
    // The system's function, for a replacement that passes the call on.
    template <class Function>
    Function original() const {
        return reinterpret_cast<Function>(original_);
    }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
