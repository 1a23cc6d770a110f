// Complete snips through the real tool, and what a test sees of the tool's windows, for the
// reliability tests.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

// The rectangle and the loop that the reliability tests snip, over the pattern window they show.
constexpr RECT kSnipArea = {100, 100, 400, 300};

// A loop around kSnipArea for a freehand drag: it touches the area's four sides.
std::vector<POINT> FreehandLoop();

// Starts a capture with the hot key, drags and releases: a rectangle with Shift held, or a
// freehand loop without. Succeeds once the capture window is hidden again and a DIB is on the
// clipboard (emptied first, so that DIB is the snip's); otherwise says which step failed.
testing::AssertionResult SnipWithHotKey(HWND captureWindow, bool rectangle);

// The same after a capture started some other way: only the drag, the release and the checks.
testing::AssertionResult DragAndPublish(HWND captureWindow, const POINT* points, int count, bool withShift);

// Empties the clipboard, so that a DIB found later is the next snip's.
void EmptyTheClipboard();
