// The first complete snip through the real fenrik.exe: hot key, Shift-drag, clipboard, temporary
// JPEG, and the same snippet saved again through the tray menu and the real save dialog.
#include <gtest/gtest.h>

#include <string>

#include "app/capture_window.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

constexpr int kPatternX = 60, kPatternY = 60;

// Press (100, 100), release (199, 149): the rectangle (100, 100) to (199, 149) with both ends
// inside, and a default frame of 4 red pixels around it: 108 x 58 pixels from (96, 96).
constexpr int kSnipWidth = 108, kSnipHeight = 58, kFrame = 4;

COLORREF ExpectedSnip(int x, int y) {
    if (x < kFrame || y < kFrame || x >= kSnipWidth - kFrame || y >= kSnipHeight - kFrame) return RGB(255, 0, 0);
    return PatternColor(96 + x - kPatternX, 96 + y - kPatternY);
}

std::string TempFolder() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

// The visible dialog window of the given process, if one is open.
HWND DialogOf(HANDLE process) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == GetProcessId(process) && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

class SnipTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        // The tool writes into the same temporary folder as this test's (C:\users\<user>\Temp\ under Wine).
        jpegPath_ = TempFolder() + "Fenrik0001.jpg";
        DeleteFileA(jpegPath_.c_str());
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
    }

    PatternWindow pattern_{kPatternX, kPatternY, 200, 150};
    FenrikProcess fenrik_;
    std::string jpegPath_;
};

TEST_F(SnipTest, ShiftDragPublishesTheFramedRectangleThenSaveAsWritesItInTheChosenType) {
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
    const std::wstring typedPath = Widen(TempFolder()) + L"\u017C\u00F3\u0142w-\u0441\u043D\u0438\u043C\u043E\u043A";
    const std::wstring savedPath = typedPath + L".png";
    DeleteFileW(savedPath.c_str());
    PostMessageA(fenrik_.captureWindow(), WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([] { return OpenPopupMenu() != nullptr; }));
    TapKey('S');
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = DialogOf(fenrik_.process())) != nullptr; }));
    SetForegroundWindow(dialog);
    Sleep(300);
    TypeUnicodeText(typedPath);
    TapKey('T', MOD_ALT);
    for (int i = 0; i < 4; ++i) TapKey(VK_DOWN);
    TapKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return DialogOf(fenrik_.process()) == nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(savedPath); }));
    EXPECT_FALSE(FileExists(typedPath));
    EXPECT_EQ(FileStart(savedPath, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(CountMismatches(DecodeImageFile(savedPath), kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    DeleteFileW(savedPath.c_str());
}

}  // namespace
