// The save command with the dialog answered by the test: the record it gets, and what is saved after it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <new>
#include <string>

#include "app/capture_window.h"
#include "output/image_files.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/pattern_window.h"

namespace {

// The dialog as the test plays it: it keeps what it was given and answers as told.
struct DialogPlay {
    int calls = 0;
    OPENFILENAMEA record = {};
    std::string filter;  // the filter text up to its double NUL
    bool fileEmpty = false;
    BOOL result = TRUE;
    std::string answerFile;
    DWORD answerIndex = 1;
    void (*whileOpen)() = nullptr;  // what happens elsewhere while the dialog is up
};
DialogPlay play;
CaptureWnd* app = nullptr;

BOOL WINAPI PlayDialog(OPENFILENAMEA* record) {
    ++play.calls;
    const size_t size = record->lStructSize < sizeof play.record ? record->lStructSize : sizeof play.record;
    std::memcpy(&play.record, record, size);
    const char* end = record->lpstrFilter;
    while (end[0] || end[1]) ++end;
    play.filter.assign(record->lpstrFilter, end + 2);
    play.fileEmpty = record->lpstrFile[0] == '\0';
    if (play.whileOpen) play.whileOpen();
    if (!play.result) return FALSE;
    std::strcpy(record->lpstrFile, play.answerFile.c_str());
    record->nFilterIndex = play.answerIndex;
    return TRUE;
}

class SaveCommandTest : public testing::Test {
protected:
    void SetUp() override {
        play = DialogPlay{};
        app = &app_;
        ASSERT_TRUE(hook_.installed());
        app_.ownerWindow = CreateWindowA("static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        app_.ReplacePublished(NewSelection(23, 17));
    }
    void TearDown() override {
        app_.ReplacePublished(nullptr);
        DestroyWindow(app_.ownerWindow);
        app = nullptr;
    }

    static SelectionBase* NewSelection(int width, int height) {
        auto* selection = new (std::nothrow) FixedSelection;
        selection->color = PatternColor;
        selection->width = width;
        selection->height = height;
        return selection;
    }

    TestTempDirectory temp_;
    CaptureWnd app_;
    ImportHook hook_{"comdlg32.dll", "GetSaveFileNameA", reinterpret_cast<void*>(PlayDialog)};
};

TEST_F(SaveCommandTest, DialogGetsTheShortRecordWithFilterFlagsAndAnEmptyFile) {
    play.result = FALSE;
    app_.ShowSaveAsDialog();
    ASSERT_EQ(play.calls, 1);
    const OPENFILENAMEA& r = play.record;
    EXPECT_EQ(r.lStructSize, 76u);
    EXPECT_EQ(r.hwndOwner, app_.ownerWindow);
    EXPECT_EQ(r.hInstance, nullptr);
    EXPECT_EQ(play.filter, std::string(SaveAsFilter, SaveAsFilterSize));
    EXPECT_EQ(r.lpstrCustomFilter, nullptr);
    EXPECT_EQ(r.nMaxCustFilter, 0u);
    EXPECT_EQ(r.nFilterIndex, 1u);
    EXPECT_TRUE(play.fileEmpty);
    EXPECT_EQ(r.nMaxFile, 260u);
    EXPECT_EQ(r.lpstrFileTitle, nullptr);
    EXPECT_EQ(r.nMaxFileTitle, 0u);
    EXPECT_EQ(r.lpstrInitialDir, nullptr);
    EXPECT_EQ(r.lpstrTitle, nullptr);
    EXPECT_EQ(r.Flags, 0x800006u);
    EXPECT_EQ(r.nFileOffset, 0);
    EXPECT_EQ(r.nFileExtension, 0);
    EXPECT_EQ(r.lpstrDefExt, nullptr);
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, nullptr);
    EXPECT_EQ(r.lpTemplateName, nullptr);
    EXPECT_TRUE(temp_.FileNames().empty()) << "cancelled: nothing saved";
}

TEST_F(SaveCommandTest, FormatFollowsTheChosenFileTypeNeverTheTypedName) {
    const struct {
        const char* name;
        DWORD index;
        std::string signature;
    } cases[] = {
        {"typed.png", 1, "BM"},    {"typed.bmp", 2, "\xFF\xD8\xFF"}, {"typed.jpg", 3, "GIF8"},
        {"typed.gif", 4, "II*"},   {"noextension", 5, "\x89PNG"},    {"zero.bmp", 0, "\x89PNG"},
        {"six.bmp", 6, "\x89PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play.answerFile = temp_.path() + c.name;
        play.answerIndex = c.index;
        app_.ShowSaveAsDialog();
        EXPECT_EQ(FileStart(play.answerFile, c.signature.size()), c.signature);
        EXPECT_EQ(DecodeImageFile(play.answerFile).width, 23);
    }
    EXPECT_EQ(temp_.FileNames().size(), 7u) << "no extension added to any name";
}

TEST_F(SaveCommandTest, SelectionIsLookedUpAfterTheDialogCloses) {
    play.answerFile = temp_.path() + "after.png";
    play.answerIndex = 5;
    play.whileOpen = [] { app->ReplacePublished(NewSelection(31, 9)); };
    app_.ShowSaveAsDialog();
    const Pixels pixels = DecodeImageFile(play.answerFile);
    EXPECT_EQ(pixels.width, 31);
    EXPECT_EQ(pixels.height, 9);

    play.answerFile = temp_.path() + "none.png";
    play.whileOpen = [] { app->ReplacePublished(nullptr); };
    app_.ShowSaveAsDialog();
    EXPECT_FALSE(FileExists(play.answerFile));
}

}  // namespace
