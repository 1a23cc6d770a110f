// Image files: the rotating temporary JPEG and the saved snippet.
#include "capture/selection_base.h"

bool SelectionBase::SaveImageAs(const char*, const char*) { return false; }
