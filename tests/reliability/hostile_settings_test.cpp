// Hostile values in the registry, every out-of-range and wrong-type case of the settings store:
// the tool starts, snips, and uses for each value what loading makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "settings/settings_store.h"
#include "tests/reliability/snips.h"
#include "tests/support/process_figures.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/pattern_window.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/registry.h"
#include "tests/support/save_recorder.h"
#include "tests/support/settings_guard.h"

namespace {

// One registry value as stored: the type and the bytes are set separately, so a row can pair a
// type with data of the wrong size, such as a REG_DWORD of two bytes or of none.
struct RawValue {
    const char* name;
    DWORD type;
    std::vector<uint8_t> bytes;
};

// Lowest byte first, the order in which REG_DWORD data is stored: 0x12345678 becomes 78 56 34 12.
std::vector<uint8_t> Dword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// The terminating NUL is part of the data, so "7" gives the two bytes 37 00. Copying ends at the
// first NUL in the text.
std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + strlen(text) + 1); }

struct HostileCase {
    const char* name;
    std::vector<RawValue> values;
    // What the tool must make of them.
    int penWidth;
    // Shows in the snip only when penWidth is above 0; with a width of 0 there is no frame to
    // compare.
    COLORREF penColor;
    bool rectangleNeedsShift;  // SelectMode other than 2
    bool html;                 // IfIncludeURL non-zero
    uint32_t jpegQuality;      // as the encoder gets it
    UINT hotKeyModifiers;      // the combination the tool holds; no key code: none
    UINT hotKeyVk;
};

// googletest finds this by argument-dependent lookup and prints the row's name in place of a dump
// of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Numbers out of range are clamped or masked: a pen width of 0x80000000 counts as negative and
// gives 0, while the same JPEG quality counts as large and gives 100. A colour loses its top byte,
// so 0x12345678 is red 0x78, green 0x56, blue 0x34. A type other than REG_DWORD gives the default:
// width 4, red, HTML on, quality 90, F11. A short REG_DWORD is filled up with zero bytes: FF FF
// becomes 0x0000FFFF, yellow, and an empty one is 0.
const HostileCase kCases[] = {
    {"LowestNumbers",
     {{"PenWidth", REG_DWORD, Dword(0x80000000)},
      {"PenColor", REG_DWORD, Dword(0xFFFFFFFF)},
      {"IfIncludeURL", REG_DWORD, Dword(0x80000000)},
      {"JpegQuality", REG_DWORD, Dword(0x80000000)},
      {"HotKey", REG_DWORD, Dword(0xFFFFFFFF)},
      {"SelectMode", REG_DWORD, Dword(0x80000000)}},
     0,
     RGB(255, 255, 255),
     true,
     true,
     100,
     MOD_ALT | MOD_CONTROL | MOD_SHIFT,
     0xFF},
    {"JustAboveTheRange",
     {{"PenWidth", REG_DWORD, Dword(101)},
      {"PenColor", REG_DWORD, Dword(0xFF00FF00)},
      {"IfIncludeURL", REG_DWORD, Dword(0)},
      {"JpegQuality", REG_DWORD, Dword(101)},
      {"HotKey", REG_DWORD, Dword(0)},
      {"SelectMode", REG_DWORD, Dword(3)}},
     100,
     RGB(0, 255, 0),
     true,
     false,
     100,
     0,
     0},
    {"HighestNumbers",
     {{"PenWidth", REG_DWORD, Dword(0x7FFFFFFF)},
      {"PenColor", REG_DWORD, Dword(0x12345678)},
      {"IfIncludeURL", REG_DWORD, Dword(5)},
      {"JpegQuality", REG_DWORD, Dword(0xFFFFFFFF)},
      {"HotKey", REG_DWORD, Dword(0x0000FFFF)},
      {"SelectMode", REG_DWORD, Dword(0xFFFFFFFF)}},
     100,
     RGB(0x78, 0x56, 0x34),
     true,
     true,
     100,
     MOD_ALT | MOD_CONTROL | MOD_SHIFT,
     0xFF},
    {"Texts",
     {{"PenWidth", REG_SZ, Text("7")},
      {"PenColor", REG_EXPAND_SZ, Text("255")},
      {"IfIncludeURL", REG_MULTI_SZ, Text("0\0")},
      {"JpegQuality", REG_DWORD_BIG_ENDIAN, Dword(0x32000000)},
      {"HotKey", REG_NONE, Dword(0x7B)},
      {"SelectMode", REG_SZ, Text("2")}},
     4,
     RGB(255, 0, 0),
     true,
     true,
     90,
     0,
     VK_F11},
    {"RawBytes",
     {{"PenWidth", REG_BINARY, Dword(7)},
      {"PenColor", REG_BINARY, Dword(0x00FF0000)},
      {"IfIncludeURL", REG_BINARY, Dword(0)},
      {"JpegQuality", REG_BINARY, Dword(5)},
      {"HotKey", REG_BINARY, Dword(0x7B)},
      {"SelectMode", REG_BINARY, Dword(2)}},
     4,
     RGB(255, 0, 0),
     true,
     true,
     90,
     0,
     VK_F11},
    {"SixtyFourBitNumbers",
     {{"PenWidth", REG_QWORD, {7, 0, 0, 0, 0, 0, 0, 0}},
      {"PenColor", REG_QWORD, {0, 0, 0xFF, 0, 0, 0, 0, 0}},
      {"IfIncludeURL", REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"JpegQuality", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}},
      {"HotKey", REG_QWORD, {0x7B, 0, 0, 0, 0, 0, 0, 0}},
      {"SelectMode", REG_QWORD, {2, 0, 0, 0, 0, 0, 0, 0}}},
     4,
     RGB(255, 0, 0),
     true,
     true,
     90,
     0,
     VK_F11},
    {"ShortNumbers",
     {{"PenWidth", REG_DWORD, {6, 0}},
      {"PenColor", REG_DWORD, {0xFF, 0xFF}},
      {"IfIncludeURL", REG_DWORD, {0, 0}},
      {"JpegQuality", REG_DWORD, {50, 0}},
      {"HotKey", REG_DWORD, {0x7A, 0}},
      {"SelectMode", REG_DWORD, {2, 0}}},
     6,
     RGB(255, 255, 0),
     false,
     false,
     50,
     0,
     VK_F11},
    {"EmptyNumbers",
     {{"PenWidth", REG_DWORD, {}},
      {"PenColor", REG_DWORD, {}},
      {"IfIncludeURL", REG_DWORD, {}},
      {"JpegQuality", REG_DWORD, {}},
      {"HotKey", REG_DWORD, {}},
      {"SelectMode", REG_DWORD, {}}},
     0,
     RGB(0, 0, 0),
     true,
     false,
     0,
     0,
     0},
};

// Press (100, 100), release (299, 199): 200 x 100 pixels framed by the pen, over the pattern.
constexpr int kPatternX = 60, kPatternY = 60;
// Both ends belong to the selection: 299 - 100 + 1 = 200 wide and 199 - 100 + 1 = 100 high.
constexpr POINT kDrag[] = {{100, 100}, {200, 150}, {299, 199}};

// Another program cannot take the combination that the running tool holds, and F11 stays free
// when the tool took another one.
void ExpectTheToolHoldsOnly(UINT modifiers, UINT vk) {
    // A never-shown window to own the test's own registrations, which are told apart by the ids 1
    // and 2.
    HWND probe = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Rows without a key code have no combination to try, so for them only the F11 check below
    // runs.
    if (vk) {
        EXPECT_FALSE(RegisterHotKey(probe, 1, modifiers, vk))
            << "modifiers " << modifiers << " with key " << vk << " are free: the tool did not take them";
    }
    if (vk != VK_F11 || modifiers != 0) {
        EXPECT_TRUE(RegisterHotKey(probe, 2, 0, VK_F11)) << "F11 is taken: the tool holds the default instead";
    }
    // Whichever registration succeeded must be given back, or F11 would stay taken for the tool
    // started by the next case. For an id that was not registered the call merely fails.
    UnregisterHotKey(probe, 1);
    UnregisterHotKey(probe, 2);
    DestroyWindow(probe);
}

// The quality is what the tool hands to the JPEG encoder, read where it does so: in this process,
// loaded from the same registry values, on a copy of the code's own snippet. Wine's encoder
// ignores the quality, so the written file does not show it.
void ExpectTheEncoderGetsTheQuality(uint32_t quality) {
    const SettingsGuard settings;
    // Must run while the row's values are still in the registry, so before TearDown, and ahead of
    // the copy that uses the loaded quality.
    LoadSettings();
    const TestTempDirectory temp;
    const SaveRecorder recorder;
    // A fatal failure here leaves only this function, not the calling test.
    ASSERT_TRUE(recorder.installed());
    FixedSelection selection;
    selection.color = PatternColor;
    HWND owner = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    selection.CopyToClipboard(owner);
    // The save may come after CopyToClipboard has returned, so the recorded values are read only
    // once a save has been counted.
    EXPECT_TRUE(WaitUntil([] { return lastSave.count > 0; }, 10000)) << "no JPEG was written";
    EXPECT_TRUE(lastSave.withParameters);
    EXPECT_EQ(lastSave.value, quality);
    DestroyWindow(owner);
}

class HostileSettingsTest : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    // Runs after a fatal assertion too, so a failed case leaves no hostile values to the next one.
    void TearDown() override { DeleteSettingsKey(); }
};

TEST_P(HostileSettingsTest, TheToolStartsAndSnipsWithWhatLoadingMakesOfThem) {
    const HostileCase& c = GetParam();
    // All values are in place before the tool starts, as its start with them is what is tested.
    for (const RawValue& value : c.values)
        WriteRawValue(value.name, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
    PatternWindow pattern(kPatternX, kPatternY, 400, 300);
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    PumpMessages(300);
    // Has to come before the key press below: the probe may hold F11 for a moment and gives it
    // back on return.
    ExpectTheToolHoldsOnly(c.hotKeyModifiers, c.hotKeyVk);
    // What is read from the clipboard later can then only stem from this snip.
    EmptyTheClipboard();
    // F11 when that is the hot key loaded; otherwise the tray icon's press, as the hot key may be
    // one no keyboard gives.
    if (c.hotKeyVk == VK_F11 && c.hotKeyModifiers == 0) {
        TapKey(VK_F11);
    } else {
        PostMessageA(fenrik.captureWindow(), WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    }
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    // The 3 is the number of points in kDrag.
    ASSERT_TRUE(DragAndPublish(fenrik.captureWindow(), kDrag, 3, c.rectangleNeedsShift));

    Pixels dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    const int p = c.penWidth;
    // The frame lies outside the selection, once on each side: width 4 gives 208 x 108 pixels,
    // width 100 gives 400 x 300.
    ASSERT_EQ(dib.width, 200 + 2 * p);
    ASSERT_EQ(dib.height, 100 + 2 * p);
    int mismatches = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            // With p = 4, columns 0 to 3 and 204 to 207 are frame. With p = 0 no pixel is.
            const bool frame = x < p || y < p || x >= 200 + p || y >= 100 + p;
            // Image pixel (p, p) is screen point (100, 100), which is (40, 40) in the pattern
            // window placed at (60, 60).
            const COLORREF expected =
                frame ? c.penColor : PatternColor(100 - p + x - kPatternX, 100 - p + y - kPatternY);
            // Counted rather than asserted one by one, so a wrong image gives one failure and not
            // thousands.
            if (dib.at(x, y) != expected) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    // Registering a format name again returns the id it already has, so the id found here matches
    // the one the tool's process put on the clipboard.
    const std::vector<UINT> formats = ClipboardFormats();
    const bool hasHtml =
        std::find(formats.begin(), formats.end(), RegisterClipboardFormatA("HTML Format")) != formats.end();
    EXPECT_EQ(hasHtml, c.html);
    // "#32770" is the window class of system dialogs, message boxes included.
    EXPECT_EQ(CountWindows(fenrik.process(), "#32770", true), 0) << "no message box";
    EXPECT_TRUE(fenrik.Exit());
    ExpectTheEncoderGetsTheQuality(c.jpegQuality);
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Registry, HostileSettingsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
