// The benchmark: medians of the capture and output operations at the current screen size, each
// against a memcpy and a BitBlt of one frame, and the real tool's peak memory and idle processor time.
// Usage: fenrik_bench [MARKDOWN_FILE] [REPETITIONS]; with FENRIK_BENCH_TOOL_ONLY set, only the real
// tool's figures. It measures and reports; it never fails a figure.
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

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
#include "capture/loupe.h"
#include "capture/rect_selection.h"
#include "capture/screen_snapshot.h"
#include "output/clipboard.h"
#include "output/clipboard_png.h"
#include "output/image_files.h"
#include "settings/settings_store.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/paths.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/pixels.h"
#include "tests/support/process_figures.h"
#include "tests/support/registry.h"

namespace {

constexpr double kNotMeasured = -1;
constexpr double kPi = 3.14159265358979;

// Both shapes cut 1000 x 600 pixels from (100, 100); the freehand loop is the ellipse that touches
// the four sides of that area.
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

double MedianOf(std::vector<double> times) {
    if (times.empty()) return kNotMeasured;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// The median of `count` runs of `run`, which returns the milliseconds of the part it timed; a run
// that returns kNotMeasured makes the whole figure unmeasured.
template <class Run>
double Median(Run run, int count = repetitions) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double time = run();
        Pump();
        if (time < 0) return kNotMeasured;
        times.push_back(time);
    }
    return MedianOf(times);
}

struct Row {
    std::string name;
    double value = kNotMeasured;
    const char* unit = "ms";  // "ms" rows also get their ratio to the memcpy
    std::string target;
    int met = -1;     // 1 met, 0 missed, -1 no target or not measured
    std::string key;  // the target's name in the machine-readable lines
    double limit = 0;
};

std::vector<Row> rows;
double memcpyMs = 0;

double Add(const std::string& name, double value, const char* unit = "ms") {
    rows.push_back(Row{name, value, unit, "", -1, "", 0});
    if (value < 0) {
        std::printf("%-66s %12s\n", name.c_str(), "n/a");
    } else {
        std::printf("%-66s %12.3f %s\n", name.c_str(), value, unit);
    }
    std::fflush(stdout);
    return value;
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A target for the row just added: `limit` in the row's unit, described by `text`, named by `key`.
void Target(const std::string& key, const std::string& text, double limit) {
    Row& row = rows.back();
    row.key = key;
    row.limit = limit;
    const char* format = limit == 0 ? "%.0f" : (limit < 1 ? "%.3f" : "%.1f");
    row.target = text + " (" + Format(format, limit) + " " + row.unit + ")";
    row.met = row.value < 0 ? -1 : (row.value <= limit ? 1 : 0);
}

// The full-screen window that the selections draw on. It paints nothing itself: the screen there
// shows the test pattern drawn into it once, neither flat (which every encoder shrinks to nothing)
// nor noise.
LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ValidateRect(window, nullptr);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A hidden full-screen popup of that window procedure.
HWND CreateScreenPopup(int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ScreenProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FenrikBench.Screen";
    RegisterClassA(&windowClass);  // fails, harmlessly, once the class exists
    return CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0, 0, width,
                           height, nullptr, nullptr, windowClass.hInstance, nullptr);
}

HWND CreateScreenWindow(int width, int height) {
    HWND window = CreateScreenPopup(width, height);
    ShowWindow(window, SW_SHOW);
    const std::vector<uint32_t> pixels = PatternPixels(width, height);
    const BITMAPINFO info = TopDownDibInfo(width, height);
    HDC dc = GetDC(window);
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
    PumpMessages(300);
    return window;
}

// The baselines, Grab against the BitBlt measured in turn with it, and the two platform calls that
// decide what a GDI+ bitmap of the frame costs.
double MeasureBaselinesAndGrab(int width, int height, ScreenSnapshot& snapshot) {
    const size_t frame = static_cast<size_t>(width) * height * 4;
    std::vector<uint8_t> from(frame, 1), to(frame, 2);
    memcpyMs = Add("memcpy of one frame (" + Format("%.1f", frame / 1e6) + " MB), baseline",
                   Median([&] { return Time([&] { std::memcpy(to.data(), from.data(), frame); }); }));

    HDC screen = GetDC(nullptr);
    HBITMAP compatible = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    std::vector<double> bitBlts, grabs;
    for (int i = 0; i < repetitions; ++i) {
        HGDIOBJ previous = SelectObject(memory, compatible);
        bitBlts.push_back(Time([&] { BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY); }));
        SelectObject(memory, previous);
        grabs.push_back(Time([&] { snapshot.Grab(); }));
        Pump();
    }
    const double bitBlt = Add("BitBlt of the screen into a compatible bitmap, baseline", MedianOf(bitBlts));
    Add("Grab (BitBlt + the GDI+ bitmap)", MedianOf(grabs));
    Target("grab", "<= 1.2 x BitBlt", 1.2 * bitBlt);

    Add("  platform: GdipCreateBitmapFromHBITMAP of the frame (a copy)", Median([&] {
            Gdiplus::Bitmap* image = nullptr;
            const double ms =
                Time([&] { image = GdipNew<Gdiplus::Bitmap>(compatible, static_cast<HPALETTE>(nullptr)); });
            delete image;
            return ms;
        }));
    BITMAPINFO info = TopDownDibInfo(width, height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Add("  platform: GDI+ bitmap over a DIB section's pixels", Median([&] {
            Gdiplus::Bitmap* image = nullptr;
            const double ms = Time([&] {
                image =
                    GdipNew<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits));
            });
            delete image;
            return ms;
        }));
    DeleteObject(section);
    DeleteDC(memory);
    DeleteObject(compatible);
    ReleaseDC(nullptr, screen);
    return bitBlt;
}

// The press of the hot key until the frozen screen is on it: the real capture window of an
// application record in this process, from the start of StartCapture until the shown window has
// been painted and GDI has flushed its drawing.
void MeasureHotKeyToFrozenScreen(double bitBltMs) {
    CaptureWnd app;
    if (!app.CreateWindows(AppInstance)) {
        Add("hot key to frozen screen (StartCapture, UpdateWindow, GdiFlush)", kNotMeasured);
        return;
    }
    PumpMessages(300);  // the start-up message sizes the window and its snapshot
    const auto hotKeyToFrozenScreen = [&] {
        const double ms = Time([&] {
            app.StartCapture();
            UpdateWindow(app.captureWindow);
            GdiFlush();
        });
        app.CancelCapture();
        PumpMessages(50);
        return ms;
    };
    Add("hot key to frozen screen (StartCapture, UpdateWindow, GdiFlush)", Median(hotKeyToFrozenScreen));
    Target("hot-key-to-frozen-screen", "<= 1.5 x BitBlt", 1.5 * bitBltMs);
    // The loupe switched on: the first paint draws it too.
    Settings.Magnifier = 1;
    Add("hot key to frozen screen with the loupe on", Median(hotKeyToFrozenScreen));
    Target("hot-key-to-frozen-screen-loupe", "<= 1.5 x BitBlt", 1.5 * bitBltMs);
    Settings.Magnifier = 0;
    // Its two halves: reading the screen, and putting the frozen picture back on it.
    Add("  of it: Grab of the screen into the snapshot", Median([&] { return Time([&] { app.snapshot.Grab(); }); }));
    Add("  of it: ShowWindow, the paint of the frozen screen, GdiFlush", Median([&] {
            app.state = Armed;
            const double ms = Time([&] {
                ShowWindow(app.captureWindow, SW_SHOW);
                UpdateWindow(app.captureWindow);
                GdiFlush();
            });
            app.CancelCapture();
            PumpMessages(50);
            return ms;
        }));
    DestroyWindow(app.ownerWindow);
    PumpMessages(200);
}

// The loupe's scene on the benchmark's one screen at 96 dpi, for a pointer set by MoveWithLoupe.
LoupeScene ScreenLoupeScene(const ScreenSnapshot& snapshot) {
    LoupeScene scene = {};
    scene.direction = POINT{1, 1};
    scene.monitor = RECT{0, 0, snapshot.width, snapshot.height};
    scene.dpi = 96;
    return scene;
}

// A pointer move during a drag with the loupe shown, as the tool makes it: the selection's move,
// then the loupe's at the pointer with the snip's size in its readout.
void MoveWithLoupe(HWND window, ScreenSnapshot& snapshot, SelectionBase& selection, Loupe& loupe, LoupeScene scene,
                   int x, int y) {
    selection.Move(window, x, y);
    const Gdiplus::Rect bounds = selection.Bounds();
    const SIZE size = {bounds.Width + 1, bounds.Height + 1};
    scene.pointer = POINT{x, y};
    scene.position = scene.pointer;
    scene.size = &size;
    loupe.ShowOn(window, snapshot, &selection, scene);
}

void MeasureRectangle(HWND window, ScreenSnapshot& snapshot, RectSelection& rect) {
    Add("rectangle Begin (16-bit tinted copy)", Median([&] {
            RectSelection selection;
            selection.snapshot = &snapshot;
            const double ms = Time([&] { selection.Begin(window, 300, 300); });
            selection.Reset();
            return ms;
        }));
    Target("begin", "<= 5 x memcpy", 5 * memcpyMs);
    const size_t tintBytes = static_cast<size_t>(snapshot.width) * snapshot.height * 2;
    Add("  platform: new memory of 2 bytes per screen pixel, written once (its page faults)", Median([&] {
            BYTE* memory = nullptr;
            const double ms = Time([&] {
                memory = new (std::nothrow) BYTE[tintBytes];
                if (memory) std::memset(memory, 0x5A, tintBytes);
            });
            const bool made = memory != nullptr;
            delete[] memory;
            return made ? ms : kNotMeasured;
        }));

    rect.snapshot = &snapshot;
    rect.targetWindow = window;
    rect.Begin(window, kSnipX, kSnipY);
    rect.Move(window, 700, 500);
    const double redraw = Median([&] {
        HDC dc = GetDC(window);
        const double ms = Time([&] { rect.Redraw(dc); });
        ReleaseDC(window, dc);
        return ms;
    });
    int step = 0;
    Add("rectangle Move, 1-pixel step", Median(
                                            [&] {
                                                const int x = 700 + (++step % 2);
                                                return Time([&] { rect.Move(window, x, 500); });
                                            },
                                            4 * repetitions));
    Target("move-1px", "<= 1% of Redraw", redraw / 100);
    Loupe loupe;
    const LoupeScene scene = ScreenLoupeScene(snapshot);
    Add("rectangle Move, 1-pixel step, with the loupe shown beside the pointer",
        Median(
            [&] { return Time([&] { MoveWithLoupe(window, snapshot, rect, loupe, scene, 700 + (++step % 2), 500); }); },
            4 * repetitions));
    Target("move-1px-loupe", "<= 1 ms", 1.0);
    Add("rectangle Move, 100-pixel step", Median([&] {
            const int x = 700 + 100 * (++step % 2);
            return Time([&] { rect.Move(window, x, 500); });
        }));
    Add("full-window repaint (Redraw) during the drag, for comparison", redraw);
    // What drawing anything at all on the window costs, through GDI+ and through GDI.
    Gdiplus::Bitmap one(1, 1, PixelFormat32bppRGB);
    Add("  platform: a GDI+ graphics on the window and one DrawImage of a 1 x 1 bitmap",
        Median(
            [&] {
                return Time([&] {
                    Gdiplus::Graphics graphics(window);
                    graphics.DrawImage(&one, 5, 5, 1, 1);
                });
            },
            4 * repetitions));
    const std::vector<uint32_t> column(kSnipHeight, 0x00123456);
    const BITMAPINFO columnInfo = TopDownDibInfo(1, kSnipHeight);
    Add("  platform: GetDC, SetDIBitsToDevice of a 1 x 600 column, ReleaseDC",
        Median(
            [&] {
                return Time([&] {
                    HDC dc = GetDC(window);
                    SetDIBitsToDevice(dc, 5, 5, 1, kSnipHeight, 0, 0, 0, kSnipHeight, column.data(), &columnInfo,
                                      DIB_RGB_COLORS);
                    ReleaseDC(window, dc);
                });
            },
            4 * repetitions));
    rect.End(window, kSnipX + kSnipWidth - 1, kSnipY + kSnipHeight - 1);
}

POINT LoopPoint(int i, int count) {
    const double angle = 2 * kPi * i / count;
    return POINT{static_cast<LONG>(std::lround(kSnipX + kSnipWidth / 2.0 + kSnipWidth / 2.0 * std::cos(angle))),
                 static_cast<LONG>(std::lround(kSnipY + kSnipHeight / 2.0 + kSnipHeight / 2.0 * std::sin(angle)))};
}

// A loop around nearly the whole screen: the superellipse |x|^8 + |y|^8 = 1 inside the screen less
// a margin of 4 pixels, which keeps to within a few per cent of its corners.
POINT ScreenLoopPoint(int i, int count, int width, int height) {
    const double angle = 2 * kPi * i / count;
    auto lean = [](double v) { return (v < 0 ? -1 : 1) * std::pow(std::fabs(v), 0.25); };
    const double halfWidth = width / 2.0 - 4, halfHeight = height / 2.0 - 4;
    return POINT{static_cast<LONG>(std::lround(width / 2.0 + halfWidth * lean(std::cos(angle)))),
                 static_cast<LONG>(std::lround(height / 2.0 + halfHeight * lean(std::sin(angle))))};
}

void MeasureFreehand(HWND window, ScreenSnapshot& snapshot, FreehandSelection& freehand) {
    freehand.snapshot = &snapshot;
    freehand.targetWindow = window;
    const int points = 720;
    std::vector<double> moves;
    for (int i = 0; i <= points; ++i) {
        const POINT p = LoopPoint(i, points);
        if (i == 0) {
            freehand.Begin(window, p.x, p.y);
        } else if (i < points) {
            moves.push_back(Time([&] { freehand.Move(window, p.x, p.y); }));
        } else {
            freehand.End(window, p.x, p.y);
        }
    }
    Pump();
    Add("freehand Move, one segment of about 4 pixels", MedianOf(moves));
    // The same loop drawn again with the loupe shown: its old place gets the outline back, which
    // GDI+ draws whole.
    Loupe loupe;
    const LoupeScene scene = ScreenLoupeScene(snapshot);
    moves.clear();
    for (int i = 0; i <= points; ++i) {
        const POINT p = LoopPoint(i, points);
        if (i == 0) {
            freehand.Begin(window, p.x, p.y);
        } else if (i < points) {
            moves.push_back(Time([&] { MoveWithLoupe(window, snapshot, freehand, loupe, scene, p.x, p.y); }));
        } else {
            freehand.End(window, p.x, p.y);
        }
    }
    Pump();
    Add("freehand Move, one segment, with the loupe shown (median over the loop of 720 points)", MedianOf(moves));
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

// The parts of CopyToClipboard one by one, then the whole. The first target is for the copy without
// its JPEG write: the sum of the other parts, the snippet's extraction included; the second for the
// whole copy, whose JPEG is written on a worker thread while the formats are made.
void MeasureCopy(const std::string& shape, const std::string& key, HWND window, SelectionBase& selection,
                 double extractMs) {
    Gdiplus::Bitmap* image = selection.ExtractImage();
    // The device bitmap is made from the rows of the snippet's CF_DIB block, as in the copy.
    HGLOBAL sampleDib = ImageHasPixels(image) ? MakeClipboardDib(image) : nullptr;
    const auto* sampleRows = sampleDib ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(sampleDib)) : nullptr;
    const bool made = sampleRows != nullptr;
    const std::string prefix = "CopyToClipboard, " + shape + ": ";
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring jpegPath = std::wstring(folder) + L"fenrik-bench.jpg";

    // As the copy writes it: from the rows of a CF_DIB block, on the worker thread, to the next of
    // the rotating temporary names.
    const double jpeg = Add(prefix + "JPEG write (from the CF_DIB rows, on its worker thread)", Median([&] {
                                HGLOBAL dib = made ? MakeClipboardDib(image) : nullptr;
                                wchar_t path[MAX_PATH];
                                double ms = kNotMeasured;
                                bool written = false;
                                // The whole write, however long it takes.
                                if (dib && MakeTempJpegPath(path, MAX_PATH))
                                    ms = Time([&] {
                                        JpegWriter writer(dib, path);
                                        dib = writer.Finish(INFINITE, &written);
                                    });
                                if (dib) GlobalFree(dib);
                                return written ? ms : kNotMeasured;
                            }));
    Add("  for comparison: SaveTempJpeg of the 32-bit snippet itself", Median([&] {
            wchar_t path[MAX_PATH];
            bool written = false;
            const double ms = made && MakeTempJpegPath(path, MAX_PATH)
                                  ? Time([&] { written = SaveTempJpeg(image, path); })
                                  : kNotMeasured;
            return written ? ms : kNotMeasured;
        }));
    const double html = Add(prefix + "\"HTML Format\" made (the address search and the text)", Median([&] {
                                HGLOBAL block = nullptr;
                                const double ms = Time([&] { block = selection.MakeHtmlFragment(jpegPath.c_str()); });
                                if (!block) return kNotMeasured;
                                GlobalFree(block);
                                return ms;
                            }));
    const double bitmap = Add(prefix + "CF_BITMAP made", Median([&] {
                                  HBITMAP handle = nullptr;
                                  const double ms =
                                      made ? Time([&] { handle = MakeClipboardBitmap(window, sampleRows); }) : 0;
                                  if (!handle) return kNotMeasured;
                                  DeleteObject(handle);
                                  return ms;
                              }));
    const double dib = Add(prefix + "CF_DIB made", Median([&] {
                               HGLOBAL block = nullptr;
                               const double ms = made ? Time([&] { block = MakeClipboardDib(image); }) : 0;
                               if (!block) return kNotMeasured;
                               GlobalFree(block);
                               return ms;
                           }));
    const UINT htmlFormat = RegisterClipboardFormatA("HTML Format");
    const double publish =
        Add(prefix + "OpenClipboard, EmptyClipboard, the three SetClipboardData, CloseClipboard", Median([&] {
                HGLOBAL htmlBlock = made ? selection.MakeHtmlFragment(jpegPath.c_str()) : nullptr;
                HBITMAP bitmapHandle = made ? MakeClipboardBitmap(window, sampleRows) : nullptr;
                HGLOBAL dibBlock = made ? MakeClipboardDib(image) : nullptr;
                bool opened = false;
                const double ms = Time([&] {
                    if (!(opened = OpenClipboard(window) != 0)) return;
                    EmptyClipboard();
                    HandOverBlock(htmlFormat, htmlBlock);
                    HandOverBitmap(CF_BITMAP, bitmapHandle);
                    HandOverBlock(CF_DIB, dibBlock);
                    CloseClipboard();
                });
                if (opened) return ms;
                if (htmlBlock) GlobalFree(htmlBlock);
                if (bitmapHandle) DeleteObject(bitmapHandle);
                if (dibBlock) GlobalFree(dibBlock);
                return kNotMeasured;
            }));
    if (sampleRows) GlobalUnlock(sampleDib);
    if (sampleDib) GlobalFree(sampleDib);
    delete image;

    const bool measured = made && extractMs >= 0 && jpeg >= 0 && html >= 0 && bitmap >= 0 && dib >= 0 && publish >= 0;
    const double rest = measured ? extractMs + html + bitmap + dib + publish : kNotMeasured;
    Add(prefix + "without the JPEG write (ExtractImage and the rest)", rest);
    Target("copy-rest-" + key, "<= 1 x JPEG write", jpeg);
    Add(prefix + "the whole copy", Median([&] {
            CopyOutcome outcome = CopyOutcome::NotPublished;
            const double ms = made ? Time([&] { outcome = selection.CopyToClipboard(window); }) : kNotMeasured;
            return outcome == CopyOutcome::Published ? ms : kNotMeasured;
        }));
    Target("copy-" + key, "<= 1.25 x the larger of JPEG write and the rest",
           measured ? 1.25 * std::max(jpeg, rest) : 0);
    // Not part of the copy: the clipboard's PNG is made only when a program asks for it.
    Add(prefix + "PNG made when a program asks for it (the extraction, the encoding, SetClipboardData)",
        Median([&] {
            if (!made || !OpenClipboard(window)) return kNotMeasured;
            EmptyClipboard();
            ClipboardPng png;
            png.Offer(&selection);
            const double ms = Time([&] { png.Render(PngClipboardFormat()); });
            const bool rendered = !png.offered();
            png.Forget();
            CloseClipboard();
            return rendered ? ms : kNotMeasured;
        }));
}

// The copy of a rectangle over the whole screen and of a freehand loop around nearly all of it.
void MeasureWholeScreenCopies(HWND window, ScreenSnapshot& snapshot, int width, int height) {
    RectSelection rect;
    rect.snapshot = &snapshot;
    rect.targetWindow = window;
    rect.Begin(window, 0, 0);
    rect.End(window, width - 1, height - 1);
    const double rectExtract = MeasureExtract("ExtractImage, rectangle of the whole screen", rect);
    MeasureCopy("rectangle of the whole screen", "screen-rect", window, rect, rectExtract);
    rect.Reset();

    auto* freehand = new (std::nothrow) FreehandSelection;
    if (!freehand) return;
    freehand->snapshot = &snapshot;
    freehand->targetWindow = window;
    const int points = 2000;
    for (int i = 0; i <= points; ++i) {
        const POINT p = ScreenLoopPoint(i, points, width, height);
        if (i == 0) {
            freehand->Begin(window, p.x, p.y);
        } else if (i < points) {
            freehand->Move(window, p.x, p.y);
        } else {
            freehand->End(window, p.x, p.y);
        }
    }
    Pump();
    const double freehandExtract =
        MeasureExtract("ExtractImage, freehand loop around nearly the whole screen", *freehand);
    MeasureCopy("freehand loop around nearly the whole screen", "screen-freehand", window, *freehand, freehandExtract);
    freehand->Reset();
    delete freehand;
}

// What the platform takes to accept a finished format, the conversions of the tool's own done.
void MeasureClipboardPlatform(HWND window) {
    auto timedOnClipboard = [&](auto make, UINT format) {
        return Median([&] {
            HANDLE data = make();
            if (!data || !OpenClipboard(window)) return kNotMeasured;
            EmptyClipboard();
            const double ms = Time([&] { SetClipboardData(format, data); });
            CloseClipboard();
            return ms;
        });
    };
    Add("  platform: SetClipboardData(CF_BITMAP) of a finished 1000 x 600 device bitmap",
        timedOnClipboard(
            [&] {
                HDC screen = GetDC(window);
                HBITMAP bitmap = CreateCompatibleBitmap(screen, kSnipWidth, kSnipHeight);
                ReleaseDC(window, screen);
                return static_cast<HANDLE>(bitmap);
            },
            CF_BITMAP));
    Add("  platform: SetClipboardData(CF_DIB) of a finished 1000 x 600 block",
        timedOnClipboard(
            [&] {
                const size_t size = sizeof(BITMAPINFOHEADER) + DibRowLength(kSnipWidth) * kSnipHeight;
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
                auto* header = block ? static_cast<BITMAPINFOHEADER*>(GlobalLock(block)) : nullptr;
                if (header) {
                    header->biSize = sizeof *header;
                    header->biWidth = kSnipWidth;
                    header->biHeight = kSnipHeight;
                    header->biPlanes = 1;
                    header->biBitCount = 24;
                    GlobalUnlock(block);
                }
                return static_cast<HANDLE>(block);
            },
            CF_DIB));
}

void MeasureSaves(SelectionBase& selection) {
    static const char* const kTypes[][2] = {
        {"image/bmp", "bmp"}, {"image/jpeg", "jpg"}, {"image/gif", "gif"}, {"image/tiff", "tif"}, {"image/png", "png"}};
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    for (const auto& type : kTypes) {
        const std::string extension = type[1];
        const std::wstring path =
            std::wstring(folder) + L"fenrik-bench." + std::wstring(extension.begin(), extension.end());
        Add(std::string("SaveImageAs, rectangle, ") + type[1],
            Median(
                [&] {
                    bool saved = false;
                    const double ms = Time([&] { saved = selection.SaveImageAs(path.c_str(), type[0]); });
                    return saved ? ms : kNotMeasured;
                },
                std::min(repetitions, 5)));
        DeleteFileW(path.c_str());
    }
    Add("  of the GIF: the 8-bit indexed copy made for it", Median([&] {
            Gdiplus::Bitmap* image = selection.ExtractImage();
            Gdiplus::Bitmap* indexed = nullptr;
            const double ms = ImageHasPixels(image) ? Time([&] { indexed = MakeIndexedCopy(image); }) : kNotMeasured;
            delete indexed;
            delete image;
            return ms;
        }));
}

// The processor time of the tool's process as Linux counts it, under Wine, where GetProcessTimes of
// another process goes on growing by about 10 ms a second while that process sleeps in GetMessage
// (its own /proc/<pid>/stat shows no time at all). The process is found by its command line, whose
// first word is the program's full Windows path: other copies of the tool, built elsewhere and run
// by other Wine prefixes on the same machine, have other paths. -1 without /proc, which leaves
// GetProcessTimes.
double LinuxCpuSeconds(const std::string& programPath) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    double seconds = -1;
    do {
        const std::string pid = found.cFileName;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        char line[4096] = {};
        FILE* cmdline = std::fopen(("Z:\\proc\\" + pid + "\\cmdline").c_str(), "rb");
        if (!cmdline) continue;
        const size_t length = std::fread(line, 1, sizeof line - 1, cmdline);
        std::fclose(cmdline);
        // Arguments are separated by NULs; the program is the first.
        line[length] = '\0';
        if (lstrcmpiA(line, programPath.c_str()) != 0) continue;
        FILE* stat = std::fopen(("Z:\\proc\\" + pid + "\\stat").c_str(), "rb");
        if (!stat) continue;
        const size_t statLength = std::fread(line, 1, sizeof line - 1, stat);
        std::fclose(stat);
        line[statLength] = '\0';
        // Fields 14 and 15, user and system time in clock ticks of 1/100 s, follow the ")" that ends
        // the second field, the program's name.
        const char* rest = std::strrchr(line, ')');
        unsigned long user = 0, system = 0;
        if (rest && std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) == 2)
            seconds = (user + system) / 100.0;
        break;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return seconds;
}

double CpuSeconds(HANDLE process) {
    const double counted = LinuxCpuSeconds(BuiltProgramPath("fenrik.exe"));
    if (counted >= 0) return counted;
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The real tool: rectangle and freehand snips of the benchmark's size, then its peak working set,
// and the processor time it takes while it waits in the tray (read on its own: reading another
// process's memory map under Wine runs code in that process).
void MeasureTool(int width, int height, double platformMb, double shownWindowBpx) {
    DeleteSettingsKey();
    FenrikProcess fenrik;
    if (!fenrik.Start()) {
        std::printf("fenrik.exe did not start\n");
        return;
    }
    const ProcessFigures started = MeasureProcess(fenrik.process());
    std::vector<POINT> loop;
    for (int i = 0; i <= 72; ++i) loop.push_back(LoopPoint(i, 72));
    for (int snip = 0; snip < 4; ++snip) {
        PumpMessages(300);
        TapKey(VK_F11);
        WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); });
        if (snip % 2 == 0) {
            XDrag(kSnipX, kSnipY, kSnipX + kSnipWidth - 1, kSnipY + kSnipHeight - 1, 20, true);
        } else {
            XDragPath(loop.data(), static_cast<int>(loop.size()), false);
        }
        WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); }, 10000);
    }
    PumpMessages(1000);
    const ProcessFigures afterSnips = MeasureProcess(fenrik.process());
    PumpMessages(2000);
    const double cpuBefore = CpuSeconds(fenrik.process());
    PumpMessages(10000);
    const double idleCpu = (CpuSeconds(fenrik.process()) - cpuBefore) * 1000;
    fenrik.Exit();

    const double pixels = static_cast<double>(width) * height;
    const double peak = static_cast<double>(afterSnips.peakWorkingSet);
    Add("fenrik.exe working set at start-up, before any capture", static_cast<double>(started.peakWorkingSet) / 1e6,
        "MB");
    Add("fenrik.exe peak working set after 4 snips", peak > 0 ? peak / 1e6 : kNotMeasured, "MB");
    Target("peak-memory", "<= 10 B/px + 20 MB", (10 * pixels + 20e6) / 1e6);
    Add("fenrik.exe peak working set per screen pixel", peak > 0 ? peak / pixels : kNotMeasured, "B/px");
    Add("fenrik.exe peak above the start-up working set, per screen pixel",
        peak > 0 ? (peak - static_cast<double>(started.peakWorkingSet)) / pixels : kNotMeasured, "B/px");
    Add("fenrik.exe peak less the working set a Wine process starts with (the platform row below)",
        peak > 0 && platformMb >= 0 ? peak / 1e6 - platformMb : kNotMeasured, "MB");
    Target("peak-above-platform", "<= 10 B/px + 20 MB", (10 * pixels + 20e6) / 1e6);
    Add("fenrik.exe peak less the working set a Wine process starts with, per screen pixel",
        peak > 0 && platformMb >= 0 ? (peak - platformMb * 1e6) / pixels : kNotMeasured, "B/px");
    Target("peak-above-platform-per-pixel", "<= 10 B/px", 10);
    Add("  platform: working set of the benchmark process at entry, before its first statement", platformMb, "MB");
    Add("  platform: working set added by showing a full-screen window and filling it once", shownWindowBpx, "B/px");
    Add("fenrik.exe private bytes, idle after the snips", static_cast<double>(afterSnips.privateBytes) / 1e6, "MB");
    Add("fenrik.exe processor time in 10 s idle in the tray", idleCpu, "ms");
    Target("idle-cpu", "none (no timer, no polling)", 0);
}

double WorkingSetMb() {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    return GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)
               ? static_cast<double>(memory.WorkingSetSize) / 1e6
               : kNotMeasured;
}

// The working set that a shown full-screen window adds to the process that owns it, per screen
// pixel: Wine keeps the window's pixels in the process.
double ShownWindowBytesPerPixel(int width, int height) {
    HWND window = CreateScreenPopup(width, height);
    PumpMessages(200);
    const double hidden = WorkingSetMb();
    ShowWindow(window, SW_SHOW);
    HDC dc = GetDC(window);
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    ReleaseDC(window, dc);
    PumpMessages(300);
    const double shown = WorkingSetMb();
    DestroyWindow(window);
    PumpMessages(200);
    return hidden < 0 || shown < 0 ? kNotMeasured : (shown - hidden) * 1e6 / (static_cast<double>(width) * height);
}

// One line per target, for a run to be judged without reading the table, e.g.
// "target grab 1920x1080 measured=10.3ms limit=32.3ms met=yes".
void PrintTargetLines(int width, int height) {
    for (const Row& row : rows) {
        if (row.key.empty()) continue;
        const std::string measured = row.value < 0 ? "n/a" : Format("%.3f", row.value) + row.unit;
        const char* met = row.met == 1 ? "yes" : (row.met == 0 ? "no" : "n/a");
        std::printf("target %s %dx%d measured=%s limit=%s%s met=%s\n", row.key.c_str(), width, height, measured.c_str(),
                    Format("%.3f", row.limit).c_str(), row.unit, met);
    }
    std::fflush(stdout);
}

void WriteMarkdown(const char* path, int width, int height) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fprintf(file, "### %d \xC3\x97 %d\n\n", width, height);
    std::fprintf(file, "| operation | median | \xC3\x97 memcpy | target | met |\n|---|---:|---:|---|---|\n");
    for (const Row& row : rows) {
        const bool milliseconds = std::strcmp(row.unit, "ms") == 0;
        const std::string value =
            row.value < 0 ? "n/a" : Format(milliseconds ? "%.3f" : "%.1f", row.value) + " " + row.unit;
        const std::string ratio = row.value < 0 || !milliseconds || memcpyMs <= 0 || row.name.find("fenrik.exe") == 0
                                      ? ""
                                      : Format("%.2f", row.value / memcpyMs);
        const char* met = row.met == 1 ? "yes" : (row.met == 0 ? "**no**" : "");
        std::fprintf(file, "| %s | %s | %s | %s | %s |\n", row.name.c_str(), value.c_str(), ratio.c_str(),
                     row.target.c_str(), met);
    }
    std::fprintf(file, "\n");
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    const double entryWorkingSet = WorkingSetMb();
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
    // First, while the process holds no window pixels of its own yet.
    const double shownWindow = ShownWindowBytesPerPixel(width, height);
    {
        if (std::getenv("FENRIK_BENCH_TOOL_ONLY")) {
            MeasureTool(width, height, entryWorkingSet, shownWindow);
            PrintTargetLines(width, height);
            Gdiplus::GdiplusShutdown(token);
            return 0;
        }
        HWND window = CreateScreenWindow(width, height);
        ScreenSnapshot snapshot;
        snapshot.Allocate(window, width, height);
        const double bitBlt = MeasureBaselinesAndGrab(width, height, snapshot);
        MeasureHotKeyToFrozenScreen(bitBlt);
        RectSelection rect;
        auto* freehand = new (std::nothrow) FreehandSelection;  // 40 KB of points: not on the stack
        if (!freehand) return 1;
        MeasureRectangle(window, snapshot, rect);
        MeasureFreehand(window, snapshot, *freehand);
        const double rectExtract = MeasureExtract("ExtractImage, rectangle 1000 x 600", rect);
        const double freehandExtract = MeasureExtract("ExtractImage, freehand loop 1000 x 600", *freehand);
        MeasureCopy("rectangle", "1000x600-rect", window, rect, rectExtract);
        MeasureCopy("freehand", "1000x600-freehand", window, *freehand, freehandExtract);
        MeasureWholeScreenCopies(window, snapshot, width, height);
        MeasureClipboardPlatform(window);
        MeasureSaves(rect);
        rect.Reset();
        freehand->Reset();
        delete freehand;
        snapshot.Release();
        DestroyWindow(window);
        PumpMessages(300);
    }
    MeasureTool(width, height, entryWorkingSet, shownWindow);
    PrintTargetLines(width, height);
    if (markdown) WriteMarkdown(markdown, width, height);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
