// The clipboard as a native X program (a browser on the same desktop) reads it through Wine's bridge:
// tools/x_selection.py, run as a Unix program.
#pragma once

#include <string>

// The bytes of the X clipboard's `target` ("image/png", say; for "TARGETS" the names on offer, one a
// line); false when the clipboard has no owner, refuses the target or does not answer.
bool ReadXClipboard(const std::string& target, std::string* bytes);
