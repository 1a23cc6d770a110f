// The last snip's area in the registry: written at every snip, read when R asks for it.
#include "settings/last_area.h"

#include <cstdint>

#include "settings/settings_store.h"

namespace {

const char kLastArea[] = "LastArea";
constexpr DWORD kSize = 4 * sizeof(int32_t);

}  // namespace

bool StoreLastArea(const RECT& area) {
    HKEY key = OpenSettingsKey();
    if (!key) return false;
    const int32_t data[4] = {area.left, area.top, area.right, area.bottom};
    const LONG status = RegSetValueExA(key, kLastArea, 0, REG_BINARY, reinterpret_cast<const BYTE*>(data), kSize);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool LoadLastArea(RECT* area) {
    HKEY key = OpenSettingsKey();
    if (!key) return false;
    DWORD type = 0;
    int32_t data[4] = {};
    DWORD size = kSize;
    // A longer value gives ERROR_MORE_DATA, a shorter one its own size: either is not an area.
    const LONG status = RegQueryValueExA(key, kLastArea, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_BINARY || size != kSize) return false;
    *area = RECT{data[0], data[1], data[2], data[3]};
    return area->left < area->right && area->top < area->bottom;
}
