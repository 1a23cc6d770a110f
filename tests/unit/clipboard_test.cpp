// Clipboard publishing, read back from the real clipboard as another program would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/gdiplus_helpers.h"
#include "output/clipboard.h"
#include "output/image_files.h"
#include "settings/settings_store.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/settings_guard.h"
#include "tests/support/wait.h"

namespace {

// The CF_DIB block made from the rows of a lock of the whole bitmap in `format`, and the lock's row length.
std::vector<uint8_t> BlockFromLock(Gdiplus::Bitmap* bitmap, Gdiplus::PixelFormat format, size_t* stride = nullptr,
                                   uint32_t pelsPerMeter = 0) {
    const Gdiplus::Rect area(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
    Gdiplus::BitmapData rows;
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, format, &rows) != Gdiplus::Ok) return {};
    if (stride) *stride = static_cast<size_t>(std::abs(rows.Stride));
    std::vector<uint8_t> block(DibBlockSize(rows), 0);
    WriteDibBlock(block.data(), rows, pelsPerMeter);
    bitmap->UnlockBits(&rows);
    return block;
}

TEST(DibLayoutTest, RowsAsLongAsTheLocksAndThirtyTwoBitRowsGiveTheBlockOfTwentyFourBitRows) {
    const struct {
        int width;
        size_t rowLength, blockSize;  // three rows after the 40-byte header
    } cases[] = {{1, 4, 52}, {4, 12, 76}, {5, 16, 88}, {100, 300, 940}, {101, 304, 952}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Gdiplus::Bitmap* bitmap = MakeBitmap(c.width, 3, PatternColor);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(DibRowLength(c.width), c.rowLength);
        size_t lockedRowLength = 0;
        const std::vector<uint8_t> packed = BlockFromLock(bitmap, PixelFormat24bppRGB, &lockedRowLength);
        EXPECT_EQ(lockedRowLength, c.rowLength);
        EXPECT_EQ(packed.size(), c.blockSize);
        EXPECT_EQ(BlockFromLock(bitmap, PixelFormat32bppRGB), packed);
        delete bitmap;
    }
}

TEST(DibLayoutTest, BlockHasTheHeaderThenBottomUpRowsOfBlueGreenRed) {
    Gdiplus::Bitmap* bitmap = MakeBitmap(5, 3, PatternColor);
    const std::vector<uint8_t> block = BlockFromLock(bitmap, PixelFormat24bppRGB, nullptr, 5669);
    delete bitmap;
    ASSERT_EQ(block.size(), 88u);

    // 5669 = 0x1625 pixels per metre, horizontally and vertically.
    const uint8_t header[40] = {
        40, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x25, 0x16, 0, 0, 0x25, 0x16, 0, 0,
    };
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 40), std::vector<uint8_t>(header, header + 40));
    // The first row after the header is the bottom one, and each pixel starts with its blue.
    EXPECT_EQ(block[40], GetBValue(PatternColor(0, 2)));
    EXPECT_EQ(block[41], GetGValue(PatternColor(0, 2)));
    EXPECT_EQ(block[42], GetRValue(PatternColor(0, 2)));
    int mismatches = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* pixel = &block[40 + (2 - y) * 16 + 3 * x];
            const COLORREF c = PatternColor(x, y);
            if (pixel[0] != GetBValue(c) || pixel[1] != GetGValue(c) || pixel[2] != GetRValue(c)) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(DibLayoutTest, ResolutionsInPixelsPerMetreAreTheDotsPerInchRoundedAndBack) {
    const struct {
        Gdiplus::REAL dpi;
        uint32_t pelsPerMeter;
    } cases[] = {{96, 3780}, {120, 4724}, {144, 5669}, {72, 2835}, {168, 6614}, {192, 7559}, {288, 11339}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(PelsPerMeter(c.dpi), c.pelsPerMeter);
        EXPECT_EQ(DpiOfPelsPerMeter(c.pelsPerMeter), c.dpi);
    }
}

// The JPEG of the 30 x 20 pattern snippet: red at the top, blue at the bottom, the right way up
// (JPEG colours are close, not exact).
void ExpectTheSnipsJpeg(const std::string& path) {
    const Pixels jpeg = DecodeImageFile(path);
    ASSERT_EQ(jpeg.width, 30);
    ASSERT_EQ(jpeg.height, 20);
    EXPECT_GT(GetRValue(jpeg.at(15, 3)), 180);
    EXPECT_LT(GetBValue(jpeg.at(15, 3)), 80);
    EXPECT_GT(GetBValue(jpeg.at(15, 16)), 180);
    EXPECT_LT(GetRValue(jpeg.at(15, 16)), 80);
}

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        Settings.IfIncludeURL = 0;
        Settings.JpegQuality = 90;
        tempJpegCounter = 0;
        selection_.color = PatternColor;
        PutClipboardText("before the snip");
    }
    void TearDown() override { DestroyWindow(window_); }

    void ExpectNothingChanged() {
        EXPECT_EQ(ClipboardText(), "before the snip");
        EXPECT_TRUE(temp_.FileNames().empty());
        EXPECT_EQ(tempJpegCounter, 0);
    }

    SettingsGuard settings_;
    TestTempDirectory temp_;
    FixedSelection selection_;
    HWND window_ = nullptr;
};

TEST_F(ClipboardTest, CopyPublishesBitmapThenDibOfExactlyTheSnippet) {
    struct SizeCase {
        int width, height;
        float dpi;        // a resolution other than the screen's must not scale the bitmap
        UINT monitorDpi;  // where the selection began, which the snippet carries
        uint32_t pelsPerMeter;
        size_t blockSize;
    };
    const SizeCase sizes[] = {{5, 3, 96, 96, 3780, 88}, {37, 23, 72, 144, 5669, 40 + 112 * 23}};
    for (const SizeCase& size : sizes) {
        SCOPED_TRACE(size.width);
        selection_.width = size.width;
        selection_.height = size.height;
        selection_.dpi = size.dpi;
        selection_.monitorDpi = size.monitorDpi;
        selection_.CopyToClipboard(window_);

        // The PNG after the two bitmaps, made when asked for (this test's window renders nothing).
        const std::vector<UINT> formats = ClipboardFormats();
        ASSERT_GE(formats.size(), 3u);
        EXPECT_EQ(formats[0], static_cast<UINT>(CF_BITMAP));
        EXPECT_EQ(formats[1], static_cast<UINT>(CF_DIB));
        EXPECT_EQ(formats[2], RegisterClipboardFormatA("PNG"));
        for (size_t i = 3; i < formats.size(); ++i) EXPECT_EQ(formats[i], static_cast<UINT>(CF_DIBV5)) << i;

        Pixels dib;
        size_t blockSize = 0;
        ASSERT_TRUE(ReadClipboardDib(dib, &blockSize));
        EXPECT_EQ(blockSize, size.blockSize);
        uint32_t x = 0, y = 0;
        ASSERT_TRUE(DibPelsPerMeter(ClipboardBytes(CF_DIB), &x, &y));
        EXPECT_EQ(x, size.pelsPerMeter);
        EXPECT_EQ(y, size.pelsPerMeter);
        EXPECT_EQ(CountMismatches(dib, size.width, size.height, PatternColor), 0);

        Pixels bitmap;
        ASSERT_TRUE(ReadClipboardBitmap(bitmap));
        EXPECT_EQ(CountMismatches(bitmap, size.width, size.height, PatternColor), 0);
    }
    EXPECT_EQ(temp_.FileNames(), (std::vector<std::string>{"Fenrik0001.jpg", "Fenrik0002.jpg"}));
    EXPECT_EQ(tempJpegCounter, 2);
}

TEST_F(ClipboardTest, SnippetWithoutPixelsLeavesClipboardFilesAndCounterAlone) {
    for (FixedSelection::Kind kind : {FixedSelection::NoImage, FixedSelection::FailedImage}) {
        SCOPED_TRACE(kind);
        selection_.kind = kind;
        selection_.extractCount = 0;
        // Nothing to publish is no failure: the user is not told of a busy clipboard.
        EXPECT_EQ(selection_.CopyToClipboard(window_), CopyOutcome::NoSnippet);
        EXPECT_EQ(selection_.extractCount, 1);
        ExpectNothingChanged();
    }
}

TEST_F(ClipboardTest, AClipboardHeldByAnotherProgramIsWaitedForBrieflyAndOtherwiseLeftAlone) {
    struct HoldCase {
        const char* name;
        DWORD releaseAfterMs;  // 0: held until the copy has given up
        CopyOutcome outcome;
    };
    const HoldCase cases[] = {{"let go during the retries", 100, CopyOutcome::Published},
                              {"held throughout", 0, CopyOutcome::NotPublished}};
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardText("before the snip");
        auto holder = std::make_unique<ClipboardHolder>();
        ASSERT_TRUE(holder->Start());
        std::thread letGo;
        if (c.releaseAfterMs)
            letGo = std::thread([&] {
                Sleep(c.releaseAfterMs);
                holder.reset();
            });
        EXPECT_EQ(selection_.CopyToClipboard(window_), c.outcome);
        if (letGo.joinable()) letGo.join();
        holder.reset();
        if (c.outcome == CopyOutcome::Published) {
            Pixels dib;
            ASSERT_TRUE(ReadClipboardDib(dib));
            EXPECT_EQ(CountMismatches(dib, 5, 3, PatternColor), 0);
        } else {
            EXPECT_EQ(ClipboardText(), "before the snip");
        }
    }
}

// The publishing calls as the copy makes them, and its queries to other windows (the address
// search), passed on to the system unless `refuse` is set.
struct PublishLog {
    std::vector<std::string> calls;
    std::string jpegPath;  // whether this file exists when "HTML Format" goes out is logged
    bool refuse = false;
    std::vector<HANDLE> refused;
};
PublishLog* publishLog = nullptr;
ImportHook* openHook = nullptr;
ImportHook* emptyHook = nullptr;
ImportHook* setDataHook = nullptr;
ImportHook* queryHook = nullptr;

BOOL WINAPI LogOpenClipboard(HWND owner) {
    if (publishLog) publishLog->calls.push_back("OpenClipboard");
    return openHook->original<BOOL(WINAPI*)(HWND)>()(owner);
}

LRESULT WINAPI LogQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                        PDWORD_PTR result) {
    // Consecutive queries count as one step of the copy.
    if (publishLog && (publishLog->calls.empty() || publishLog->calls.back() != "address query"))
        publishLog->calls.push_back("address query");
    using Query = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
    return queryHook->original<Query>()(window, message, wParam, lParam, flags, timeout, result);
}

BOOL WINAPI LogEmptyClipboard() {
    if (publishLog) publishLog->calls.push_back("EmptyClipboard");
    return emptyHook->original<BOOL(WINAPI*)()>()();
}

HANDLE WINAPI LogSetClipboardData(UINT format, HANDLE data) {
    if (!publishLog) return setDataHook->original<HANDLE(WINAPI*)(UINT, HANDLE)>()(format, data);
    std::string call = format == CF_BITMAP ? "CF_BITMAP" : format == CF_DIB ? "CF_DIB" : "HTML Format";
    if (format == RegisterClipboardFormatA("PNG")) call = data ? "PNG" : "PNG (when asked for)";
    if (format == RegisterClipboardFormatA("HTML Format"))
        call += GetFileAttributesA(publishLog->jpegPath.c_str()) == INVALID_FILE_ATTRIBUTES ? " (no file)" : " (file)";
    publishLog->calls.push_back(call);
    if (publishLog->refuse) {
        publishLog->refused.push_back(data);
        return nullptr;
    }
    return setDataHook->original<HANDLE(WINAPI*)(UINT, HANDLE)>()(format, data);
}

class PublishOrderTest : public ClipboardTest {
protected:
    void SetUp() override {
        openHook = &openHook_;
        emptyHook = &emptyHook_;
        setDataHook = &setDataHook_;
        queryHook = &queryHook_;
        ClipboardTest::SetUp();
        publishLog = &log_;
        ASSERT_TRUE(openHook_.installed() && emptyHook_.installed() && setDataHook_.installed() &&
                    queryHook_.installed());
        log_.jpegPath = temp_.path() + "Fenrik0001.jpg";
        Settings.IfIncludeURL = 1;
    }
    void TearDown() override {
        publishLog = nullptr;
        ClipboardTest::TearDown();
    }

    PublishLog log_;
    ImportHook openHook_{"user32.dll", "OpenClipboard", reinterpret_cast<void*>(LogOpenClipboard)};
    ImportHook queryHook_{"user32.dll", "SendMessageTimeoutW", reinterpret_cast<void*>(LogQuery)};
    ImportHook emptyHook_{"user32.dll", "EmptyClipboard", reinterpret_cast<void*>(LogEmptyClipboard)};
    ImportHook setDataHook_{"user32.dll", "SetClipboardData", reinterpret_cast<void*>(LogSetClipboardData)};
};

TEST_F(PublishOrderTest, TheAddressIsFoundAndTheFileWrittenBeforeTheClipboardIsTakenAndEmptied) {
    // The snip lies over a window whose tree holds an address field.
    HWND top = CreateWindowExA(0, "static", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    HWND edit = CreateWindowExA(0, "edit", "http://example.com/", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, top, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    selection_.targetWindow = edit;
    EXPECT_EQ(selection_.CopyToClipboard(window_), CopyOutcome::Published);
    EXPECT_EQ(log_.calls,
              (std::vector<std::string>{"address query", "OpenClipboard", "EmptyClipboard", "HTML Format (file)",
                                        "CF_BITMAP", "CF_DIB", "PNG (when asked for)"}));
    publishLog = nullptr;
    EXPECT_NE(ClipboardHtml().find("<a href=\"http://example.com/\">"), std::string::npos) << ClipboardHtml();
    DestroyWindow(top);
}

TEST_F(PublishOrderTest, HandlesTheClipboardRefusesAreFreedAndTheCopyCountsAsNotPublished) {
    log_.refuse = true;
    EXPECT_EQ(selection_.CopyToClipboard(window_), CopyOutcome::NotPublished);
    ASSERT_EQ(log_.refused.size(), 3u);
    EXPECT_EQ(GlobalFlags(log_.refused[0]), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "HTML block freed";
    EXPECT_EQ(GetObjectType(log_.refused[1]), 0u) << "device bitmap deleted";
    EXPECT_EQ(GlobalFlags(log_.refused[2]), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "DIB block freed";
}

// A red top half over a blue bottom half: a picture written upside down shows at once.
COLORREF RedOverBlue(int, int y) { return y < 10 ? RGB(220, 30, 30) : RGB(30, 30, 220); }

TEST_F(PublishOrderTest, TheHtmlGoesOutOnlyWithThisSnipsPicture) {
    struct JpegCase {
        const char* name;
        bool folderInTheWay;  // a folder of the temporary file's name
        bool staleInUse;      // an older snip's file, held open by another program without sharing
        bool html;
    };
    const JpegCase cases[] = {{"written", false, false, true},
                              {"a folder in the way", true, false, false},
                              {"a stale file in use", false, true, false}};
    selection_.color = RedOverBlue;
    selection_.width = 30;
    selection_.height = 20;
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        tempJpegCounter = 0;
        PutClipboardText("before the snip");
        log_.calls.clear();
        if (c.folderInTheWay) {
            ASSERT_TRUE(CreateDirectoryA(log_.jpegPath.c_str(), nullptr));
        }
        // (A read-only file would not do: the tests may run as root, whom Wine lets write it.)
        HANDLE stale = INVALID_HANDLE_VALUE;
        if (c.staleInUse) {
            stale = CreateFileA(log_.jpegPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(stale, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(selection_.CopyToClipboard(window_), CopyOutcome::Published);
        const std::vector<std::string> calls = log_.calls;  // before the reads below open the clipboard
        Pixels dib;
        ASSERT_TRUE(ReadClipboardDib(dib));
        EXPECT_EQ(CountMismatches(dib, 30, 20, RedOverBlue), 0);
        if (c.html) {
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls[2], "HTML Format (file)");
            const std::string html = ClipboardHtml();
            EXPECT_NE(html.find("Fenrik0001.jpg\">"), std::string::npos) << html;
            // The picture itself, the right way up.
            ExpectTheSnipsJpeg(log_.jpegPath);
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"OpenClipboard", "EmptyClipboard", "CF_BITMAP", "CF_DIB",
                                                       "PNG (when asked for)"}));
            EXPECT_EQ(ClipboardHtml(), "");
        }
        if (stale != INVALID_HANDLE_VALUE) CloseHandle(stale);
        RemoveDirectoryA(log_.jpegPath.c_str());
        DeleteFileA(log_.jpegPath.c_str());
    }
}

// A JPEG write that does not end until the test lets it, as to a temporary folder on a share that
// stopped answering; then it goes on to GDI+.
using SaveFunction = Gdiplus::GpStatus(WINGDIPAPI*)(Gdiplus::GpImage*, const WCHAR*, const CLSID*,
                                                    const Gdiplus::EncoderParameters*);
SaveFunction originalSave = nullptr;
HANDLE letWriteGoOn = nullptr;
volatile LONG writeStarted = 0, writeEnded = 0;

Gdiplus::GpStatus WINGDIPAPI StallWrite(Gdiplus::GpImage* image, const WCHAR* path, const CLSID* clsid,
                                        const Gdiplus::EncoderParameters* parameters) {
    InterlockedExchange(&writeStarted, 1);
    // Bounded, so that a copy that waits for the end fails the test instead of hanging it.
    WaitForSingleObject(letWriteGoOn, 15000);
    const Gdiplus::GpStatus status = originalSave(image, path, clsid, parameters);
    InterlockedExchange(&writeEnded, 1);
    return status;
}

TEST_F(ClipboardTest, AJpegWriteThatDoesNotEndInTimeLeavesTheSnipPublishedWithoutHtml) {
    Settings.IfIncludeURL = 1;
    selection_.color = RedOverBlue;
    selection_.width = 30;
    selection_.height = 20;
    letWriteGoOn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeStarted = writeEnded = 0;
    {
        ImportHook stall("gdiplus.dll", "GdipSaveImageToFile", reinterpret_cast<void*>(StallWrite));
        ASSERT_TRUE(stall.installed());
        originalSave = stall.original<SaveFunction>();
        EXPECT_EQ(selection_.CopyToClipboard(window_), CopyOutcome::Published);
        EXPECT_EQ(writeStarted, 1);
        EXPECT_EQ(writeEnded, 0) << "the copy waited for the end of the write";
        EXPECT_TRUE(JpegWorkersRunning());

        // Published as when the JPEG can't be written: the two bitmaps, no HTML naming the file.
        const std::vector<UINT> formats = ClipboardFormats();
        ASSERT_GE(formats.size(), 2u);
        EXPECT_EQ(formats[0], static_cast<UINT>(CF_BITMAP));
        EXPECT_EQ(formats[1], static_cast<UINT>(CF_DIB));
        EXPECT_EQ(ClipboardHtml(), "");
        Pixels dib;
        ASSERT_TRUE(ReadClipboardDib(dib));
        EXPECT_EQ(CountMismatches(dib, 30, 20, RedOverBlue), 0);

        // The copy has moved on: another program replaces the clipboard, whose blocks are freed, and
        // their memory is soon used for something else.
        PutClipboardText("after the snip");
        std::vector<HGLOBAL> reused;
        for (int i = 0; i < 8; ++i) reused.push_back(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 40 + 92 * 20));
        SetEvent(letWriteGoOn);
        EXPECT_TRUE(WaitUntil([] { return !JpegWorkersRunning(); }, 10000)) << "the worker ends on its own";
        for (HGLOBAL block : reused) GlobalFree(block);
    }
    CloseHandle(letWriteGoOn);
    EXPECT_EQ(writeEnded, 1);
    // What the worker wrote is this snip's picture, read from memory of its own.
    ExpectTheSnipsJpeg(temp_.path() + "Fenrik0001.jpg");
    EXPECT_EQ(ClipboardText(), "after the snip") << "the worker leaves the clipboard alone";
}

// No memory for a block the size of the writer's job from now on; the small ones of the failure
// itself still come.
ImportHook* mallocHook = nullptr;
void* __cdecl NoMidSizedBlock(size_t size) {
    return size >= 256 ? nullptr : mallocHook->original<void*(__cdecl*)(size_t)>()(size);
}

// Without the memory for its job the writer writes nothing, and the block still goes back to the
// copy: it is the CF_DIB of the snip.
TEST_F(ClipboardTest, AWriterWithoutMemoryForItsJobGivesTheBlockBack) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 40 + 92 * 20);
    ASSERT_NE(block, nullptr);
    HGLOBAL returned = nullptr;
    bool written = true;
    {
        ImportHook hook("msvcrt.dll", "malloc", reinterpret_cast<void*>(NoMidSizedBlock));
        mallocHook = &hook;
        ASSERT_TRUE(hook.installed());
        JpegWriter writer(block, L"C:\\fenrik-never-written.jpg");
        EXPECT_EQ(writer.Rows(), nullptr);
        returned = writer.Finish(kJpegWaitMs, &written);
    }
    EXPECT_EQ(returned, block);
    EXPECT_FALSE(written);
    GlobalFree(block);
}

TEST_F(ClipboardTest, SeventeenCopiesRotateThroughSixteenNamesAndAnUnwritableOneIsStillUsed) {
    // A folder in the place of the fifth file makes that JPEG unwritable.
    ASSERT_TRUE(CreateDirectoryA((temp_.path() + "Fenrik0005.jpg").c_str(), nullptr));
    for (int copy = 1; copy <= 17; ++copy) {
        selection_.width = 10 + copy;
        selection_.CopyToClipboard(window_);
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= 16; ++n) {
        char name[32];
        wsprintfA(name, "Fenrik%04d.jpg", n);
        expected.push_back(name);
    }
    EXPECT_EQ(temp_.FileNames(), expected);
    EXPECT_EQ(tempJpegCounter, 1);
    EXPECT_TRUE(GetFileAttributesA((temp_.path() + "Fenrik0005.jpg").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0001.jpg").width, 27) << "overwritten by the 17th copy";
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0004.jpg").width, 14);
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0006.jpg").width, 16);
    EXPECT_EQ(DecodeImageFile(temp_.path() + "Fenrik0016.jpg").width, 26);
    Pixels dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    EXPECT_EQ(dib.width, 27);
}

TEST_F(ClipboardTest, TooLongTemporaryFolderSkipsOnlyTheFileAndTheHtmlThatWouldNameIt) {
    const std::string longFolder = "C:\\" + std::string(240, 'x');
    const TemporaryFolderOverride temp(longFolder);
    Settings.IfIncludeURL = 1;
    EXPECT_EQ(selection_.CopyToClipboard(window_), CopyOutcome::Published);
    EXPECT_EQ(tempJpegCounter, 0);
    Pixels dib;
    ASSERT_TRUE(ReadClipboardDib(dib));
    EXPECT_EQ(CountMismatches(dib, 5, 3, PatternColor), 0);
    EXPECT_EQ(ClipboardHtml(), "") << "no file:/// URL with an empty path";
}

}  // namespace
