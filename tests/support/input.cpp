// Keyboard through SendInput; the mouse through xdotool, a Unix program that Wine starts directly.
#include "tests/support/input.h"

#include "tests/support/paths.h"
#include "tests/support/wait.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

void SendKey(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    Sleep(20);
}

}  // namespace

void KeyDown(WORD vk) { SendKey(vk, false); }
void KeyUp(WORD vk) { SendKey(vk, true); }

void TapKey(WORD vk, UINT modifiers) {
    if (modifiers & MOD_CONTROL) KeyDown(VK_CONTROL);
    if (modifiers & MOD_ALT) KeyDown(VK_MENU);
    if (modifiers & MOD_SHIFT) KeyDown(VK_SHIFT);
    KeyDown(vk);
    KeyUp(vk);
    if (modifiers & MOD_SHIFT) KeyUp(VK_SHIFT);
    if (modifiers & MOD_ALT) KeyUp(VK_MENU);
    if (modifiers & MOD_CONTROL) KeyUp(VK_CONTROL);
}

void TapKeys(const KeyTaps& taps) {
    if (!taps.held) {
        for (int i = 0; i < taps.count; ++i) TapKey(taps.vk, taps.modifiers);
        return;
    }
    std::string modifiers;
    if (taps.modifiers & MOD_CONTROL) modifiers += " Control_L";
    if (taps.modifiers & MOD_ALT) modifiers += " Alt_L";
    if (taps.modifiers & MOD_SHIFT) modifiers += " Shift_L";
    if (!modifiers.empty()) XDo("keydown" + modifiers + " sleep 0.05");
    for (int i = 0; i < taps.count; ++i) KeyDown(taps.vk);
    KeyUp(taps.vk);
    if (!modifiers.empty()) XDo("keyup" + modifiers + " sleep 0.05");
}

void TypeText(const std::string& text) {
    for (char c : text) {
        const SHORT scan = VkKeyScanA(c);
        if (scan == -1) continue;
        UINT modifiers = 0;
        if (scan & 0x100) modifiers |= MOD_SHIFT;
        if (scan & 0x200) modifiers |= MOD_CONTROL;
        if (scan & 0x400) modifiers |= MOD_ALT;
        TapKey(LOBYTE(scan), modifiers);
    }
}

void TapUnicodeChar(wchar_t c) {
    for (bool up : {false, true}) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<WORD>(c);
        input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
        SendInput(1, &input, sizeof input);
        Sleep(20);
    }
}

void TypeUnicodeText(const std::wstring& text) {
    for (wchar_t c : text) TapUnicodeChar(c);
}

// Process ids repeat across Wine environments that run side by side; their X displays differ.
std::string UnixTempBase() {
    static int serial = 0;
    char display[32] = {};
    GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    std::string name = display;
    for (char& c : name)
        if (c == ':' || c == '.') c = '_';
    return "/tmp/fenrik-test" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
}

std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

namespace {

bool WriteTextFile(const std::string& unixPath, const std::string& text) {
    FILE* file = std::fopen(WindowsPath(unixPath).c_str(), "wb");  // Unix line ends
    if (!file) return false;
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return true;
}

// A screen point as xdotool's "X Y": the X root's origin is the top-left corner of all monitors,
// which lies left of or above the primary monitor's (0, 0) when another monitor does.
std::string XPoint(int x, int y) {
    return std::to_string(x - GetSystemMetrics(SM_XVIRTUALSCREEN)) + " " +
           std::to_string(y - GetSystemMetrics(SM_YVIRTUALSCREEN));
}

}  // namespace

bool RunShell(const std::string& command) {
    // Wine starts Unix programs without a way to wait for them, so the script leaves a mark when
    // it has finished.
    const std::string base = UnixTempBase();
    const std::string script = base + ".sh", mark = base + ".done";
    if (!WriteTextFile(script, command + "\ntouch " + mark + "\n")) return false;
    // A mark left behind by an earlier process of the same id would end the wait at once.
    DeleteFileA(WindowsPath(mark).c_str());
    std::string line = "/bin/sh " + script;
    // Not StartProgram: for a Unix program Wine's CreateProcess succeeds without a process handle.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    bool done = false;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // Windows of this thread (an address field a snip asks for its text) keep answering meanwhile.
        done = WaitUntil([&] { return FileExists(WindowsPath(mark)); }, 60000);
    }
    DeleteFileA(WindowsPath(mark).c_str());
    DeleteFileA(WindowsPath(script).c_str());
    return done;
}

bool XDo(const std::string& arguments) {
    // The commands go through a script file: no quoting, no command-line limit.
    const std::string script = UnixTempBase() + ".xdo";
    if (!WriteTextFile(script, arguments + "\n")) return false;
    const bool done = RunShell("xdotool " + script);
    DeleteFileA(WindowsPath(script).c_str());
    return done;
}

bool XDragPath(const POINT* points, int count, bool withShift, int pauseMs) {
    // Shift is held by the same xdotool run: a pointer move resets modifiers pressed elsewhere.
    std::string arguments;
    if (withShift) arguments += "keydown Shift_L sleep 0.05 ";
    arguments += "mousemove --sync " + XPoint(points[0].x, points[0].y) + " sleep 0.05 mousedown 1 sleep 0.05 ";
    const std::string pause = pauseMs > 0 ? "sleep " + std::to_string(pauseMs / 1000.0) + " " : "";
    for (int i = 1; i < count; ++i) arguments += "mousemove --sync " + XPoint(points[i].x, points[i].y) + " " + pause;
    arguments += "sleep 0.05 mouseup 1 sleep 0.05 ";
    if (withShift) arguments += "keyup Shift_L ";
    return XDo(arguments);
}

bool XDrag(int x1, int y1, int x2, int y2, int steps, bool withShift) {
    std::vector<POINT> points;
    for (int i = 0; i <= steps; ++i) points.push_back(POINT{x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps});
    return XDragPath(points.data(), static_cast<int>(points.size()), withShift);
}

// Without --sync, for the reason XPress gives: the last click may have left the pointer there.
bool XClick(int x, int y, int button) {
    return XDo("mousemove " + XPoint(x, y) + " sleep 0.05 click " + std::to_string(button));
}

// No --sync here: xdotool then waits for a motion that never comes when the pointer is already
// there. The server handles one client's requests in order, so the press still follows the move.
bool XPress(int x, int y) { return XDo("mousemove " + XPoint(x, y) + " sleep 0.05 mousedown 1 sleep 0.05"); }

bool XMoveTo(int x, int y) { return XDo("mousemove " + XPoint(x, y) + " sleep 0.05"); }

bool XRelease() { return XDo("mouseup 1 sleep 0.05"); }

bool WaitForPointerAt(POINT point, DWORD milliseconds) {
    return WaitUntil(
        [&] {
            POINT now;
            return GetCursorPos(&now) && now.x == point.x && now.y == point.y;
        },
        milliseconds);
}

bool WaitForCursorHotSpot(POINT hotSpot, DWORD milliseconds) {
    return WaitUntil(
        [&] {
            POINT now;
            return XCursorHotSpot(&now) && now.x == hotSpot.x && now.y == hotSpot.y;
        },
        milliseconds);
}

bool XCursorHotSpot(POINT* hotSpot) {
    // A few lines of Python through ctypes: XFixesGetCursorImage reports the cursor the server
    // shows, whichever program set it.
    static const char kScript[] =
        "import ctypes\n"
        "x = ctypes.CDLL('libX11.so.6'); f = ctypes.CDLL('libXfixes.so.3')\n"
        "class Image(ctypes.Structure):\n"
        "    _fields_ = [('x', ctypes.c_short), ('y', ctypes.c_short), ('width', ctypes.c_ushort),\n"
        "                ('height', ctypes.c_ushort), ('xhot', ctypes.c_ushort), ('yhot', ctypes.c_ushort)]\n"
        "x.XOpenDisplay.restype = ctypes.c_void_p; x.XOpenDisplay.argtypes = [ctypes.c_char_p]\n"
        "f.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),\n"
        "                                 ctypes.POINTER(ctypes.c_int)]\n"
        "f.XFixesGetCursorImage.restype = ctypes.POINTER(Image)\n"
        "f.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]\n"
        "d = x.XOpenDisplay(None)\n"
        "major, minor = ctypes.c_int(6), ctypes.c_int(0)\n"
        "f.XFixesQueryVersion(d, ctypes.byref(major), ctypes.byref(minor))\n"
        "i = f.XFixesGetCursorImage(d).contents\n"
        "print(i.xhot, i.yhot)\n";
    const std::string base = UnixTempBase();
    const std::string script = base + ".py", output = base + ".out";
    bool read = false;
    if (WriteTextFile(script, kScript) && RunShell("/usr/bin/python3 " + script + " > " + output)) {
        std::ifstream in(WindowsPath(output));
        long x = -1, y = -1;
        read = (in >> x >> y) && x >= 0 && y >= 0;
        if (read) *hotSpot = POINT{x, y};
    }
    DeleteFileA(WindowsPath(output).c_str());
    DeleteFileA(WindowsPath(script).c_str());
    return read;
}
