// The first complete snip through the real fenrik.exe: hot key, Shift-drag, clipboard, temporary
// JPEG, and the same snippet saved again through the tray menu and the real save dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "tests/support/address_window_process.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/images.h"
#include "tests/support/input.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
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

// The tool started on a pattern, with the clipboard and the first temporary file cleared.
class SnipFixture : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        // The tool writes into the same temporary folder as this test's (C:\users\<user>\Temp\ under Wine).
        jpegPath_ = FirstTemporaryJpegPath();
        DeleteFileA(jpegPath_.c_str());
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
    }

    PatternWindow pattern_{kPatternX, kPatternY, 200, 150};
    FenrikProcess fenrik_;
    std::string jpegPath_;
};

// At the resolution of a plain desk and of one scaled to 150 %: the program is aware of the
// resolution, so its coordinates and pixels are the screen's own at both.
class SnipTest : public SnipFixture, public testing::WithParamInterface<DWORD> {
protected:
    ScreenDpiSetting dpi_{GetParam()};  // for the tool, started after it (in SetUp)
};

// What the save command says and asks in the real dialog.
class SaveAsTest : public SnipFixture {};

TEST_P(SnipTest, ShiftDragPublishesTheFramedRectangleThenSaveAsWritesItInTheTypeOfItsName) {
    ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 199, 149, 8));

    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    Pixels bitmap;
    ASSERT_TRUE(ReadClipboardBitmap(bitmap));
    EXPECT_EQ(CountMismatches(bitmap, kSnipWidth, kSnipHeight, ExpectedSnip), 0);
    const Pixels jpeg = DecodeImageFile(jpegPath_);
    EXPECT_EQ(jpeg.width, kSnipWidth);
    EXPECT_EQ(jpeg.height, kSnipHeight);

    // The monitor's resolution in every format: the DIB's header, the JPEG's JFIF density, the PNG's
    // pHYs; and the PNG, asked for now, is the DIB's picture, opaque.
    const DWORD dpi = GetParam();
    const uint32_t pelsPerMeter = dpi == 144 ? 5669 : 3780;
    uint32_t x = 0, y = 0;
    ASSERT_TRUE(DibPelsPerMeter(ClipboardBytes(CF_DIB), &x, &y));
    EXPECT_EQ(x, pelsPerMeter);
    EXPECT_EQ(y, pelsPerMeter);
    int unit = 0;
    ASSERT_TRUE(JfifDensity(FileBytes(Widen(jpegPath_)), &unit, &x, &y));
    EXPECT_EQ(unit, 1) << "dots per inch";
    EXPECT_EQ(x, dpi);
    EXPECT_EQ(y, dpi);
    DecodedPng png;
    ASSERT_TRUE(DecodePngIndependently(ClipboardBytes(RegisterClipboardFormatA("PNG")), png));
    EXPECT_EQ(CountMismatches(png.rgb, dib, 0), 0);
    EXPECT_EQ(std::count(png.alpha.begin(), png.alpha.end(), 255), kSnipWidth * kSnipHeight);
    EXPECT_EQ(png.unit, 1);
    EXPECT_EQ(png.xPerUnit, pelsPerMeter);
    EXPECT_EQ(png.yPerUnit, pelsPerMeter);

    // "&Speichern als..." by its mnemonic, a Polish and Cyrillic name typed as Unicode keys, and the
    // fifth type (PNG) chosen: a bare name gets that type and its extension; a typed known extension
    // chooses the format itself.
    const std::wstring name = Widen(TemporaryFolder()) + L"\u017C\u00F3\u0142w-\u0441\u043D\u0438\u043C\u043E\u043A";
    const struct {
        std::wstring typed, saved;
        std::string signature;
    } cases[] = {
        {name, name + L".png", "\x89PNG\r\n\x1A\n"},
        {name + L".BMP", name + L".BMP", "BM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved);
        DeleteFileW(c.saved.c_str());
        HWND dialog = OpenSaveAsDialog(fenrik_);
        ASSERT_NE(dialog, nullptr);
        TypeUnicodeText(c.typed);
        TapKey('T', MOD_ALT);
        for (int i = 0; i < 4; ++i) TapKey(VK_DOWN);
        TapKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return VisibleDialogOf(fenrik_.process()) == nullptr; }));
        ASSERT_TRUE(WaitUntil([&] { return FileExists(c.saved); }));
        EXPECT_EQ(FileStart(c.saved, c.signature.size()), c.signature);
        EXPECT_EQ(CountMismatches(DecodeImageFile(c.saved), kSnipWidth, kSnipHeight, ExpectedSnip), 0);
        // The file's own resolution fields, read from its bytes.
        const std::string bytes = FileBytes(c.saved);
        DecodedPng saved;
        if (c.signature == "BM") {
            ASSERT_TRUE(BmpPelsPerMeter(bytes, &x, &y));
        } else {
            ASSERT_TRUE(DecodePngIndependently(bytes, saved));
            EXPECT_EQ(saved.unit, 1);
            EXPECT_EQ(CountMismatches(saved.rgb, kSnipWidth, kSnipHeight, ExpectedSnip), 0);
            x = static_cast<uint32_t>(saved.xPerUnit), y = static_cast<uint32_t>(saved.yPerUnit);
        }
        EXPECT_EQ(x, pelsPerMeter);
        EXPECT_EQ(y, pelsPerMeter);
        DeleteFileW(c.saved.c_str());
    }
    EXPECT_FALSE(FileExists(name)) << "nothing under the bare name";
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
    ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 199, 149, 8));
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, kSnipWidth, kSnipHeight, FramedPattern<kMovedX, kMovedY>), 0);
}

// The visible window of the process with a button of that identifier (a message box's Yes or OK).
HWND BoxWithButton(HANDLE process, int id) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == GetProcessId(process) && IsWindowVisible(window) && GetDlgItem(window, id)) return window;
    }
    return nullptr;
}

// Chooses a button of a message box with the command its click sends. Not BM_CLICK, which presses
// and releases the button through mouse messages: the focus moving to the box's default button in
// between, as a new box takes the focus, cancels the press and the click is lost.
void ChooseButton(HWND box, int id) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// The texts of a window's static controls, one after the other.
std::wstring StaticTexts(HWND window) {
    std::wstring texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {}, text[1024] = {};
        GetClassNameW(child, className, 32);
        DWORD_PTR copied = 0;
        if (lstrcmpiW(className, L"Static") == 0)
            SendMessageTimeoutW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                                &copied);
        texts += text;
    }
    return texts;
}

TEST_F(SaveAsTest, ASaveThatFailsSaysSoWithTheFileNameAndLeavesTheFileAsItWas) {
    ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 199, 149, 8));

    // A read-only file of a Cyrillic name, chosen in the real dialog and confirmed to be replaced.
    const std::wstring path = Widen(TemporaryFolder()) + L"\u0444\u0430\u0439\u043B.png";
    const std::string before = "kept as it was";
    ASSERT_TRUE(WriteTestFile(path, before, FILE_ATTRIBUTE_READONLY));

    HWND dialog = OpenSaveAsDialog(fenrik_);
    ASSERT_NE(dialog, nullptr);
    TypeUnicodeText(path);
    TapKey(VK_RETURN);
    HWND replace = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (replace = BoxWithButton(fenrik_.process(), IDYES)) != nullptr; }));
    ChooseButton(replace, IDYES);

    HWND failure = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        failure = BoxWithButton(fenrik_.process(), IDOK);
        return failure && StaticTexts(failure).find(L"gespeichert") != std::wstring::npos;
    }));
    wchar_t caption[64] = {};
    GetWindowTextW(failure, caption, 64);
    EXPECT_STREQ(caption, L"Fenrik");
    EXPECT_EQ(StaticTexts(failure), L"Das Bild konnte nicht gespeichert werden:\n" + path);
    ChooseButton(failure, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return BoxWithButton(fenrik_.process(), IDOK) == nullptr; }));
    EXPECT_EQ(FileStart(path, 64), before);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

TEST_F(SaveAsTest, ABareNameIsAskedAboutBeforeTheFileOfItsTypeIsReplaced) {
    ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 199, 149, 8));

    const std::wstring name = Widen(TemporaryFolder()) + L"fenrik-existing";
    const std::string before = "not to be replaced unasked";
    ASSERT_TRUE(WriteTestFile(name + L".png", before));

    HWND dialog = OpenSaveAsDialog(fenrik_);
    ASSERT_NE(dialog, nullptr);
    TypeUnicodeText(name);
    TapKey('T', MOD_ALT);
    for (int i = 0; i < 4; ++i) TapKey(VK_DOWN);
    TapKey(VK_RETURN);
    HWND replace = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (replace = BoxWithButton(fenrik_.process(), IDNO)) != nullptr; }));
    // The tool's question, about the file of the type's name.
    wchar_t caption[64] = {};
    GetWindowTextW(replace, caption, 64);
    EXPECT_STREQ(caption, L"Fenrik");
    EXPECT_EQ(StaticTexts(replace), name + L".png ist bereits vorhanden.\nM\u00F6chten Sie die Datei ersetzen?");
    ChooseButton(replace, IDNO);
    // No: the dialog again, which is cancelled.
    HWND again = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        again = BoxWithButton(fenrik_.process(), IDNO) ? nullptr : VisibleDialogOf(fenrik_.process());
        return again != nullptr;
    }));
    PostMessageA(again, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return VisibleDialogOf(fenrik_.process()) == nullptr; }));
    EXPECT_EQ(FileStart(name + L".png", 64), before);
    DeleteFileW((name + L".png").c_str());
}

BOOL CALLBACK AddEditText(HWND child, LPARAM texts) {
    wchar_t className[32] = {}, text[MAX_PATH] = {};
    GetClassNameW(child, className, 32);
    if (lstrcmpiW(className, L"Edit") != 0) return TRUE;
    SendMessageTimeoutW(child, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    *reinterpret_cast<std::wstring*>(texts) += std::wstring(text) + L"|";
    return TRUE;
}

// The texts of the dialog's edit fields, one after the other, each followed by "|".
std::wstring EditTexts(HWND dialog) {
    std::wstring texts;
    EnumChildWindows(dialog, AddEditText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Types a name into the open save dialog with the fifth type (PNG) chosen, and presses Enter.
void ChoosePngAs(const std::wstring& name) {
    TypeUnicodeText(name);
    TapKey('T', MOD_ALT);
    for (int i = 0; i < 4; ++i) TapKey(VK_DOWN);
    TapKey(VK_RETURN);
}

// A name whose extension the tool does not know gets the type's; the question comes once, about the
// file it would replace, even when a file of the name as typed exists too.
TEST_F(SaveAsTest, ANameThatGetsTheTypesExtensionIsAskedAboutUnderThatName) {
    ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 199, 149, 8));
    const struct {
        const wchar_t* name;
        bool typedExists;
    } cases[] = {{L"foto.webp", true}, {L"Bericht 2026.12.18", false}};
    for (const auto& c : cases) {
        const wchar_t* typedName = c.name;
        const std::wstring typed = Widen(TemporaryFolder()) + typedName, target = typed + L".png";
        SCOPED_TRACE(testing::Message() << std::string(target.begin(), target.end()));
        const std::string before = "not to be replaced unasked", typedBefore = "never touched";
        ASSERT_TRUE(WriteTestFile(target, before));
        if (c.typedExists) {
            ASSERT_TRUE(WriteTestFile(typed, typedBefore));
        } else {
            ASSERT_FALSE(FileExists(typed));
        }

        HWND dialog = OpenSaveAsDialog(fenrik_);
        ASSERT_NE(dialog, nullptr);
        ChoosePngAs(typed);
        HWND question = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (question = BoxWithButton(fenrik_.process(), IDNO)) != nullptr; }));
        wchar_t caption[64] = {};
        GetWindowTextW(question, caption, 64);
        EXPECT_STREQ(caption, L"Fenrik");
        EXPECT_EQ(StaticTexts(question), target + L" ist bereits vorhanden.\nM\u00F6chten Sie die Datei ersetzen?");
        EXPECT_EQ(GetWindowLongW(GetDlgItem(question, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
            << "No is the default";
        ChooseButton(question, IDNO);

        // No: the file stays, and the dialog opens again with the name as typed.
        HWND again = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            again = BoxWithButton(fenrik_.process(), IDNO) ? nullptr : VisibleDialogOf(fenrik_.process());
            return again != nullptr;
        }));
        EXPECT_EQ(FileStart(target, 64), before);
        EXPECT_NE(EditTexts(again).find(std::wstring(typedName) + L"|"), std::wstring::npos)
            << "the dialog shows the name as typed";
        SetForegroundWindow(again);
        Sleep(300);
        // The same name and type again, and Yes this time: the snippet replaces the file.
        TapKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return (question = BoxWithButton(fenrik_.process(), IDYES)) != nullptr; }));
        EXPECT_EQ(StaticTexts(question), target + L" ist bereits vorhanden.\nM\u00F6chten Sie die Datei ersetzen?");
        ChooseButton(question, IDYES);
        ASSERT_TRUE(WaitUntil([&] { return FileStart(target, 8) == "\x89PNG\r\n\x1A\n"; }));
        EXPECT_EQ(CountMismatches(DecodeImageFile(target), kSnipWidth, kSnipHeight, ExpectedSnip), 0);
        if (c.typedExists) {
            EXPECT_EQ(FileStart(typed, 64), typedBefore) << "the file of the name as typed stays";
        } else {
            EXPECT_FALSE(FileExists(typed)) << "nothing under the name as typed";
        }
        EXPECT_TRUE(WaitUntil([&] { return VisibleDialogOf(fenrik_.process()) == nullptr; }));
        DeleteFileW(target.c_str());
        DeleteFileW(typed.c_str());
    }
}

// A snip made with a wide pen of one colour; then a narrow pen of another chosen in the settings
// dialog; then Save As: the file is what went to the clipboard, for either shape.
constexpr COLORREF kSnipPen = RGB(0x00, 0x80, 0xFF);

class SavedAsSnippedTest : public testing::TestWithParam<SelectionKind> {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        WriteDwordValue("PenWidth", 20);
        WriteDwordValue("PenColor", kSnipPen);
        WriteDwordValue("IfIncludeURL", 0);
        PutClipboardText("before the snip");
        ASSERT_TRUE(fenrik_.Start());
    }
    void TearDown() override { DeleteSettingsKey(); }

    // Width 2 and the red of the pen colour 200, through the keyboard as a user sets them.
    void ChooseNarrowPenOfAnotherColour() {
        HWND settings = OpenSettingsDialog(fenrik_);
        ASSERT_NE(settings, nullptr);
        TapKey(VK_END);
        for (int i = 0; i < 4; ++i) TapKey(VK_BACK);
        TypeText("2");
        TapKey(VK_TAB);  // the colour button
        TapKey(VK_SPACE);
        HWND chooser = nullptr;
        ASSERT_TRUE(
            WaitUntil([&] { return (chooser = VisibleDialogOf(fenrik_.process(), nullptr, settings)) != nullptr; }));
        TapKey('R', MOD_ALT);  // "&Red:"
        TypeText("200");
        TapKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); }));
        TapKey('O', MOD_ALT);  // "&OK"
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(settings) || !IsWindowVisible(settings); }));
        ASSERT_EQ(ReadDwordValue("PenWidth"), 2u);
        ASSERT_EQ(ReadDwordValue("PenColor"), static_cast<uint32_t>(RGB(200, 0x80, 0xFF)));
    }

    PatternWindow pattern_{60, 60, 300, 220};
    FenrikProcess fenrik_;
};

TEST_P(SavedAsSnippedTest, SaveAsAfterAChangeOfThePenWritesTheClipboardsDib) {
    int width = 0, height = 0;
    POINT onFrame;  // a pixel of the snippet's frame or outline
    if (GetParam() == RectangleKind) {
        ASSERT_TRUE(SnipRectangle(fenrik_, 100, 100, 199, 149, 8));
        width = 100 + 2 * 20, height = 50 + 2 * 20;
        onFrame = POINT{5, 5};
    } else {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
        // The frozen picture holds the pattern now; the topmost pattern window must not take the drag.
        ShowWindow(pattern_.handle(), SW_HIDE);
        PumpMessages(100);
        // A square from (120, 110) to (260, 230), clockwise, paced so that the tool receives every point.
        const POINT corners[] = {{120, 110}, {260, 110}, {260, 230}, {120, 230}, {120, 110}};
        std::vector<POINT> path = {corners[0]};
        for (int edge = 1; edge < 5; ++edge)
            for (int i = 1; i <= 10; ++i)
                path.push_back(POINT{corners[edge - 1].x + (corners[edge].x - corners[edge - 1].x) * i / 10,
                                     corners[edge - 1].y + (corners[edge].y - corners[edge - 1].y) * i / 10});
        ASSERT_TRUE(XDragPath(path.data(), static_cast<int>(path.size()), false, 30));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
        // The bounds grown by half the pen's width on every side; the top edge runs through row 10.
        width = 140 + 20, height = 120 + 20;
        onFrame = POINT{80, 10};
    }
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    ASSERT_EQ(dib.width, width);
    ASSERT_EQ(dib.height, height);
    EXPECT_EQ(dib.at(onFrame.x, onFrame.y), kSnipPen);

    ChooseNarrowPenOfAnotherColour();
    if (HasFatalFailure()) return;
    const std::wstring path = Widen(TemporaryFolder()) + L"fenrik-saved-as-snipped.png";
    DeleteFileW(path.c_str());
    HWND dialog = OpenSaveAsDialog(fenrik_);
    ASSERT_NE(dialog, nullptr);
    TypeUnicodeText(path);
    TapKey(VK_RETURN);
    Pixels saved;
    ASSERT_TRUE(WaitUntil([&] { return (saved = DecodeImageFile(path)).width > 0; }));
    EXPECT_EQ(CountMismatches(saved, dib, 0), 0) << saved.width << " x " << saved.height;
    DeleteFileW(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shapes, SavedAsSnippedTest, testing::Values(RectangleKind, FreehandKind),
                         [](const testing::TestParamInfo<SelectionKind>& info) {
                             return info.param == RectangleKind ? "Rectangle" : "Freehand";
                         });

// The hot key with a popup menu open, another program's or the tool's own tray menu, freezes the menu
// into the picture, and the first drag snips it as the screen showed it before the hot key.
class MenuSnipTest : public testing::TestWithParam<bool> {
protected:
    void TearDown() override { XDo("keyup Shift_L mouseup 1 sleep 0.05"); }
};

TEST_P(MenuSnipTest, TheFirstDragSnipsTheOpenMenu) {
    const bool trayMenu = GetParam();
    DeleteSettingsKey();
    PutClipboardText("before the snip");
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    AddressWindowProcess program;
    if (trayMenu) {
        ASSERT_TRUE(XMoveTo(400, 300));
        PostMessageA(fenrik.captureWindow(), WM_TRAY_NOTIFY, 1, WM_RBUTTONDOWN);
    } else {
        ASSERT_TRUE(program.Start(AddressWindowProcess::OpenMenu, 300, 200, 300, 200, L"http://example.com/menu"));
    }
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = OpenPopupMenu()) != nullptr; }));
    PumpMessages(500);
    // The menu and what lies around it.
    RECT bounds;
    GetWindowRect(menu, &bounds);
    const RECT area = {bounds.left - 20, bounds.top - 20, bounds.right + 20, bounds.bottom + 20};
    const Pixels before = ScreenPixels(area);
    ASSERT_GT(before.width, 40);

    TapKey(VK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik.captureWindow()); }));
    PumpMessages(300);
    ASSERT_TRUE(XDrag(area.left, area.top, area.right - 1, area.bottom - 1, 6, true));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik.captureWindow()); })) << "the first drag snipped";
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_EQ(CountMismatches(dib, Framed(before, kFrame, RGB(255, 0, 0)), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuSnipTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TrayMenu" : "AnotherProgramsMenu");
                         });

INSTANTIATE_TEST_SUITE_P(Dpi, SnipTest, testing::Values(96, 144),
                         [](const testing::TestParamInfo<DWORD>& info) { return std::to_string(info.param); });

}  // namespace
