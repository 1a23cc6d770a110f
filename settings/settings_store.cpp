// Settings are read once at start-up and written through by the setters; every access opens the key anew.
#include "settings/settings_store.h"

// Keeps the settings in one global record and in the registry as REG_DWORD values. LoadSettings
// fills the record through ReadDword, which gives a default for a value it can't read; until it
// has run, the record holds zeros. Each setter changes the record first, then returns what
// WriteDword reports.
SettingsRecord Settings;

namespace {

const char kSettingsKey[] = "Software\\Fenrik";

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

HKEY OpenSettingsKey() {
    HKEY key = nullptr;
    // This creates a missing key, so even a read can leave an empty one behind.
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &key) != ERROR_SUCCESS) return nullptr;
    return key;
}

uint32_t ReadDword(const char* name, uint32_t defaultValue) {
    HKEY key = OpenSettingsKey();
    if (!key) return defaultValue;
    DWORD type = 0;
    DWORD data = 0;  // a shorter REG_DWORD fills only the low bytes
    DWORD size = sizeof data;
    LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    // A missing value, one of another type or one longer than four bytes all give the default.
    return status == ERROR_SUCCESS && type == REG_DWORD ? data : defaultValue;
}

bool WriteDword(const char* name, uint32_t value) {
    HKEY key = OpenSettingsKey();
    if (!key) return false;
    DWORD data = value;
    const LONG status = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void LoadSettings() {
    // The cast comes before the clamp: a stored 0xFFFFFFFF becomes -1 and loads as 0, while 250
    // loads as 100.
    Settings.PenWidth = Clamp(static_cast<int32_t>(ReadDword("PenWidth", 4)), 0, 100);
    Settings.PenColor = ReadDword("PenColor", 0x000000FF);
    Settings.IfIncludeURL = ReadDword("IfIncludeURL", 1);
    // Compared unsigned, so a stored 0xFFFFFFFF loads as 100, not as 0.
    uint32_t quality = ReadDword("JpegQuality", 90);
    Settings.JpegQuality = quality > 100 ? 100 : quality;
    Settings.HotKey = ReadDword("HotKey", 0x7A);
    Settings.SelectMode = static_cast<int32_t>(ReadDword("SelectMode", 1));
    Settings.Magnifier = ReadDword("Magnifier", 0);
}

bool SetPenWidth(int32_t value) {
    Settings.PenWidth = value;
    return WriteDword("PenWidth", static_cast<uint32_t>(value));
}

bool SetPenColor(uint32_t value) {
    Settings.PenColor = value;
    return WriteDword("PenColor", value);
}

bool SetIfIncludeURL(uint32_t value) {
    Settings.IfIncludeURL = value;
    return WriteDword("IfIncludeURL", value);
}

bool SetHotKey(uint32_t value) {
    Settings.HotKey = value;
    return WriteDword("HotKey", value);
}

bool SetSelectMode(int32_t value) {
    // Any other number, such as 0 or 3, is used and stored as 1; the result doesn't tell the
    // caller.
    if (value != 1 && value != 2) value = 1;
    Settings.SelectMode = value;
    return WriteDword("SelectMode", static_cast<uint32_t>(value));
}

bool SetMagnifier(uint32_t value) {
    Settings.Magnifier = value;
    return WriteDword("Magnifier", value);
}
