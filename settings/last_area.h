// The area of the last snip, kept across runs for R on the frozen screen: the value LastArea of
// the settings key, 16 bytes of REG_BINARY (left, top, right, bottom, signed 32-bit, in screen
// coordinates of all monitors).
#pragma once

#include <windows.h>

// False when the area could not be stored.
bool StoreLastArea(const RECT& area);
// The stored area; false when there is none, when the value has another type or size, or when its
// area is empty or inverted.
bool LoadLastArea(RECT* area);
