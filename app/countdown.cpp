// The delayed capture: the countdown's timer, its tray icon with the seconds left, and its tip.
#include "app/countdown.h"

#include <shellapi.h>
#include <algorithm>

#include "app/capture_window.h"
#include "app/tray_icon.h"
#include "res/resource.h"

namespace {

// Runs a delayed capture on one window timer, with the seconds left drawn into the tray icon.
// Start fixes a deadline in tick counts and calls Tick, which repaints the tray when the number
// changes and re-arms the timer; once the time is up, Tick ends the countdown and OnTimer starts
// the capture. For a new number the icon is composed afresh: the tray icon's pixels are read out,
// a badge of digits from a bitmap resource is put over them, and the result becomes an icon again.
// If that fails, the normal picture stays and the countdown goes on.
constexpr int kDigitCount = 10;

int DigitsOf(int seconds) { return seconds >= 10 ? 2 : 1; }

BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height means rows from the top down; at 32 bits a row has no padding, so width
    // times height values hold the whole picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// The pixels of a bitmap as 32-bit values, top row first; empty when they can't be read.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info = TopDownInfo(width, height);
    HDC screen = GetDC(nullptr);
    // Converts from the bitmap's own depth, so a monochrome mask arrives as black and white
    // pixels; the result is the number of rows copied, 0 on failure.
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) pixels.clear();
    return pixels;
}

// The tray icon's image of `size` as 0xAARRGGBB. An image without alpha (the 16-colour one) takes
// its transparency from the mask, as the system draws it.
std::vector<uint32_t> TrayIconPixels(HINSTANCE instance, int size) {
    std::vector<uint32_t> pixels;
    HICON icon =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ICONINFO parts = {};
    if (!icon || !GetIconInfo(icon, &parts)) {
        if (icon) DestroyIcon(icon);
        return pixels;
    }
    pixels = BitmapPixels(parts.hbmColor, size, size);
    const std::vector<uint32_t> mask = BitmapPixels(parts.hbmMask, size, size);
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete besides the icon
    // itself.
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
    if (pixels.empty() || mask.empty()) return {};
    const bool hasAlpha = std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
    if (hasAlpha) return pixels;
    // A white mask pixel is transparent and becomes 0; the others keep their colour and get full
    // alpha.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (mask[i] & 0xFFFFFF) ? 0 : (pixels[i] | 0xFF000000);
    return pixels;
}

// An icon of 32-bit pixels with alpha; its mask marks the fully transparent ones for systems that
// draw with the mask alone.
HICON IconFromPixels(const std::vector<uint32_t>& pixels, int size) {
    BITMAPINFO info = TopDownInfo(size, size);
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color) return nullptr;
    // The section holds size x size values, so `pixels` must have exactly that many.
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    // For 16 pixels this gives 2 bytes, for 24 it gives 4 although 3 would hold the bits.
    const int stride = (size + 15) / 16 * 2;  // a monochrome bitmap's rows are whole words
    std::vector<BYTE> maskBits(static_cast<size_t>(stride) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((pixels[static_cast<size_t>(y) * size + x] >> 24) == 0) maskBits[y * stride + x / 8] |= 0x80 >> (x % 8);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO parts = {};
    parts.fIcon = TRUE;
    parts.hbmColor = color;
    parts.hbmMask = mask;
    HICON icon = mask ? CreateIconIndirect(&parts) : nullptr;
    // CreateIconIndirect copies the bitmaps, so both are freed here whether or not it succeeded.
    DeleteObject(color);
    if (mask) DeleteObject(mask);
    return icon;
}

// The icon and tip of the tray: the countdown's for `seconds` above 0, else the normal ones.
void ShowInTray(HWND window, int seconds) {
    NOTIFYICONDATAW record = BuildTrayRecord(window);
    // Narrowed to icon and tip, since the record as built also carries the balloon, which would
    // pop up again at each change.
    record.uFlags = NIF_ICON | NIF_TIP;
    if (seconds > 0) {
        HICON counting = MakeCountdownIcon(AppInstance, GetSystemMetrics(SM_CXSMICON), seconds);
        if (counting) {
            // The record owns the normal icon loaded for it, so that one is freed before the
            // countdown's takes its place; the one sent is freed after the call.
            if (record.hIcon) DestroyIcon(record.hIcon);
            record.hIcon = counting;
        }
        lstrcpynW(record.szTip, CountdownTip(seconds).c_str(), sizeof record.szTip / sizeof record.szTip[0]);
    }
    Shell_NotifyIconW(NIM_MODIFY, &record);
    if (record.hIcon) DestroyIcon(record.hIcon);
}

}  // namespace

void Countdown::Start(HWND window, int seconds) {
    running = true;
    deadline = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    // No running countdown shows 0, so the Tick below draws the number even when a restart begins
    // at the one already displayed. `seconds` must be above 0: otherwise that Tick ends the
    // countdown and its result is dropped here.
    shown = 0;
    Tick(window);
}

bool Countdown::Tick(HWND window) {
    if (!running) {
        // KillTimer leaves a WM_TIMER already in the queue, so a late one can still arrive after
        // End; it must not start a capture.
        KillTimer(window, kCountdownTimer);
        return false;
    }
    const DWORD now = GetTickCount();
    const int left = SecondsLeft(now, deadline);
    if (left == 0) {
        // Ended before reporting, so the normal icon is back and `running` is false by the time
        // the caller captures.
        End(window);
        return true;
    }
    if (left != shown) {
        shown = left;
        ShowInTray(window, left);
    }
    // Re-armed for the next change of the number rather than every second, so that neither the
    // timer's granularity nor a late tick adds up over the countdown.
    SetTimer(window, kCountdownTimer, MillisecondsToNextChange(now, deadline), nullptr);
    return false;
}

void Countdown::End(HWND window) {
    if (!running) return;
    running = false;
    shown = 0;
    KillTimer(window, kCountdownTimer);
    ShowInTray(window, 0);
}

int DelayOfCommand(WORD id) {
    switch (id) {
    case ID_CAPTURE_IN_3: return 3;
    case ID_CAPTURE_IN_5: return 5;
    case ID_CAPTURE_IN_10: return 10;
    }
    return 0;
}

int SecondsLeft(DWORD now, DWORD deadline) {
    // The unsigned difference read as signed survives the wrap: now 0xFFFFFFFF and deadline 999
    // give 1000, one second. This holds while the two lie less than 2^31 ms apart.
    const int32_t left = static_cast<int32_t>(deadline - now);
    return left <= 0 ? 0 : (left + 999) / 1000;
}

DWORD MillisecondsToNextChange(DWORD now, DWORD deadline) {
    const int32_t left = static_cast<int32_t>(deadline - now);
    // With 2500 ms left the number is 3 and this gives 500, after which 2000 ms are left and
    // SecondsLeft says 2. At exactly 3000 it gives a full 1000, not 0.
    return left <= 0 ? 0 : static_cast<DWORD>((left - 1) % 1000 + 1);
}

std::wstring CountdownTip(int seconds) {
    return L"Einfangen in " + std::to_wstring(seconds) + (seconds == 1 ? L" Sekunde" : L" Sekunden");
}

// At least 1, since DrawCountdownBadge divides by it.
int CountdownScale(int iconSize) { return std::max(1, iconSize / 12); }

RECT CountdownBadge(int iconSize, int seconds, SIZE digit) {
    const int scale = CountdownScale(iconSize);
    const int digits = DigitsOf(seconds);
    // One margin per digit plus the leading one: for digits 3 wide and 5 high, "10" on a 16-pixel
    // icon takes 9 x 7 pixels, from (7, 9) to the corner.
    const int width = (digits * (digit.cx + 1) + 1) * scale;
    const int height = (digit.cy + 2) * scale;
    return RECT{iconSize - width, iconSize - height, iconSize, iconSize};
}

DigitMaps LoadDigitMaps(HINSTANCE instance) {
    DigitMaps maps;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(instance, MAKEINTRESOURCEA(IDB_COUNTDOWN_DIGITS), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return maps;
    BITMAP shape = {};
    GetObjectA(bitmap, sizeof shape, &shape);
    const std::vector<uint32_t> pixels = BitmapPixels(bitmap, shape.bmWidth, shape.bmHeight);
    DeleteObject(bitmap);
    // A height that ten digits don't divide evenly is refused; the empty `stroke` then tells
    // MakeCountdownIcon to give up.
    if (pixels.empty() || shape.bmHeight % kDigitCount != 0) return maps;
    maps.digit = SIZE{shape.bmWidth, shape.bmHeight / kDigitCount};
    for (uint32_t p : pixels) maps.stroke.push_back((p & 0xFFFFFF) == 0);
    return maps;
}

void DrawCountdownBadge(uint32_t* pixels, int size, int seconds, const DigitMaps& digits) {
    const RECT badge = CountdownBadge(size, seconds, digits.digit);
    const int scale = CountdownScale(size);
    const std::wstring text = std::to_wstring(seconds);
    // A badge larger than the icon has a negative left or top; clamping keeps the writes inside
    // the pixels.
    for (int y = std::max(0L, badge.top); y < badge.bottom; ++y) {
        for (int x = std::max(0L, badge.left); x < badge.right; ++x) {
            // Map coordinates inside the badge: a margin, then each digit followed by a margin.
            const int mx = (x - badge.left) / scale - 1;
            const int my = (y - badge.top) / scale - 1;
            const int slot = mx / (digits.digit.cx + 1);
            const int column = mx % (digits.digit.cx + 1);
            // StrokeAt does not check its indexes, so this test must come before it; column equal
            // to the digit's width is the margin after a digit.
            const bool onDigit = mx >= 0 && my >= 0 && my < digits.digit.cy && column < digits.digit.cx &&
                                 slot < static_cast<int>(text.size());
            const bool stroke = onDigit && digits.StrokeAt(text[slot] - L'0', column, my);
            pixels[static_cast<size_t>(y) * size + x] = stroke ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
}

HICON MakeCountdownIcon(HINSTANCE instance, int size, int seconds) {
    std::vector<uint32_t> pixels = TrayIconPixels(instance, size);
    const DigitMaps digits = LoadDigitMaps(instance);
    if (pixels.empty() || digits.stroke.empty()) return nullptr;
    DrawCountdownBadge(pixels.data(), size, seconds, digits);
    return IconFromPixels(pixels, size);
}

void CaptureWnd::OnTimer(UINT_PTR timer) {
    if (timer == kCountdownTimer && countdown.Tick(captureWindow)) StartCapture();
}
