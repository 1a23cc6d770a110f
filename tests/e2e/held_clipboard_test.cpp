// The real fenrik.exe while another program holds the clipboard: a short hold is waited out, a long
// one leaves the user's clipboard as it was and says so in a balloon.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/registry.h"

namespace {

// In Windows-1252, as the tool shows it.
const char kBusyText[] =
    "Die Zwischenablage ist gerade von einem anderen Programm belegt. Der Ausschnitt l\xE4sst sich mit "
    "\x84Speichern als...\x93 sichern.";

std::string WindowTextOf(HWND window) {
    char text[512] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &length);
    return text;
}

class HeldClipboardTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        PutClipboardText("before the snip");
        holder_ = std::make_unique<ClipboardHolder>();
        ASSERT_TRUE(holder_->Start());
        ASSERT_TRUE(fenrik_.Start());
    }

    // A rectangle over the pattern, up to the release of the button.
    void Snip(int right = 300, int bottom = 240) {
        TapKey(VK_F11);
        ASSERT_TRUE(WaitUntil([&] { return CoversScreen(fenrik_.captureWindow()); }));
        ASSERT_TRUE(XDrag(120, 110, right, bottom, 6, true));
    }

    // Waits for the balloon that says the snip found the clipboard held.
    testing::AssertionResult BusyBalloonShown() {
        std::string shown;
        if (WaitUntil(
                [&] {
                    HWND balloon = VisibleBalloon();
                    shown = balloon ? WindowTextOf(balloon) : "";
                    return shown == kBusyText;
                },
                15000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the balloon shows: " << shown;
    }

    PatternWindow pattern_{100, 100, 240, 180};
    std::unique_ptr<ClipboardHolder> holder_;
    FenrikProcess fenrik_;
};

TEST_F(HeldClipboardTest, AHoldThatEndsWithinTheRetriesStillGetsTheSnip) {
    Snip();
    // Let go at once: well within the half second the tool keeps trying. A tool that tried only
    // once has given up by now and never publishes.
    holder_.reset();
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    EXPECT_GT(dib.width, 180);
    EXPECT_EQ(ClipboardText(), "");
    HWND balloon = VisibleBalloon();
    if (balloon) {
        EXPECT_NE(WindowTextOf(balloon), kBusyText);
    }
}

TEST_F(HeldClipboardTest, AHoldThatOutlastsTheRetriesLeavesTheClipboardAndShowsTheBalloon) {
    Snip();
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    EXPECT_TRUE(BusyBalloonShown());
    holder_.reset();
    EXPECT_EQ(ClipboardText(), "before the snip");
    for (UINT format : ClipboardFormats()) EXPECT_TRUE(format != CF_BITMAP && format != CF_DIB) << format;
}

// The clipboard still offers the PNG of the snip before, which the later snip that could not be
// published replaces only as the snippet that Save As saves: asked for after that, it is the earlier one's.
TEST_F(HeldClipboardTest, ASnipThatFindsTheClipboardHeldLeavesThePngOfTheSnipBefore) {
    holder_.reset();
    Snip();
    Pixels dib;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(dib); }));
    holder_ = std::make_unique<ClipboardHolder>();
    ASSERT_TRUE(holder_->Start());
    Snip(200, 180);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(fenrik_.captureWindow()); }));
    ASSERT_TRUE(BusyBalloonShown());
    holder_.reset();

    DecodedPng png;
    ASSERT_TRUE(DecodePngIndependently(ClipboardBytes(RegisterClipboardFormatA("PNG")), png));
    EXPECT_EQ(CountMismatches(png.rgb, dib, 0), 0);
    Pixels stillThere;
    ASSERT_TRUE(ReadClipboardDib(stillThere));
    EXPECT_EQ(CountMismatches(stillThere, dib, 0), 0);
}

}  // namespace
