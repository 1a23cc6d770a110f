// The clipboard's PNG: offered by the copy, made when a program asks for it, decoded by the tests'
// own reader; left out when it can't be made; put on the clipboard before its window goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/clipboard.h"
#include "output/clipboard_png.h"
#include "output/image_files.h"
#include "settings/settings_store.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/settings_guard.h"

namespace {

TEST(StraightArgbTest, PremultipliedColoursAreDividedByTheirAlphaAndTransparentOnesAreWhite) {
    const struct {
        uint32_t premultiplied, straight;
    } cases[] = {
        // Opaque: as it is. Transparent: the white of the DIB's ground, whatever the colour says.
        {0xFF123456u, 0xFF123456u},
        {0x00000000u, 0x00FFFFFFu},
        {0x00123456u, 0x00FFFFFFu},
        // Half: 0x40 * 255 / 128 = 127.5, rounded to 128; a colour above its alpha gives at most 255.
        {0x80402010u, 0x80804020u},
        {0x01010101u, 0x01FFFFFFu},
        {0x7F7F0000u, 0x7FFF0000u},
        {0x80FF0000u, 0x80FF0000u},
    };
    for (const auto& c : cases) EXPECT_EQ(StraightArgb(c.premultiplied), c.straight) << std::hex << c.premultiplied;
}

// A selection that says when it is deleted, for the snippets the PNG's record keeps.
class WatchedSelection : public FixedSelection {
public:
    explicit WatchedSelection(bool* deleted) : deleted_(deleted) {}
    ~WatchedSelection() override { *deleted_ = true; }

private:
    bool* deleted_;
};

ClipboardPng* renderer = nullptr;

// The clipboard owner's messages, as the capture window hands them on.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_RENDERFORMAT: renderer->Render(static_cast<UINT>(wParam)); return 0;
    case WM_RENDERALLFORMATS: renderer->RenderBeforeLeaving(window); return 0;
    case WM_DESTROYCLIPBOARD: renderer->Forget(); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class ClipboardPngTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "FenrikTest.ClipboardOwner";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA(windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
        renderer = &png_;
        Settings.IfIncludeURL = 0;
        selection_.color = PatternColor;
        selection_.width = 37;
        selection_.height = 23;
        selection_.monitorDpi = 144;
        PutClipboardText("before the snip");
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        PutClipboardText("after the test");
    }

    // Publishes the selection as the tool does: the copy, then the offer.
    void Publish(SelectionBase* selection) {
        ASSERT_EQ(selection->CopyToClipboard(window_), CopyOutcome::Published);
        png_.Offer(selection);
    }

    // The clipboard's PNG is the pattern of 37 x 23 pixels, opaque, at 144 dpi, as the DIB is.
    void ExpectThePatternsPng() {
        DecodedPng png;
        ASSERT_TRUE(DecodePngIndependently(ClipboardBytes(PngClipboardFormat()), png));
        EXPECT_EQ(CountMismatches(png.rgb, 37, 23, PatternColor), 0);
        EXPECT_EQ(std::count(png.alpha.begin(), png.alpha.end(), 255), 37 * 23);
        EXPECT_EQ(png.unit, 1);
        EXPECT_EQ(png.xPerUnit, 5669);
        EXPECT_EQ(png.yPerUnit, 5669);
    }

    SettingsGuard settings_;
    TestTempDirectory temp_;
    ClipboardPng png_;
    FixedSelection selection_;
    HWND window_ = nullptr;
};

TEST_F(ClipboardPngTest, ThePngIsMadeOnlyWhenAProgramAsksAndOnlyOnce) {
    Publish(&selection_);
    // Whatever looks at the new clipboard meanwhile (Wine's bridge to the X clipboard) asks for no PNG.
    PumpMessages(500);
    EXPECT_EQ(selection_.extractCount, 1) << "the copy itself extracts once";
    ExpectThePatternsPng();
    EXPECT_EQ(selection_.extractCount, 2);
    ExpectThePatternsPng();
    EXPECT_EQ(selection_.extractCount, 2) << "rendered, the PNG stays on the clipboard";
    Pixels dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    EXPECT_EQ(CountMismatches(dib, 37, 23, PatternColor), 0);
}

using GdiplusStatusFunction = Gdiplus::GpStatus(WINAPI*)();
Gdiplus::GpStatus WINAPI FailedStream(Gdiplus::GpImage*, IStream*, const CLSID*, const Gdiplus::EncoderParameters*) {
    return Gdiplus::Win32Error;
}
Gdiplus::GpStatus WINAPI NoBitmap(INT, INT, INT, Gdiplus::PixelFormat, BYTE*, Gdiplus::GpBitmap** bitmap) {
    *bitmap = nullptr;
    return Gdiplus::OutOfMemory;
}
HGLOBAL WINAPI NoGlobalMemory(UINT, SIZE_T) { return nullptr; }

TEST_F(ClipboardPngTest, APngThatCannotBeMadeIsLeftOutAndTheOtherFormatsStay) {
    const struct {
        const char* name;
        const char* dll;
        const char* function;
        void* replacement;
    } cases[] = {
        {"the encoder fails", "gdiplus.dll", "GdipSaveImageToStream", reinterpret_cast<void*>(FailedStream)},
        {"no memory for a bitmap", "gdiplus.dll", "GdipCreateBitmapFromScan0", reinterpret_cast<void*>(NoBitmap)},
        {"no memory for the file's block", "kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(NoGlobalMemory)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Publish(&selection_);
        {
            ImportHook hook(c.dll, c.function, c.replacement);
            ASSERT_TRUE(hook.installed());
            EXPECT_EQ(ClipboardBytes(PngClipboardFormat()), "");
        }
        Pixels dib, bitmap;
        ASSERT_TRUE(ReadClipboardDib(dib));
        EXPECT_EQ(CountMismatches(dib, 37, 23, PatternColor), 0);
        ASSERT_TRUE(ReadClipboardBitmap(bitmap));
        EXPECT_EQ(CountMismatches(bitmap, 37, 23, PatternColor), 0);
        // Not rendered, the format is still offered: asked again, it is made.
        ExpectThePatternsPng();
    }
}

TEST_F(ClipboardPngTest, TheOwnerWindowPutsThePngOnTheClipboardBeforeItGoes) {
    Publish(&selection_);
    DestroyWindow(window_);
    window_ = nullptr;
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    ExpectThePatternsPng();
}

TEST_F(ClipboardPngTest, AReplacedSnippetIsKeptUntilTheClipboardNoLongerOffersItsPng) {
    struct KeepCase {
        const char* name;
        bool askedBeforeEmptied;  // a program asks for the PNG before another replaces the clipboard
    };
    for (const KeepCase& c : {KeepCase{"rendered, then replaced", true}, KeepCase{"replaced unasked", false}}) {
        SCOPED_TRACE(c.name);
        bool deleted = false;
        auto* snippet = new WatchedSelection(&deleted);
        snippet->color = PatternColor;
        snippet->width = 37;
        snippet->height = 23;
        snippet->monitorDpi = 144;
        Publish(snippet);
        EXPECT_TRUE(png_.KeepReplaced(snippet));
        EXPECT_FALSE(png_.KeepReplaced(&selection_)) << "a snippet whose PNG is not on offer";
        EXPECT_FALSE(deleted);
        if (c.askedBeforeEmptied) {
            ExpectThePatternsPng();
            EXPECT_TRUE(deleted) << "the PNG on the clipboard needs it no more";
        }
        PutClipboardText("another program's");
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(png_.offered());
    }
}

}  // namespace
