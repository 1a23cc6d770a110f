// Direct registry access for tests, independent of the tool's own store.
#include "tests/support/registry.h"

namespace {
// The functions for the tool's settings below use this path under HKEY_LOCAL_MACHINE, while the
// desktop key belongs to the current user.
const char kKey[] = "Software\\Fenrik";
const char kDesktopKey[] = "Control Panel\\Desktop";
}  // namespace

// The result is dropped, so a key that is already missing is no failure. RegDeleteKeyA refuses a
// key that still has subkeys.
void DeleteSettingsKey() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey); }

bool SettingsKeyExists() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// -1 stands for a key that cannot be opened, which keeps it apart from 0, a key that exists but
// holds no values.
int CountSettingsValues() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return static_cast<int>(count);
}

// Creates the key when it is missing, so a test may write straight after DeleteSettingsKey. `size`
// counts bytes.
void WriteRawValue(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void WriteDwordValue(const char* name, uint32_t value) { WriteRawValue(name, REG_DWORD, &value, 4); }

std::optional<uint32_t> ReadDwordValue(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    // `size` goes in as the room in `data`, 4 bytes: a longer value fails with ERROR_MORE_DATA and
    // reads as empty.
    DWORD type = 0, data = 0, size = sizeof data;
    LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return data;
}

ScreenDpiSetting::ScreenDpiSetting(DWORD dpi) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0, value = 0, size = sizeof value;
    // Without a value there `previous_` stays empty, which tells the destructor to delete
    // LogPixels instead of writing it back.
    if (RegQueryValueExA(key, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
        previous_ = value;
    RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

// Puts back what its own constructor found, so nested objects have to end in reverse order.
ScreenDpiSetting::~ScreenDpiSetting() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    if (previous_)
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*previous_), sizeof *previous_);
    else
        RegDeleteValueA(key, "LogPixels");
    RegCloseKey(key);
}
