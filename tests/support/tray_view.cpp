// The tool's tray icon as the user sees it on the taskbar.
#include "tests/support/tray_view.h"

#include <commctrl.h>
#include <cstdio>
#include <vector>

#include "tests/support/input.h"
#include "tests/support/pattern_window.h"

namespace {

// The digits' strokes, top row first, ten digits of equal height one under the other.
std::vector<std::string> DigitRows() {
    // Gives the rows in file order, without blank lines and those starting with #. A file that
    // cannot be opened gives no rows, which TrayIconMapOver turns into an empty picture.
    std::vector<std::string> rows;
    FILE* file = std::fopen(FENRIK_RES_DIR "/countdown_digits.txt", "r");
    if (!file) return rows;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        std::string row(line);
        // For a line of nothing but line ends the search gives npos, and npos + 1 is 0, so the
        // whole row is erased.
        row.erase(row.find_last_not_of("\r\n") + 1);
        if (!row.empty() && row[0] != '#') rows.push_back(row);
    }
    std::fclose(file);
    return rows;
}

// Reads row by row from the top, so the colour at (x, y) of the area lands at index y * width + x.
Pixels ScreenArea(const RECT& area) {
    Pixels pixels;
    pixels.width = area.right - area.left;
    pixels.height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.colors.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

Pixels TrayIconMapOver(int size, int seconds, COLORREF background) {
    Pixels icon = IconMapOver(size == 16 ? "tray_icon" : "tray_icon_" + std::to_string(size), background);
    // A map of the wrong size gets no badge, since the index arithmetic below counts on rows of
    // `size` pixels.
    if (seconds == 0 || icon.width != size) return icon;
    const std::vector<std::string> rows = DigitRows();
    // 0 % 10 is 0, so an empty list passes the first test; the second keeps rows[0] below from
    // reaching past its end.
    if (rows.size() % 10 != 0 || rows.empty()) return Pixels{};
    const int digitWidth = static_cast<int>(rows[0].size()), digitHeight = static_cast<int>(rows.size() / 10);
    const std::string digits = std::to_string(seconds);
    // A size of 16 gives 16 / 12 = 1 and a size of 48 gives 4; below 12 the quotient 0 is raised
    // to 1.
    const int scale = size / 12 > 1 ? size / 12 : 1;
    // Each digit brings one margin and one more closes the row: two digits 3 columns wide at scale
    // 2 need (2 * 4 + 1) * 2 = 18 pixels.
    const int badgeWidth = (static_cast<int>(digits.size()) * (digitWidth + 1) + 1) * scale;
    const int badgeHeight = (digitHeight + 2) * scale;
    // The white badge first, then each digit's strokes one margin in, one margin apart.
    for (int y = size - badgeHeight; y < size; ++y)
        for (int x = size - badgeWidth; x < size; ++x) icon.colors[y * size + x] = RGB(255, 255, 255);
    for (size_t d = 0; d < digits.size(); ++d) {
        const int left = size - badgeWidth + scale + static_cast<int>(d) * (digitWidth + 1) * scale;
        const int top = size - badgeHeight + scale;
        for (int my = 0; my < digitHeight; ++my)
            for (int mx = 0; mx < digitWidth; ++mx) {
                // The digit picks its block of rows: with digits 5 rows high, '7' starts at row
                // 35.
                if (rows[(digits[d] - '0') * digitHeight + my][mx] != 'X') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        icon.colors[(top + my * scale + sy) * size + left + mx * scale + sx] = RGB(0, 0, 0);
            }
    }
    return icon;
}

bool FindTrayIcon(RECT* icon, COLORREF* background) {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    RECT bar;
    if (!taskbar || !GetWindowRect(taskbar, &bar)) return false;
    const int size = GetSystemMetrics(SM_CXSMICON);
    // The icon sits alone at the right end of the notification area.
    const Pixels strip = ScreenArea(RECT{bar.right - 4 * size, bar.top, bar.right, bar.bottom});
    Pixels expected;
    COLORREF expectedGround = CLR_INVALID;
    for (int top = 0; top + size <= strip.height; ++top)
        for (int left = 0; left + size <= strip.width; ++left) {
            const COLORREF ground = strip.at(left, top);  // the maps are transparent at their corners
            // The expected picture depends on the ground, so it is drawn again only when that
            // colour changes. CLR_INVALID is no real colour, which makes the first readable pixel
            // draw it.
            if (ground != expectedGround) {
                expected = TrayIconMapOver(size, 0, ground);
                expectedGround = ground;
            }
            bool same = expected.width == size;
            for (int y = 0; same && y < size; ++y)
                for (int x = 0; same && x < size; ++x) same = strip.at(left + x, top + y) == expected.at(x, y);
            if (!same) continue;
            // Back to screen coordinates: with size 16 and a bar ending at 1024, left 40 gives x =
            // 1024 - 64 + 40 = 1000.
            const int x = bar.right - 4 * size + left, y = bar.top + top;
            *icon = RECT{x, y, x + size, y + size};
            *background = ground;
            return true;
        }
    return false;
}

// Takes the first picture from 0 to 10 that differs in no pixel. `background` has to be the ground
// under the icon, which shows through its transparent parts.
int TraySecondsShown(const RECT& icon, COLORREF background) {
    const Pixels shown = ScreenArea(icon);
    for (int seconds = 0; seconds <= 10; ++seconds)
        if (CountMismatches(shown, TrayIconMapOver(shown.width, seconds, background), 0) == 0) return seconds;
    return -1;
}

namespace {

// Returning TRUE goes on to the next window; FALSE ends the enumeration at the first tip found.
BOOL CALLBACK FindShownTip(HWND window, LPARAM result) {
    char className[64];
    GetClassNameA(window, className, sizeof className);
    // A tip, not a balloon.
    if (lstrcmpA(className, "tooltips_class32") != 0 || !IsWindowVisible(window) ||
        (GetWindowLongA(window, GWL_STYLE) & TTS_BALLOON))
        return TRUE;
    wchar_t text[128] = {};
    // The timeout keeps a tip window that does not answer from hanging the test; the text then
    // stays empty.
    SendMessageTimeoutW(window, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 1000, nullptr);
    *reinterpret_cast<std::wstring*>(result) = text;
    return FALSE;
}

}  // namespace

std::wstring ShownTrayTip() {
    std::wstring tip;
    EnumWindows(FindShownTip, reinterpret_cast<LPARAM>(&tip));
    return tip;
}

bool HoverOver(const RECT& icon) {
    const int x = (icon.left + icon.right) / 2, y = (icon.top + icon.bottom) / 2;
    // A single move would change nothing if the pointer already rested on the centre; coming from
    // two pixels left, the second is a real movement.
    return XMoveTo(x - 2, y) && XMoveTo(x, y);
}
