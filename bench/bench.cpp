// The benchmark: medians of the capture and output operations at the current screen size, each
// against a memcpy and a BitBlt of one frame, and the real tool's peak memory and idle processor time.
// Usage: fenrik_bench [MARKDOWN_FILE] [REPETITIONS]. It measures and reports; it never fails a figure.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "capture/freehand_selection.h"
#include "capture/gdiplus_helpers.h"
#include "capture/rect_selection.h"
#include "capture/screen_snapshot.h"
#include "output/clipboard.h"
#include "output/image_files.h"
#include "settings/settings_store.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/process_figures.h"
#include "tests/support/registry.h"

namespace {

constexpr double kNotMeasured = -1;

// The snippet both shapes cut: 1000 x 600 pixels from (100, 100).
constexpr int kSnipX = 100, kSnipY = 100, kSnipWidth = 1000, kSnipHeight = 600;

int repetitions = 15;

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

template <class Operation>
double Time(Operation operation) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    operation();
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The median of `repetitions` runs of `run`, which returns the milliseconds of the part it timed;
// a run that returns kNotMeasured makes the whole figure unmeasured.
template <class Run>
double Median(Run run, int count = repetitions) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double time = run();
        Pump();
        if (time < 0) return kNotMeasured;
        times.push_back(time);
    }
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

struct Row {
    std::string name;
    double ms = kNotMeasured;
    std::string target;  // empty: no target
    int met = -1;        // 1 met, 0 missed, -1 no target or not measured
};

std::vector<Row> rows;
double memcpyMs = 0;

double Add(const std::string& name, double ms) {
    rows.push_back(Row{name, ms, "", -1});
    std::printf("%-58s %10.3f ms\n", name.c_str(), ms);
    std::fflush(stdout);
    return ms;
}

void Target(const std::string& text, bool measured, bool met) {
    rows.back().target = text;
    rows.back().met = measured ? (met ? 1 : 0) : -1;
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The full-screen window that the selections draw on; it paints nothing itself, so what the
// screen shows there is the pattern the benchmark put into it.
LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ValidateRect(window, nullptr);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateScreenWindow(int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ScreenProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FenrikBench.Screen";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0, 0,
                                  width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    // A screen of the test pattern: neither flat (which every encoder shrinks to nothing) nor noise.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = PatternColor(x, y);
            pixels[static_cast<size_t>(y) * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(window);
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
    PumpMessages(300);
    return window;
}

void MeasureBaselines(int width, int height) {
    const size_t frame = static_cast<size_t>(width) * height * 4;
    std::vector<uint8_t> from(frame, 1), to(frame, 2);
    memcpyMs = Add("memcpy of one frame (" + Format("%.1f", frame / 1e6) + " MB)",
                   Median([&] { return Time([&] { std::memcpy(to.data(), from.data(), frame); }); }));
    Target("baseline", false, false);

    HDC screen = GetDC(nullptr);
    HBITMAP compatible = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, compatible);
    Add("BitBlt of the screen into a compatible bitmap",
        Median([&] { return Time([&] { BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY); }); }));
    Target("baseline", false, false);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(memory, section);
    Add("  platform: BitBlt of the screen into a 32-bit DIB section",
        Median([&] { return Time([&] { BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY); }); }));
    SelectObject(memory, previous);
    Add("  platform: GdipCreateBitmapFromHBITMAP of the frame", Median([&] {
            Gdiplus::Bitmap* image = nullptr;
            const double ms =
                Time([&] { image = GdipNew<Gdiplus::Bitmap>(compatible, static_cast<HPALETTE>(nullptr)); });
            delete image;
            return ms;
        }));
    Add("  platform: GDI+ bitmap over the DIB section's bits", Median([&] {
            Gdiplus::Bitmap* image = nullptr;
            const double ms = Time([&] {
                image =
                    GdipNew<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits));
            });
            delete image;
            return ms;
        }));
    DeleteDC(memory);
    DeleteObject(section);
    DeleteObject(compatible);
    ReleaseDC(nullptr, screen);
}

struct Images {
    Gdiplus::Bitmap* rect = nullptr;
    Gdiplus::Bitmap* freehand = nullptr;
};

void MeasureSnapshotAndSelections(HWND window, ScreenSnapshot& snapshot, RectSelection& rect,
                                  FreehandSelection& freehand, double bitBltMs) {
    const double grab = Add("Grab (BitBlt + the GDI+ bitmap)", Median([&] { return Time([&] { snapshot.Grab(); }); }));
    Target("<= 1.2 x BitBlt (" + Format("%.2f", 1.2 * bitBltMs) + " ms)", true, grab <= 1.2 * bitBltMs);

    const double begin = Add("rectangle Begin (16-bit tinted copy)", Median([&] {
                                 RectSelection selection;
                                 selection.snapshot = &snapshot;
                                 const double ms = Time([&] { selection.Begin(window, 300, 300); });
                                 selection.Reset();
                                 return ms;
                             }));
    Target("<= 5 x memcpy (" + Format("%.2f", 5 * memcpyMs) + " ms)", true, begin <= 5 * memcpyMs);

    rect.snapshot = &snapshot;
    rect.targetWindow = window;
    rect.Begin(window, kSnipX, kSnipY);
    rect.Move(window, 700, 500);
    const double redraw = Add("full-window repaint (Redraw) during the drag", Median([&] {
                                  HDC dc = GetDC(window);
                                  const double ms = Time([&] { rect.Redraw(dc); });
                                  ReleaseDC(window, dc);
                                  return ms;
                              }));
    Target("reference", false, false);
    int step = 0;
    const double move1 = Add("rectangle Move, 1-pixel step", Median(
                                                                 [&] {
                                                                     const int x = 700 + (++step % 2);
                                                                     return Time([&] { rect.Move(window, x, 500); });
                                                                 },
                                                                 4 * repetitions));
    Target("<= 1% of Redraw (" + Format("%.3f", redraw / 100) + " ms)", true, move1 <= redraw / 100);
    Add("rectangle Move, 100-pixel step", Median([&] {
            const int x = 700 + 100 * (++step % 2);
            return Time([&] { rect.Move(window, x, 500); });
        }));
    rect.End(window, kSnipX + kSnipWidth - 1, kSnipY + kSnipHeight - 1);

    // A loop around the snippet's area: an ellipse touching its four sides.
    freehand.snapshot = &snapshot;
    freehand.targetWindow = window;
    const double cx = kSnipX + kSnipWidth / 2.0, cy = kSnipY + kSnipHeight / 2.0;
    const int points = 720;
    for (int i = 0; i <= points; ++i) {
        const double angle = 2 * 3.14159265358979 * i / points;
        const int x = static_cast<int>(std::lround(cx + (kSnipWidth / 2.0) * std::cos(angle)));
        const int y = static_cast<int>(std::lround(cy + (kSnipHeight / 2.0) * std::sin(angle)));
        if (i == 0) {
            freehand.Begin(window, x, y);
        } else if (i < points) {
            freehand.Move(window, x, y);
        } else {
            freehand.End(window, x, y);
        }
    }
    Pump();
}

double MeasureExtract(const char* name, SelectionBase& selection) {
    return Add(name, Median([&] {
                   Gdiplus::Bitmap* image = nullptr;
                   const double ms = Time([&] { image = selection.ExtractImage(); });
                   const bool made = ImageHasPixels(image);
                   delete image;
                   return made ? ms : kNotMeasured;
               }));
}

// The parts of CopyToClipboard one by one, then the whole; the target is for the whole without
// its JPEG write.
void MeasureCopy(const char* shape, HWND window, SelectionBase& selection) {
    Gdiplus::Bitmap* image = selection.ExtractImage();
    const bool made = ImageHasPixels(image);
    const std::string prefix = std::string("CopyToClipboard, ") + shape + ": ";
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string jpegPath = std::string(folder) + "fenrik-bench.jpg";

    const double jpeg =
        Add(prefix + "JPEG write",
            Median([&] { return made ? Time([&] { SaveTempJpeg(image, jpegPath.c_str()); }) : kNotMeasured; }));
    const double open = Add(prefix + "OpenClipboard + EmptyClipboard + CloseClipboard", Median([&] {
                                return Time([&] {
                                    if (OpenClipboard(window)) {
                                        EmptyClipboard();
                                        CloseClipboard();
                                    }
                                });
                            }));
    (void)open;
    // Each part runs on an opened and emptied clipboard, as in the copy; opening is not timed.
    auto timedOnClipboard = [&](auto part) {
        return Median([&] {
            if (!made || !OpenClipboard(window)) return kNotMeasured;
            EmptyClipboard();
            const double ms = Time(part);
            CloseClipboard();
            return ms;
        });
    };
    Add(prefix + "\"HTML Format\"", timedOnClipboard([&] { selection.PutHtmlFragment(jpegPath.c_str()); }));
    Add(prefix + "CF_BITMAP", timedOnClipboard([&] { PutClipboardBitmap(window, image); }));
    Add(prefix + "CF_DIB", timedOnClipboard([&] { PutClipboardDib(image); }));
    delete image;

    const double whole =
        Add(prefix + "the whole copy",
            Median([&] { return made ? Time([&] { selection.CopyToClipboard(window); }) : kNotMeasured; }));
    const bool measured = whole >= 0 && jpeg >= 0;
    Add(prefix + "the whole copy without its JPEG write", measured ? whole - jpeg : kNotMeasured);
    Target("<= 1 x JPEG write (" + Format("%.2f", jpeg) + " ms)", measured, whole - jpeg <= jpeg);
}

void MeasureSaves(SelectionBase& selection) {
    static const char* const kTypes[][2] = {
        {"image/bmp", "bmp"}, {"image/jpeg", "jpg"}, {"image/gif", "gif"}, {"image/tiff", "tif"}, {"image/png", "png"}};
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    for (const auto& type : kTypes) {
        const std::string path = std::string(folder) + "fenrik-bench." + type[1];
        Add(std::string("SaveImageAs, rectangle, ") + type[1], Median([&] {
                bool saved = false;
                const double ms = Time([&] { saved = selection.SaveImageAs(path.c_str(), type[0]); });
                return saved ? ms : kNotMeasured;
            }));
        DeleteFileA(path.c_str());
    }
}

// The real tool: a rectangle and a freehand snip, then its peak working set and the processor
// time it uses while it waits in the tray.
void MeasureTool(int width, int height) {
    DeleteSettingsKey();
    FenrikProcess fenrik;
    if (!fenrik.Start()) {
        std::printf("fenrik.exe did not start\n");
        return;
    }
    const ProcessFigures started = MeasureProcess(fenrik.process());
    for (int snip = 0; snip < 4; ++snip) {
        TapKey(VK_F11);
        WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); });
        if (snip % 2 == 0) {
            XDrag(kSnipX, kSnipY, kSnipX + kSnipWidth - 1, kSnipY + kSnipHeight - 1, 20, true);
        } else {
            std::vector<POINT> loop;
            for (int i = 0; i <= 72; ++i) {
                const double angle = 2 * 3.14159265358979 * i / 72;
                loop.push_back(POINT{static_cast<LONG>(kSnipX + kSnipWidth / 2 + kSnipWidth / 2 * std::cos(angle)),
                                     static_cast<LONG>(kSnipY + kSnipHeight / 2 + kSnipHeight / 2 * std::sin(angle))});
            }
            XDragPath(loop.data(), static_cast<int>(loop.size()), false);
        }
        WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); });
    }
    Sleep(1000);
    const ProcessFigures afterSnips = MeasureProcess(fenrik.process());
    Sleep(10000);
    const ProcessFigures idle = MeasureProcess(fenrik.process());
    fenrik.Exit();

    const double pixels = static_cast<double>(width) * height;
    const double peak = static_cast<double>(afterSnips.peakWorkingSet);
    const double limit = 10 * pixels + 20e6;
    Add("fenrik.exe peak working set after 4 snips, MB", peak / 1e6);
    Target("<= 10 B/px + 20 MB (" + Format("%.1f", limit / 1e6) + " MB)", peak > 0, peak <= limit);
    Add("fenrik.exe peak working set per screen pixel, bytes", peak / pixels);
    Add("fenrik.exe working set before the first snip, MB", static_cast<double>(started.peakWorkingSet) / 1e6);
    Add("fenrik.exe private bytes, idle after the snips, MB", static_cast<double>(idle.privateBytes) / 1e6);
    const double idleCpu = (idle.cpuSeconds - afterSnips.cpuSeconds) * 1000;
    Add("fenrik.exe processor time in 10 s idle in the tray, ms", idleCpu);
    Target("0 (no timer, no polling)", true, idleCpu < 1);
}

void WriteMarkdown(const char* path, int width, int height) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fprintf(file, "### %d \xC3\x97 %d\n\n", width, height);
    std::fprintf(file, "| operation | median | \xC3\x97 memcpy | target | met |\n|---|---:|---:|---|---|\n");
    for (const Row& row : rows) {
        const bool inMegabytesOrBytes = row.name.find("fenrik.exe") == 0;
        std::string value = row.ms < 0 ? "n/a" : Format(inMegabytesOrBytes ? "%.1f" : "%.3f ms", row.ms);
        std::string ratio = row.ms < 0 || inMegabytesOrBytes || memcpyMs <= 0 ? "" : Format("%.2f", row.ms / memcpyMs);
        const char* met = row.met == 1 ? "yes" : (row.met == 0 ? "**no**" : "");
        std::fprintf(file, "| %s | %s | %s | %s | %s |\n", row.name.c_str(), value.c_str(), ratio.c_str(),
                     row.target.c_str(), met);
    }
    std::fprintf(file, "\n");
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    AppInstance = GetModuleHandleA(nullptr);
    const char* markdown = argc > 1 ? argv[1] : nullptr;
    if (argc > 2) repetitions = std::max(3, std::atoi(argv[2]));
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
    DeleteSettingsKey();
    LoadSettings();

    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::printf("screen %d x %d, %d repetitions per figure\n", width, height, repetitions);
    {
        HWND window = CreateScreenWindow(width, height);
        MeasureBaselines(width, height);
        const double bitBltMs = rows[1].ms;

        ScreenSnapshot snapshot;
        snapshot.Allocate(window, width, height);
        RectSelection rect;
        auto* freehand = new (std::nothrow) FreehandSelection;  // 40 KB of points: not on the stack
        if (!freehand) return 1;
        MeasureSnapshotAndSelections(window, snapshot, rect, *freehand, bitBltMs);
        MeasureExtract("ExtractImage, rectangle 1000 x 600", rect);
        MeasureExtract("ExtractImage, freehand loop 1000 x 600", *freehand);
        MeasureCopy("rectangle", window, rect);
        MeasureCopy("freehand", window, *freehand);
        MeasureSaves(rect);
        rect.Reset();
        freehand->Reset();
        delete freehand;
        snapshot.Release();
        DestroyWindow(window);
        PumpMessages(300);
    }
    MeasureTool(width, height);
    if (markdown) WriteMarkdown(markdown, width, height);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
