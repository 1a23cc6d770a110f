// The tool's registry key in the test prefix: removed before each test that uses it, and
// values of any type written directly. And the prefix's screen resolution.
#pragma once

#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

void DeleteSettingsKey();
bool SettingsKeyExists();
int CountSettingsValues();
void WriteRawValue(const char* name, DWORD type, const void* data, DWORD size);
void WriteDwordValue(const char* name, uint32_t value);
// The stored REG_DWORD value; empty when the value is missing or has another type.
std::optional<uint32_t> ReadDwordValue(const char* name);

// The screen resolution in dots per inch (LogPixels of the test prefix's user) that the processes
// started while the object lives see; the setting before is restored when it goes.
class ScreenDpiSetting {
public:
    explicit ScreenDpiSetting(DWORD dpi);
    ~ScreenDpiSetting();
    ScreenDpiSetting(const ScreenDpiSetting&) = delete;
    ScreenDpiSetting& operator=(const ScreenDpiSetting&) = delete;

private:
    std::optional<DWORD> previous_;
};
