// The delayed capture: a one-shot countdown on a timer of the capture window, shown in the tray
// icon's picture and tip.
#pragma once

#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// The timer's identifier on the capture window.
constexpr UINT_PTR kCountdownTimer = 0x5229;

struct Countdown {
    bool running = false;
    DWORD deadline = 0;  // the tick count at which the capture starts
    int shown = 0;       // the seconds that the icon and the tip show now

    // Starts counting `seconds` down, afresh when a countdown runs already.
    void Start(HWND window, int seconds);
    // On the timer: true when the time is up; the countdown has then ended and the caller captures.
    bool Tick(HWND window);
    // Ends a running countdown without a capture: the normal icon and tip come back.
    void End(HWND window);
};

// The seconds a menu command delays the capture by; 0 for other commands.
int DelayOfCommand(WORD id);
// The whole seconds left until `deadline`, rounded up; 0 once it has come. Tick counts wrap.
int SecondsLeft(DWORD now, DWORD deadline);
// Milliseconds from `now` until the number of seconds left changes next, or until the deadline.
DWORD MillisecondsToNextChange(DWORD now, DWORD deadline);
// The tip while the countdown runs: "Einfangen in 3 Sekunden", ..., "Einfangen in 1 Sekunde".
std::wstring CountdownTip(int seconds);

// The badge with the seconds left, over the tray icon's bottom right corner: each digit of the
// maps scaled by `scale` (one device pixel per map pixel up to 23 pixels of icon, then one more for
// each 12), with a margin of `scale` pixels of white around the digits and between them.
int CountdownScale(int iconSize);
RECT CountdownBadge(int iconSize, int seconds, SIZE digit);

// The digits' map as loaded from the resource: one column of ten digits, 0 at the top; each pixel
// true where the digit's stroke is.
struct DigitMaps {
    SIZE digit = {};
    std::vector<bool> stroke;  // digit.cx wide, ten times digit.cy high, top row first
    bool StrokeAt(int value, int x, int y) const {
        return stroke[static_cast<size_t>(value * digit.cy + y) * digit.cx + x];
    }
};
DigitMaps LoadDigitMaps(HINSTANCE instance);
// Puts the badge of `seconds` over an icon's pixels (0xAARRGGBB, size x size, top row first): white
// ground, black strokes, both opaque.
void DrawCountdownBadge(uint32_t* pixels, int size, int seconds, const DigitMaps& digits);
// The tray icon of `size` pixels with the badge of `seconds`; null when it could not be made.
HICON MakeCountdownIcon(HINSTANCE instance, int size, int seconds);
