// Snips driven as a user gives them: the hot key by SendInput, the drag by xdotool.
#include "tests/reliability/snips.h"

#include <cmath>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"

std::vector<POINT> FreehandLoop() {
    const double cx = (kSnipArea.left + kSnipArea.right) / 2.0, cy = (kSnipArea.top + kSnipArea.bottom) / 2.0;
    const double rx = (kSnipArea.right - kSnipArea.left) / 2.0, ry = (kSnipArea.bottom - kSnipArea.top) / 2.0;
    std::vector<POINT> points;
    for (int i = 0; i <= 24; ++i) {
        const double angle = 2 * 3.14159265358979 * i / 24;
        points.push_back(POINT{static_cast<LONG>(std::lround(cx + rx * std::cos(angle))),
                               static_cast<LONG>(std::lround(cy + ry * std::sin(angle)))});
    }
    return points;
}

void EmptyTheClipboard() {
    OpenedClipboard clipboard;
    if (clipboard.ok()) EmptyClipboard();
}

testing::AssertionResult DragAndPublish(HWND captureWindow, const POINT* points, int count, bool withShift) {
    if (!XDragPath(points, count, withShift)) return testing::AssertionFailure() << "xdotool did not finish";
    if (!WaitUntil([&] { return !IsWindowVisible(captureWindow); }, 10000))
        return testing::AssertionFailure() << "the capture window stayed after the release";
    Pixels dib;
    if (!WaitUntil([&] { return ReadClipboardDib(dib); }, 10000))
        return testing::AssertionFailure() << "no DIB on the clipboard";
    return testing::AssertionSuccess();
}

testing::AssertionResult SnipWithHotKey(HWND captureWindow, bool rectangle) {
    // Wine restacks this thread's windows (the pattern) on the X side only when the thread takes its
    // messages. Pressed straight after the capture window hid, the hot key would show it below them
    // there, and the drag's clicks would go to them.
    PumpMessages(300);
    EmptyTheClipboard();
    TapKey(VK_F11);
    if (!WaitUntil([&] { return CoversScreen(captureWindow); }, 10000))
        return testing::AssertionFailure() << "the hot key showed no capture window";
    if (rectangle) {
        const POINT corners[] = {{kSnipArea.left, kSnipArea.top},
                                 {(kSnipArea.left + kSnipArea.right) / 2, (kSnipArea.top + kSnipArea.bottom) / 2},
                                 {kSnipArea.right - 1, kSnipArea.bottom - 1}};
        return DragAndPublish(captureWindow, corners, 3, true);
    }
    const std::vector<POINT> loop = FreehandLoop();
    return DragAndPublish(captureWindow, loop.data(), static_cast<int>(loop.size()), false);
}
