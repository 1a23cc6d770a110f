/*
 * Changes the primary display's mode and reads the system metrics back, so success means the new
 * size is really in force; the restorer samples the size once and sets it again only when it
 * differs.
 */
#include "tests/support/display_size.h"

bool SetDisplaySize(int width, int height) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL && GetSystemMetrics(SM_CXSCREEN) == width &&
           GetSystemMetrics(SM_CYSCREEN) == height;
}

DisplaySizeRestorer::DisplaySizeRestorer()
    : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN)) {}

DisplaySizeRestorer::~DisplaySizeRestorer() {
    if (GetSystemMetrics(SM_CXSCREEN) != width_ || GetSystemMetrics(SM_CYSCREEN) != height_)
        SetDisplaySize(width_, height_);
}
