// Input as a user gives it, at the X level with xdotool, as the keyboard and the mouse give it: a
// position-changing SendInput from a Wine process makes Wine warp the X pointer and send stray moves
// back, and a key that another process holds through SendInput is up again for Wine at the next
// pointer event. Only characters that the X keyboard lacks go through SendInput. Points are screen
// coordinates, as the tool sees them, on every monitor.
#pragma once

#include <windows.h>
#include <ostream>
#include <string>
#include <vector>

// Presses and releases a key, with Shift, Ctrl and Alt held as given (MOD_* flags).
void TapKey(WORD vk, UINT modifiers = 0);
// A key pressed or released; each returns once every program reads the key in its new state.
void KeyDown(WORD vk);
void KeyUp(WORD vk);
// A key tapped `count` times with Shift, Ctrl and Alt held as given (MOD_* flags).
struct KeyTaps {
    WORD vk;
    int count;
    UINT modifiers = 0;
};
void TapKeys(const KeyTaps& taps);
// A key held down for that long, with the modifiers, in one xdotool run: the X server repeats it as
// a keyboard does (after 660 ms, 25 times a second on Xvfb). A press of a key already down is no
// repeat at the X level, so a test cannot count the repeats; it holds a key for as long as a user would.
void HoldKey(WORD vk, DWORD milliseconds, UINT modifiers = 0);
// A case of the arrow keys' tests: the pointer put at `start`, the taps, where it must be then.
struct PointerCase {
    const char* name;
    POINT start;
    std::vector<KeyTaps> taps;
    POINT end;
};
inline void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }
// Types plain text (letters, digits and the signs of the keyboard) key by key.
void TypeText(const std::string& text);
// Types one character that the keyboard layout may lack (an umlaut on a US layout) as a Unicode key.
void TapUnicodeChar(wchar_t c);
// Types any text as Unicode keys, one character after the other.
void TypeUnicodeText(const std::wstring& text);

// Runs a Unix shell command (a screenshot with ImageMagick's import, say) and waits until it has finished.
bool RunShell(const std::string& command);
// A new name under /tmp for the files that this process shares with a Unix program, without an extension.
std::string UnixTempBase();
// A Unix path as Wine's Windows programs reach it (on drive Z:).
std::string WindowsPath(std::string unixPath);
// Runs one xdotool command line (e.g. "mousemove 100 100 mousedown 1") and waits until it has finished.
bool XDo(const std::string& arguments);
// A drag with the left button from (x1, y1) to (x2, y2) in `steps` moves, optionally holding Shift.
bool XDrag(int x1, int y1, int x2, int y2, int steps, bool withShift);
// Moves along the given points with the left button held (press at the first, release at the last).
// With `pauseMs`, waits that long after each move: the system merges moves that arrive faster than
// the tool takes them, and a drag whose every point counts (a freehand outline) must not lose one.
bool XDragPath(const POINT* points, int count, bool withShift, int pauseMs = 0);
bool XClick(int x, int y, int button = 1);

// The parts of a drag, for a test that looks at the screen while the button is held: press the
// left button at (x, y), move with whatever is held, release. Keys held by XDo("keydown ...")
// stay held across them.
bool XPress(int x, int y);
bool XMoveTo(int x, int y);
bool XRelease();

// Waits until the pointer is at `point`, as any program reads its position.
bool WaitForPointerAt(POINT point, DWORD milliseconds = 3000);

// The hot spot of the cursor that the X server shows now, as another program sees it (XFixes).
bool XCursorHotSpot(POINT* hotSpot);
// The hot spots of the tool's two cursors: the cross-hair of a rectangle, the pencil of an outline.
constexpr POINT kRectHotSpot = {15, 15};
constexpr POINT kFreehandHotSpot = {11, 20};
// Waits until the X server shows a cursor with that hot spot.
bool WaitForCursorHotSpot(POINT hotSpot, DWORD milliseconds = 3000);
