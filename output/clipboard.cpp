// Clipboard publishing.
#include "capture/selection_base.h"

void SelectionBase::CopyToClipboard(HWND) {}
