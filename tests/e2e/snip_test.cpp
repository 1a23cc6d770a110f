// The first complete snip through the real fenrik.exe: hot key, Shift-drag, clipboard, temporary
// JPEG, and the same snippet saved again through the tray menu and the real save dialog.
#include <gtest/gtest.h>

#include <string>

#include "app/capture_window.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kPatternX = 60, kPatternY = 60;

// Press (100, 100), release (199, 149): the rectangle (100, 100) to (199, 149) with both ends
// inside, and a default frame of 4 red pixels around it: 108 x 58 pixels from (96, 96).
constexpr int kSnipWidth = 108, kSnipHeight = 58, kFrame = 4;

// The snip over a pattern window whose top-left corner is at (patternX, patternY).
template <int patternX, int patternY>
COLORREF FramedPattern(int x, int y) {
    if (x < kFrame || y < kFrame || x >= kSnipWidth - kFrame || y >= kSnipHeight - kFrame) return RGB(255, 0, 0);
    return PatternColor(96 + x - patternX, 96 + y - patternY);
}
constexpr ColorFunction ExpectedSnip = FramedPattern<kPatternX, kPatternY>;

// At the resolution of a plain desk and of one scaled to 150 %: the program is aware of the
// resolution, so its coordinates and pixels are the screen's own at both.
class SnipTest : public testing::TestWithParam<DWORD> {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        // The tool writes into the same temporary folder as this test's (C:\users\<user>\Temp\ under Wine).
        jpegPath_ = FirstTemporaryJpegPath();
        DeleteFileA(jpegPath_.c_str());
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
    }

    ScreenDpiSetting dpi_{GetParam()};  // for the tool, started after it
    PatternWindow pattern_{kPatternX, kPatternY, 200, 150};
    FenrikProcess fenrik_;
    std::string jpegPath_;
};

TEST_P(SnipTest, ShiftDragPublishesTheFramedRectangleThenSaveAsWritesItInTheChosenType) {
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    ASSERT_TRUE(XDrag(100, 100, 199, 149, 8, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));

    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    Pixels bitmap;
    ASSERT_TRUE(ReadClipboardBitmap(bitmap));
    EXPECT_EQ(CountMismatches(bitmap, kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    const Pixels jpeg = DecodeImageFile(jpegPath_);
    EXPECT_EQ(jpeg.width, kSnipWidth);
    EXPECT_EQ(jpeg.height, kSnipHeight);

    // "&Speichern als..." by its mnemonic; a Polish and Cyrillic name without an extension, typed as
    // Unicode keys, with the fifth type (PNG) chosen: the file gets that type and its extension.
    const std::wstring typedPath =
        Widen(TemporaryFolder()) + L"\u017C\u00F3\u0142w-\u0441\u043D\u0438\u043C\u043E\u043A";
    const std::wstring savedPath = typedPath + L".png";
    DeleteFileW(savedPath.c_str());
    PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([] { return OpenPopupMenu() != nullptr; }));
    TapKey('S');
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = VisibleDialogOf(fenrik_.process())) != nullptr; }));
    SetForegroundWindow(dialog);
    Sleep(300);
    TypeUnicodeText(typedPath);
    TapKey('T', MOD_ALT);
    for (int i = 0; i < 4; ++i) TapKey(VK_DOWN);
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return VisibleDialogOf(fenrik_.process()) == nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(savedPath); }));
    EXPECT_FALSE(FileExists(typedPath));
    EXPECT_EQ(FileStart(savedPath, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(CountMismatches(DecodeImageFile(savedPath), kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    DeleteFileW(savedPath.c_str());
}

// A tool that kept the first picture would snip the screen as it was before the change.
TEST_P(SnipTest, ACaptureAfterACancelFreezesTheScreenAsItIsThen) {
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));

    // The pattern moved: every pixel of the snipped area changes.
    constexpr int kMovedX = kPatternX + 37, kMovedY = kPatternY + 23;
    SetWindowPos(pattern_.handle(), nullptr, kMovedX, kMovedY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([] { return ScreenPixel(100, 100) == PatternColor(100 - kMovedX, 100 - kMovedY); }))
        << "the moved pattern is not shown: " << std::hex << ScreenPixel(100, 100);
    // Wine restacks the pattern on the X side only while this thread takes its messages: a capture
    // window shown before that would lie below it there.
    PumpMessages(300);
    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
    ASSERT_TRUE(XDrag(100, 100, 199, 149, 8, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, kSnipWidth, kSnipHeight, FramedPattern<kMovedX, kMovedY>), 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, SnipTest, testing::Values(96, 144),
                         [](const testing::TestParamInfo<DWORD>& info) { return std::to_string(info.param); });

}  // namespace
