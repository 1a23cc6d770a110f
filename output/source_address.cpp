// The address of what was snipped: the first address field in the target window's top-level tree.
#include "capture/selection_base.h"

bool SelectionBase::FindSourceAddress(char*, int) { return false; }
