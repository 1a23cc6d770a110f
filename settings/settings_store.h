// The persisted settings and their registry store under HKLM\Software\Fenrik.
#pragma once

#include <windows.h>
#include <cstdint>

struct SettingsRecord {
    int32_t PenWidth;       // 0..100 after loading
    uint32_t PenColor;      // COLORREF 0x00BBGGRR
    uint32_t IfIncludeURL;  // non-zero: publish the HTML fragment
    uint32_t JpegQuality;   // 0..100 after loading; never written
    uint32_t HotKey;        // hot-key control word: vk in bits 0-7, HOTKEYF_* in bits 8-15
    int32_t SelectMode;     // 2: Shift+drag draws freehand; anything else: Shift+drag draws a rectangle
    uint32_t Magnifier;     // non-zero: the loupe shows on the frozen screen
};

extern SettingsRecord Settings;

// Opens (or creates) the settings key; null when neither works. The caller closes it.
HKEY OpenSettingsKey();
uint32_t ReadDword(const char* name, uint32_t defaultValue);
// False when the value could not be stored: the key can't be opened or refuses the write.
bool WriteDword(const char* name, uint32_t value);

void LoadSettings();

// Each sets the value in use and stores it; false when it could not be stored, the value in use
// changed all the same.
bool SetPenWidth(int32_t value);
bool SetPenColor(uint32_t value);
bool SetIfIncludeURL(uint32_t value);
bool SetHotKey(uint32_t value);
bool SetSelectMode(int32_t value);
bool SetMagnifier(uint32_t value);
