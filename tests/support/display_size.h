// The primary display's resolution, changed by a test for a while: inside the Wine virtual desktop
// ChangeDisplaySettingsA works up to the desktop's own size, under a running tool.
#pragma once

#include <windows.h>

// Sets the primary display to width x height; false when the system refuses.
bool SetDisplaySize(int width, int height);

// Puts back the size the display had at construction, so that later tests find it unchanged.
class DisplaySizeRestorer {
public:
    DisplaySizeRestorer();
    ~DisplaySizeRestorer();
    DisplaySizeRestorer(const DisplaySizeRestorer&) = delete;
    DisplaySizeRestorer& operator=(const DisplaySizeRestorer&) = delete;

private:
    int width_, height_;
};
