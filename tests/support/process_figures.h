// What another program can learn about a running process: its committed private memory, its
// handles, its GDI objects and windows, its peak working set and the processor time it used.
#pragma once

#include <windows.h>
#include <cstdint>

struct ProcessFigures {
    uint64_t privateBytes = 0;    // committed private pages (MEM_COMMIT and MEM_PRIVATE)
    int handles = -1;             // its entries in the system handle table; -1 when unknown
    int gdiObjects = -1;          // GDI objects other than stock ones; -1 when unknown
    int userObjects = -1;         // as GetGuiResources reports them; -1 when it reports nothing
    int topLevelWindows = 0;      // its top-level windows, visible or not
    uint64_t peakWorkingSet = 0;  // bytes; 0 when not reported
    double cpuSeconds = 0;        // kernel and user time so far
};

// Needs a handle with query and read access (the one CreateProcess returns has both).
ProcessFigures MeasureProcess(HANDLE process);

// Top-level windows of the process with the class name ("#32770" for dialogs, "#32768" for menus;
// null for any), all or only the visible ones.
int CountWindows(HANDLE process, const char* className, bool visibleOnly);
