// Keys and mouse through xdotool, a Unix program that Wine starts directly; characters that the
// X keyboard lacks through SendInput.
#include "tests/support/input.h"

#include "tests/support/paths.h"
#include "tests/support/wait.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// The X name of a virtual key, as xdotool takes it; empty for a key this table lacks.
std::string XKeyName(WORD vk) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
    static const struct {
        WORD vk;
        const char* name;
    } kNames[] = {{VK_RETURN, "Return"}, {VK_SPACE, "space"},       {VK_ESCAPE, "Escape"},   {VK_TAB, "Tab"},
                  {VK_BACK, "BackSpace"}, {VK_DELETE, "Delete"},    {VK_INSERT, "Insert"},   {VK_HOME, "Home"},
                  {VK_END, "End"},        {VK_PRIOR, "Prior"},      {VK_NEXT, "Next"},       {VK_LEFT, "Left"},
                  {VK_RIGHT, "Right"},    {VK_UP, "Up"},            {VK_DOWN, "Down"},       {VK_SHIFT, "Shift_L"},
                  {VK_CONTROL, "Control_L"}, {VK_MENU, "Alt_L"},    {VK_SNAPSHOT, "Print"},  {VK_PAUSE, "Pause"}};
    for (const auto& key : kNames)
        if (key.vk == vk) return key.name;
    return "";
}

// The xdotool commands that hold the modifiers (MOD_* flags) down, or let them go, in the reverse order.
std::string ModifierCommands(UINT modifiers, bool down) {
    std::vector<std::string> keys;
    if (modifiers & MOD_CONTROL) keys.push_back("Control_L");
    if (modifiers & MOD_ALT) keys.push_back("Alt_L");
    if (modifiers & MOD_SHIFT) keys.push_back("Shift_L");
    std::string commands;
    if (down) {
        for (const std::string& key : keys) commands += "keydown " + key + " ";
    } else {
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) commands += "keyup " + *key + " ";
    }
    return commands;
}

std::string TapCommands(WORD vk, UINT modifiers) {
    return ModifierCommands(modifiers, true) + "key " + XKeyName(vk) + " " + ModifierCommands(modifiers, false);
}

// Whether a window of the tool's is in front: of a process with a capture window of the tool.
bool IsToolWindow(HWND window) {
    DWORD owner = 0;
    if (!GetWindowThreadProcessId(window, &owner)) return false;
    HWND capture = nullptr;
    while ((capture = FindWindowExA(nullptr, capture, "Fenrik.CaptureWnd", nullptr))) {
        DWORD tool = 0;
        if (GetWindowThreadProcessId(capture, &tool) && tool == owner) return true;
    }
    return false;
}

// The tool's open menu, or else the window in front, as Wine has them.
HWND KeyTarget() {
    const HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : GetForegroundWindow();
}

// Under Wine the X keyboard's keys go to the window that has the X focus, and Wine gives it to its
// own windows only on an activation by X input: a menu or dialog opened in answer to a posted
// message, or the window that comes to the front when the frozen screen hides, never has it. A
// window manager gives the focus to the active window; so do the tests. The shell line that gives
// it; empty when the window has no X window to take it, and without a virtual desktop (no taskbar:
// the two-monitor desk), where each window of Wine is an X window of its own, the X focus follows
// the pointer, and a focus given from outside made Wine drop the frozen screen's arrow keys.
std::string FocusLine(HWND target) {
    const HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (!taskbar || !IsWindowVisible(taskbar)) return "";
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropA(target, "__wine_x11_whole_window"));
    if (!xWindow || !IsWindowVisible(target)) return "";
    // A run of its own: the X server refuses the focus to a window that it does not show yet (Wine
    // maps a shown window's X window a little later), and xdotool would then give no keys at all.
    return "xdotool windowfocus --sync " + std::to_string(xWindow) + " >/dev/null 2>&1; ";
}

// Keys given through xdotool, to the window in front.
bool XKeys(const std::string& commands);
bool RunXdotool(const std::string& before, const std::string& arguments);

// A key without modifiers pressed while no shown window of the tool is in front (the hot key) goes
// through SendInput: through X it reached Wine's key state but brought up no capture in about one
// run of six, wherever the X focus was; through SendInput it never failed. Modifiers always go
// through X, which alone keeps them held across pointer events.
void TapPlainKey(WORD vk) {
    const HWND target = KeyTarget();
    const std::string focus = target && IsToolWindow(target) ? FocusLine(target) : "";
    if (!focus.empty()) {
        RunXdotool(focus, TapCommands(vk, 0));
        return;
    }
    for (bool up : {false, true}) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &input, sizeof input);
        Sleep(20);
    }
}

// The key's state as every program reads it; the X event has reached the Wine server then.
void WaitForKeyState(WORD vk, bool down) {
    WaitUntil([&] { return ((GetAsyncKeyState(vk) & 0x8000) != 0) == down; }, 3000);
}

}  // namespace

void KeyDown(WORD vk) {
    XKeys("keydown " + XKeyName(vk));
    WaitForKeyState(vk, true);
}

void KeyUp(WORD vk) {
    XKeys("keyup " + XKeyName(vk));
    WaitForKeyState(vk, false);
}

void TapKey(WORD vk, UINT modifiers) {
    if (modifiers) {
        XKeys(TapCommands(vk, modifiers));
    } else {
        TapPlainKey(vk);
    }
}

void TapKeys(const KeyTaps& taps) {
    std::string commands;
    for (int i = 0; i < taps.count; ++i) commands += TapCommands(taps.vk, taps.modifiers);
    XKeys(commands);
}

void HoldKey(WORD vk, DWORD milliseconds, UINT modifiers) {
    XKeys(ModifierCommands(modifiers, true) + "keydown " + XKeyName(vk) + " sleep " + std::to_string(milliseconds / 1000.0) +
        " keyup " + XKeyName(vk) + " " + ModifierCommands(modifiers, false));
}

void TypeText(const std::string& text) {
    std::string commands;
    for (char c : text) {
        const SHORT scan = VkKeyScanA(c);
        if (scan == -1) continue;
        UINT modifiers = 0;
        if (scan & 0x100) modifiers |= MOD_SHIFT;
        if (scan & 0x200) modifiers |= MOD_CONTROL;
        if (scan & 0x400) modifiers |= MOD_ALT;
        if (!XKeyName(LOBYTE(scan)).empty()) commands += TapCommands(LOBYTE(scan), modifiers);
    }
    if (!commands.empty()) XKeys(commands);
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

namespace {

// Runs the xdotool commands after the shell line `before` (empty for none).
bool RunXdotool(const std::string& before, const std::string& arguments) {
    // The commands go through a script file: no quoting, no command-line limit.
    const std::string script = UnixTempBase() + ".xdo";
    if (!WriteTextFile(script, arguments + "\n")) return false;
    const bool done = RunShell(before + "xdotool " + script);
    DeleteFileA(WindowsPath(script).c_str());
    return done;
}

bool XKeys(const std::string& commands) { return RunXdotool(FocusLine(KeyTarget()), commands); }

}  // namespace

bool XDo(const std::string& arguments) { return RunXdotool("", arguments); }

bool XDragPath(const POINT* points, int count, bool withShift, int pauseMs) {
    // Shift down for every program before the press: the X keyboard's events may reach Wine through
    // another process than the press does, and so after it.
    if (withShift) {
        XDo("keydown Shift_L");
        WaitForKeyState(VK_SHIFT, true);
    }
    std::string arguments =
        "mousemove --sync " + XPoint(points[0].x, points[0].y) + " sleep 0.05 mousedown 1 sleep 0.05 ";
    const std::string pause = pauseMs > 0 ? "sleep " + std::to_string(pauseMs / 1000.0) + " " : "";
    for (int i = 1; i < count; ++i) arguments += "mousemove --sync " + XPoint(points[i].x, points[i].y) + " " + pause;
    // Shift goes up in the same run, and nothing waits for Wine to see it: the window with the X
    // focus may be the tool's, busy with the snip (waiting for a clipboard that a test lets go of
    // right after the release) until its key-up is read.
    arguments += "sleep 0.05 mouseup 1 sleep 0.05";
    if (withShift) arguments += " keyup Shift_L";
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
