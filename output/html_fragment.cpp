// The "HTML Format" clipboard text.
#include "capture/selection_base.h"

void SelectionBase::PutHtmlFragment(const char*) {}
