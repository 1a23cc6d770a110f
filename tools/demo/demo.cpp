// The headless demo: a scene with a picture and an address field, the real fenrik.exe, a rectangle
// and a freehand snip driven by synthetic input, and everything they produced written to a folder.
// Exits 0 only when every result exists and matches what was done.
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/wait.h"

namespace {

// Drives fenrik.exe from outside, as a user would, and judges it by what it leaves behind. A
// window with a drawn landscape and an address field is the thing to snip; key presses and pointer
// moves make the snips, and the clipboard, the temporary JPEGs and screenshots are then read back
// and saved. Every result passes through Check, whose two counters decide the exit code. The order
// of the snips matters: the rectangle must come first and the freehand one second, because their
// JPEGs are expected under the numbers 1 and 2.
const char kAddress[] = "https://example.org/fenrik/demo";
// 640 x 440 pixels. The drag coordinates below are screen positions chosen to fit this place, so
// moving the scene means moving them too.
const RECT kScene = {80, 60, 720, 500};

std::string outputDir;  // Windows path, ends in a backslash
int passes = 0;
int failures = 0;

// Only counts and prints; a failed check does not stop the run. Callers that cannot go on have to
// look at the result or at the counters themselves.
void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    ++(ok ? passes : failures);
}

LRESULT CALLBACK SceneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    // BeginPaint also marks the window as drawn; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    Gdiplus::Graphics graphics(dc);
    RECT client;
    GetClientRect(window, &client);
    // The top 40 pixels are left to the address field, which ends at 32. The gradient starts and
    // ends where the filled area does, so its colours do not repeat.
    Gdiplus::LinearGradientBrush sky(Gdiplus::Point(0, 40), Gdiplus::Point(0, client.bottom),
                                     Gdiplus::Color(255, 40, 90, 170), Gdiplus::Color(255, 250, 200, 120));
    graphics.FillRectangle(&sky, 0, 40, client.right, client.bottom - 40);
    Gdiplus::SolidBrush sun(Gdiplus::Color(255, 255, 230, 60));
    graphics.FillEllipse(&sun, 420, 90, 120, 120);
    Gdiplus::SolidBrush hill(Gdiplus::Color(255, 40, 130, 60));
    graphics.FillEllipse(&hill, -100, 300, 500, 260);
    Gdiplus::SolidBrush hill2(Gdiplus::Color(255, 30, 100, 50));
    graphics.FillEllipse(&hill2, 250, 320, 520, 240);
    EndPaint(window, &paint);
    return 0;
}

HWND CreateScene() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = SceneProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour given as a class brush must be its index plus one. It fills the strip behind
    // the address field, which SceneProc does not paint.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "FenrikDemo.Scene";
    RegisterClassA(&windowClass);
    HWND scene = CreateWindowExA(0, windowClass.lpszClassName, "Fenrik demo", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                 kScene.left, kScene.top, kScene.right - kScene.left, kScene.bottom - kScene.top,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
    CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", kAddress, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 8, 8,
                    kScene.right - kScene.left - 20, 24, scene, nullptr, windowClass.hInstance, nullptr);
    UpdateWindow(scene);
    // The condition is never true, so this is simply a wait of full length, giving the scene time
    // to appear before the tool starts. The same form is used for the other fixed pauses.
    WaitUntil([] { return false; }, 500);
    return scene;
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    return ok;
}

// The zero sizes and empty text stand for "nothing found", so a clipboard that cannot be opened
// shows up as failed checks.
struct Snip {
    int width = 0, height = 0;
    std::string html;
};

// Writes the clipboard's CF_DIB as a BMP file and its "HTML Format" as text; returns what it saw.
Snip SaveClipboard(const std::string& name) {
    Snip snip;
    if (!OpenClipboard(nullptr)) return snip;
    // The handle still belongs to the clipboard: it is locked and copied before CloseClipboard,
    // and never freed here.
    if (HGLOBAL dib = GetClipboardData(CF_DIB)) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
        const size_t size = GlobalSize(dib);
        snip.width = header->biWidth;
        // Positive for a picture stored bottom row first. A top-down one would give a negative
        // height and fail the size checks.
        snip.height = header->biHeight;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfSize = static_cast<DWORD>(sizeof file + size);
        // A BMP file is the clipboard's block with a 14-byte file header in front. With a 40-byte
        // information header the pixels start at 54, provided no colour table lies between.
        file.bfOffBits = sizeof file + header->biSize;
        std::vector<char> bytes(reinterpret_cast<const char*>(&file), reinterpret_cast<const char*>(&file + 1));
        bytes.insert(bytes.end(), reinterpret_cast<const char*>(header), reinterpret_cast<const char*>(header) + size);
        WriteFileBytes(outputDir + name + ".bmp", bytes.data(), bytes.size());
        GlobalUnlock(dib);
    }
    // Registering a name that is already known returns the same number in every process, so this
    // finds the format the tool registered.
    if (HGLOBAL html = GetClipboardData(RegisterClipboardFormatA("HTML Format"))) {
        // Copies up to the first zero byte, and does so before the unlock, after which the pointer
        // must not be used.
        snip.html = static_cast<const char*>(GlobalLock(html));
        GlobalUnlock(html);
        WriteFileBytes(outputDir + name + ".html.txt", snip.html.data(), snip.html.size());
    }
    CloseClipboard();
    return snip;
}

// Number 1 gives Fenrik0001.jpg. The folder is this process's own temporary folder, so the check
// only works while fenrik.exe uses the same one.
std::string TempJpeg(int number) {
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    char name[32];
    std::snprintf(name, sizeof name, "Fenrik%04d.jpg", number);
    return std::string(path) + name;
}

// Checks the temporary JPEG of a snip and copies it into the output folder.
void CheckJpeg(int number, const Snip& snip) {
    const std::string path = TempJpeg(number);
    // Each byte is widened by itself, which is right only for a path in plain ASCII.
    std::wstring wide(path.begin(), path.end());
    Gdiplus::Bitmap jpeg(wide.c_str());
    // The status comes first: for a missing or unreadable file the sizes are not looked at and the
    // check fails.
    const bool sized = jpeg.GetLastStatus() == Gdiplus::Ok && static_cast<int>(jpeg.GetWidth()) == snip.width &&
                       static_cast<int>(jpeg.GetHeight()) == snip.height;
    Check(sized, "temporary JPEG " + path + " has the snippet's size");
    const std::string copy = outputDir + path.substr(path.find_last_of('\\') + 1);
    // FALSE lets the copy replace one from an earlier run.
    CopyFileA(path.c_str(), copy.c_str(), FALSE);
}

// A screenshot of the whole screen, or of the part `crop` when given.
bool Screenshot(const std::string& name, const RECT* crop = nullptr) {
    std::string unixPath = outputDir.substr(2) + name;
    for (char& c : unixPath)
        if (c == '\\') c = '/';
    std::string geometry;
    // The rectangle 330, 90, 800, 500 becomes "-crop 470x410+330+90". The +repage after it drops
    // the offset, so that the saved picture has only the cropped size.
    if (crop)
        geometry = " -crop " + std::to_string(crop->right - crop->left) + "x" +
                   std::to_string(crop->bottom - crop->top) + "+" + std::to_string(crop->left) + "+" +
                   std::to_string(crop->top) + " +repage";
    // The command must succeed and the file must also be visible under its Windows path, which
    // proves that both paths mean the same place.
    return RunShell("import -window root" + geometry + " '" + unixPath + "'") &&
           GetFileAttributesA((outputDir + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A pointer move, paced so that the tool sees each one: moves that come faster are merged.
std::string Move(int x, int y) {
    // The space at the end lets the pieces be strung together into one command line.
    return "mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.03 ";
}

void RectangleSnip(HWND captureWindow) {
    TapKey(VK_F11);
    Check(WaitUntil([&] { return IsWindowVisible(captureWindow); }), "F11 shows the capture window");
    // Shift+drag from (380, 130) to (659, 329): a rectangle of 280 x 200 pixels around the sun.
    std::string drag = "keydown Shift_L sleep 0.1 " + Move(380, 130) + "sleep 0.1 mousedown 1 sleep 0.1 ";
    // Multiplying before dividing makes the last step land exactly on (659, 329); the first one
    // goes to (393, 139).
    for (int i = 1; i <= 20; ++i) drag += Move(380 + 279 * i / 20, 130 + 199 * i / 20);
    // Shift is let go while the button is still held, so the screenshot shows a drag in progress
    // that must remain a rectangle.
    XDo(drag + "keyup Shift_L sleep 0.3");
    Check(Screenshot("capture-rectangle-drag.png"), "screenshot during the rectangle drag");
    XDo("mouseup 1 sleep 0.2");
    Check(WaitUntil([&] { return !IsWindowVisible(captureWindow); }), "the release hides the capture window");
    // The window hides before the results are certain to be there, so the clipboard is read only
    // after a pause.
    WaitUntil([] { return false; }, 300);
    const Snip snip = SaveClipboard("rectangle");
    // The frame adds its 4 pixels on both sides: 280 + 8 and 200 + 8.
    Check(snip.width == 288 && snip.height == 208, "rectangle CF_DIB is 288 x 208 (280 x 200 and a 4-pixel frame)");
    Check(snip.html.find(std::string("href=\"") + kAddress + "\"") != std::string::npos,
          "rectangle HTML links the scene's address");
    Check(snip.html.find("Fenrik0001.jpg") != std::string::npos, "rectangle HTML shows Fenrik0001.jpg");
    CheckJpeg(1, snip);
}

void FreehandSnip(HWND captureWindow) {
    TapKey(VK_F11);
    Check(WaitUntil([&] { return IsWindowVisible(captureWindow); }), "F11 shows the capture window again");
    // A plain drag around an ellipse.
    const int cx = 400, cy = 300, rx = 150, ry = 100;
    std::string drag = Move(cx + rx, cy) + "sleep 0.1 mousedown 1 sleep 0.1 ";
    std::string rest;
    // 72 steps of 5 degrees, starting and ending at the rightmost point. The first 54 make three
    // quarters of the ellipse, up to its top; they are sent before the screenshot, and the last
    // quarter after it.
    for (int i = 1; i <= 72; ++i) {
        const double angle = i * 3.14159265358979 * 2 / 72;
        // The cast cuts towards zero, so half a pixel is added away from zero first to round to
        // the nearest one. At 30 degrees, 129.9 + 0.5 becomes 130, and the point is (530, 350).
        const std::string step = Move(cx + static_cast<int>(rx * std::cos(angle) + (std::cos(angle) > 0 ? 0.5 : -0.5)),
                                      cy + static_cast<int>(ry * std::sin(angle) + (std::sin(angle) > 0 ? 0.5 : -0.5)));
        (i <= 54 ? drag : rest) += step;
    }
    XDo(drag + "sleep 0.3");
    Check(Screenshot("capture-freehand-drag.png"), "screenshot during the freehand drag");
    XDo(rest + "sleep 0.1 mouseup 1 sleep 0.2");
    Check(WaitUntil([&] { return !IsWindowVisible(captureWindow); }), "the release hides the capture window");
    WaitUntil([] { return false; }, 300);
    const Snip snip = SaveClipboard("freehand");
    // The first segment reaches one pixel right of the press point.
    Check(snip.width == 2 * rx + 1 + 4 && snip.height == 2 * ry + 4,
          "freehand CF_DIB is the outline's bounds (301 x 200) and a 2-pixel margin");
    Check(snip.html.find("Fenrik0002.jpg") != std::string::npos, "freehand HTML shows Fenrik0002.jpg");
    CheckJpeg(2, snip);
}

// A rectangle drag with the loupe shown (L switches it on, and off again for later captures).
void LoupeShot(HWND captureWindow) {
    TapKey(VK_F11);
    Check(WaitUntil([&] { return IsWindowVisible(captureWindow); }), "F11 shows the capture window for the loupe");
    std::string drag = "keydown Shift_L sleep 0.1 " + Move(380, 130) + "sleep 0.1 mousedown 1 sleep 0.1 ";
    // To the edge of the sun, where the squares show it against the sky.
    for (int i = 1; i <= 10; ++i) drag += Move(380 + 223 * i / 10, 130 + 125 * i / 10);
    XDo(drag + "keyup Shift_L sleep 0.1");
    // Sent only after Shift is up and while the button is still down, so the tool gets a plain L
    // in the middle of the drag.
    TapKey('L');
    WaitUntil([] { return false; }, 300);
    const RECT around = {330, 90, 800, 500};
    Check(Screenshot("capture-loupe-drag.png", &around), "screenshot of the loupe during a drag");
    TapKey('L');
    // The release completes a third snip, whose clipboard contents and JPEG are not checked.
    XDo("mouseup 1 sleep 0.2");
    Check(WaitUntil([&] { return !IsWindowVisible(captureWindow); }), "the release hides the capture window");
}

void WriteSettings() {
    const struct {
        const char* name;
        DWORD defaultValue;
    } values[] = {{"PenWidth", 4},     {"PenColor", 0xFF}, {"IfIncludeURL", 1},
                  {"JpegQuality", 90}, {"HotKey", 0x7A},   {"SelectMode", 1}};
    std::string text = "HKEY_LOCAL_MACHINE\\Software\\Fenrik\r\n";
    HKEY key = nullptr;
    // If the key cannot be opened, the handle stays null and each value is reported with the
    // default from the table above.
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fenrik", 0, KEY_READ, &key);
    for (const auto& value : values) {
        // The size must be set anew for each value, because the query overwrites it with the
        // number of bytes it found.
        DWORD type = 0, data = 0, size = sizeof data;
        char line[128];
        // A value of another type, or one longer than four bytes, counts as not stored. A missing
        // PenColor gives "PenColor = 0x000000FF (not stored: the default)".
        if (key &&
            RegQueryValueExA(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            std::snprintf(line, sizeof line, "%s = 0x%08lX (stored)\r\n", value.name, data);
        else
            std::snprintf(line, sizeof line, "%s = 0x%08lX (not stored: the default)\r\n", value.name,
                          value.defaultValue);
        text += line;
    }
    if (key) RegCloseKey(key);
    Check(WriteFileBytes(outputDir + "settings.txt", text.data(), text.size()), "settings in use written");
}

// Adds a margin but stays on the main screen: a left edge of 5 grown by 8 would be -3 and becomes
// 0. This keeps negative offsets out of the crop text in Screenshot.
RECT Grown(RECT r, int by) {
    InflateRect(&r, by, by);
    r.left = r.left < 0 ? 0 : r.left;
    r.top = r.top < 0 ? 0 : r.top;
    r.right = r.right > GetSystemMetrics(SM_CXSCREEN) ? GetSystemMetrics(SM_CXSCREEN) : r.right;
    r.bottom = r.bottom > GetSystemMetrics(SM_CYSCREEN) ? GetSystemMetrics(SM_CYSCREEN) : r.bottom;
    return r;
}

// Opens the tray menu with a real right click on the icon.
HWND OpenTrayMenu() {
    RECT bar;
    GetWindowRect(FindWindowA("Shell_TrayWnd", nullptr), &bar);
    // Expects the icon at the right end of the bar, 10 pixels from its edge and halfway up. Button
    // 3 is the right one.
    XClick(bar.right - 10, (bar.top + bar.bottom) / 2, 3);
    HWND menu = nullptr;
    // #32768 is the system's window class for menus. The handle is set inside the condition, so it
    // is null if no menu turned up before the wait ran out.
    WaitUntil([&] { return (menu = FindWindowA("#32768", nullptr)) && IsWindowVisible(menu); });
    return menu;
}

// Opens a dialog of the tool from the tray menu and takes its picture.
void DialogShot(std::initializer_list<WORD> menuKeys, const char* caption, const std::string& name) {
    OpenTrayMenu();
    for (WORD key : menuKeys) TapKey(key);
    HWND dialog = nullptr;
    // #32770 is the system's class for dialogs; the caption must match in full to tell this dialog
    // from others.
    Check(WaitUntil([&] { return (dialog = FindWindowA("#32770", caption)) && IsWindowVisible(dialog); }),
          std::string("\"") + caption + "\" opens from the tray menu");
    WaitUntil([] { return false; }, 500);
    RECT bounds;
    GetWindowRect(dialog, &bounds);
    bounds = Grown(bounds, 8);
    Check(Screenshot(name, &bounds), "screenshot " + name);
    TapKey(VK_ESCAPE);
    // Waits until the dialog is really gone, so that it cannot get in the way of the next menu or
    // picture.
    WaitUntil([&] { return !IsWindow(dialog); });
}

// The pictures of the README: tray menu, both drags, the loupe, the settings dialog and the About box.
void TakeReadmeScreenshots(HWND captureWindow) {
    HWND menu = OpenTrayMenu();
    RECT bounds = {};
    if (menu) GetWindowRect(menu, &bounds);
    // The picture runs from the menu's top left corner to the corner of the screen, which takes in
    // the tray as well. Grown then adds the margin on the left and top only, as the other two
    // edges are already at the limit.
    bounds.right = GetSystemMetrics(SM_CXSCREEN);
    bounds.bottom = GetSystemMetrics(SM_CYSCREEN);
    bounds = Grown(bounds, 12);
    Check(menu && Screenshot("tray-menu.png", &bounds), "screenshot tray-menu.png");
    // The menu must be closed before the snips, or it would receive the F11 key.
    TapKey(VK_ESCAPE);
    RectangleSnip(captureWindow);
    FreehandSnip(captureWindow);
    LoupeShot(captureWindow);
    DialogShot({'E'}, "Fenrik Einstellungen", "settings-dialog.png");
    // Up from no selection reaches the last item, "&Beenden"; once more, the About item.
    DialogShot({VK_UP, VK_UP, VK_RETURN},
               "\xDC"
               "ber Fenrik",
               "about-box.png");
}

}  // namespace

int main(int argc, char** argv) {
    // The option counts only with exactly two arguments; the folder is the last one in either
    // form.
    const bool screenshots = argc == 3 && std::string(argv[1]) == "--screenshots";
    if (argc != 2 && !screenshots) {
        std::printf("usage: fenrik_demo [--screenshots] OUTPUT-FOLDER\n");
        return 2;
    }
    outputDir = argv[argc - 1];
    if (outputDir.back() != '\\') outputDir += '\\';
    // The result is ignored because the call also fails when the folder already exists, which is
    // fine.
    CreateDirectoryA(outputDir.c_str(), nullptr);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Must come before the scene is created, since its first painting already uses GDI+.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    {
        HWND scene = CreateScene();
        // Lives in the inner block, so it is destroyed before GDI+ is shut down.
        FenrikProcess fenrik;
        Check(fenrik.Start(), "fenrik.exe started and sits in the tray");
        // Only the start has been checked so far, so this means the tool is running; without it no
        // input is sent.
        if (failures == 0) {
            if (screenshots) {
                TakeReadmeScreenshots(fenrik.captureWindow());
            } else {
                RectangleSnip(fenrik.captureWindow());
                FreehandSnip(fenrik.captureWindow());
                WriteSettings();
            }
            // Starts at 1 so that a code which was never filled in cannot pass for success.
            DWORD exitCode = 1;
            Check(fenrik.Exit(&exitCode) && exitCode == 0, "fenrik.exe ends from its exit command with code 0");
        }
        DestroyWindow(scene);
    }
    Gdiplus::GdiplusShutdown(token);
    std::printf("%d passed, %d failed\n", passes, failures);
    // 0 means every check passed and 1 that at least one failed; 2, above, is kept for a wrong
    // command line.
    return failures == 0 ? 0 : 1;
}
