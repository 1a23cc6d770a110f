// The save command with the dialog answered by the test: the record it gets, what is saved after it,
// and the message box of every save that fails.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "output/image_files.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"

namespace {

// The dialog as the test plays it: it keeps what it was given and answers as told.
struct DialogPlay {
    int calls = 0;
    OPENFILENAMEW record = {};
    std::wstring filter;  // the filter text up to its double NUL
    std::wstring defaultExtension;
    bool fileEmpty = false;
    BOOL result = TRUE;
    std::wstring answerFile;
    DWORD answerIndex = 1;
    void (*whileOpen)() = nullptr;  // what happens elsewhere while the dialog is up
    // For a command whose dialog opens more than once: how the calls after the first answer, OK
    // with this file and type, and a cancel once they are used up. Unset: every call answers alike.
    struct Answer {
        std::wstring file;
        DWORD index;
    };
    std::optional<std::vector<Answer>> further;
    std::vector<std::wstring> openedWith;  // the file name at each call
    std::vector<DWORD> openedIndex;        // the type at each call
    std::vector<DWORD> openedFlags;
};
DialogPlay play;
CaptureWnd* app = nullptr;

BOOL WINAPI PlayDialog(OPENFILENAMEW* record) {
    ++play.calls;
    const size_t size = record->lStructSize < sizeof play.record ? record->lStructSize : sizeof play.record;
    std::memcpy(&play.record, record, size);
    const wchar_t* end = record->lpstrFilter;
    while (end[0] || end[1]) ++end;
    play.filter.assign(record->lpstrFilter, end + 2);
    play.defaultExtension = record->lpstrDefExt ? record->lpstrDefExt : L"(none)";
    play.fileEmpty = record->lpstrFile[0] == L'\0';
    play.openedWith.push_back(record->lpstrFile);
    play.openedIndex.push_back(record->nFilterIndex);
    play.openedFlags.push_back(record->Flags);
    if (play.whileOpen) play.whileOpen();
    if (play.further && play.calls > 1) {
        if (static_cast<size_t>(play.calls - 1) > play.further->size()) return FALSE;
        const DialogPlay::Answer& answer = (*play.further)[play.calls - 2];
        std::wcscpy(record->lpstrFile, answer.file.c_str());
        record->nFilterIndex = answer.index;
        return TRUE;
    }
    if (!play.result) return FALSE;
    std::wcscpy(record->lpstrFile, play.answerFile.c_str());
    record->nFilterIndex = play.answerIndex;
    // What the dialog reports back about the name (a different extension, say) is no order for the next call.
    record->Flags |= OFN_EXTENSIONDIFFERENT;
    return TRUE;
}

// The message boxes shown, each as it was asked for; none is really shown.
struct MessageBoxCall {
    HWND owner;
    std::wstring text, caption;
    UINT type;
};
std::vector<MessageBoxCall> boxes;
int boxAnswer = IDOK;  // the button each box is answered with

int WINAPI RecordMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    boxes.push_back({owner, text, caption, type});
    return boxAnswer;
}

// An encoder that fails half way: it leaves part of a file behind and reports an error.
Gdiplus::GpStatus WINGDIPAPI FailHalfWay(Gdiplus::GpImage*, const WCHAR* path, const CLSID*,
                                         const Gdiplus::EncoderParameters*) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Gdiplus::Win32Error;
    DWORD written = 0;
    WriteFile(file, "BM", 2, &written, nullptr);
    CloseHandle(file);
    return Gdiplus::Win32Error;
}

std::string ReadFileBytes(const std::wstring& path) { return FileStart(path, 64); }

class SaveCommandTest : public testing::Test {
protected:
    void SetUp() override {
        play = DialogPlay{};
        boxes.clear();
        boxAnswer = IDOK;
        app = &app_;
        ASSERT_TRUE(dialogHook_.installed());
        ASSERT_TRUE(boxHook_.installed());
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

    // The one message box a failed save of `path` must show.
    void ExpectFailureBoxFor(const std::wstring& path) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, app_.ownerWindow);
        EXPECT_EQ(boxes[0].text, L"Das Bild konnte nicht gespeichert werden:\n" + path);
        EXPECT_EQ(boxes[0].caption, L"Fenrik");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
        boxes.clear();
    }

    TestTempDirectory temp_;
    CaptureWnd app_;
    ImportHook dialogHook_{"comdlg32.dll", "GetSaveFileNameW", reinterpret_cast<void*>(PlayDialog)};
    ImportHook boxHook_{"user32.dll", "MessageBoxW", reinterpret_cast<void*>(RecordMessageBox)};
};

TEST_F(SaveCommandTest, DialogGetsTheShortRecordWithFilterFlagsAndAnEmptyFile) {
    play.result = FALSE;
    app_.ShowSaveAsDialog();
    ASSERT_EQ(play.calls, 1);
    const OPENFILENAMEW& r = play.record;
    EXPECT_EQ(r.lStructSize, 76u);
    EXPECT_EQ(r.hwndOwner, app_.ownerWindow);
    EXPECT_EQ(r.hInstance, nullptr);
    EXPECT_EQ(play.filter, std::wstring(SaveAsFilter, SaveAsFilterSize));
    EXPECT_EQ(r.lpstrCustomFilter, nullptr);
    EXPECT_EQ(r.nMaxCustFilter, 0u);
    EXPECT_EQ(r.nFilterIndex, 1u);
    EXPECT_TRUE(play.fileEmpty);
    EXPECT_EQ(r.nMaxFile, 260u);
    EXPECT_EQ(r.lpstrFileTitle, nullptr);
    EXPECT_EQ(r.nMaxFileTitle, 0u);
    EXPECT_EQ(r.lpstrInitialDir, nullptr);
    EXPECT_EQ(r.lpstrTitle, nullptr);
    // OFN_HIDEREADONLY, OFN_ENABLESIZING and OFN_NOCHANGEDIR: the tool's current directory does not
    // follow the chosen folder. Without OFN_OVERWRITEPROMPT: the tool asks about the file it writes.
    EXPECT_EQ(r.Flags, 0x80000Cu);
    EXPECT_EQ(r.nFileOffset, 0);
    EXPECT_EQ(r.nFileExtension, 0);
    // So that the dialog adds the chosen type's extension to a bare name itself.
    EXPECT_EQ(play.defaultExtension, L"bmp");
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, nullptr);
    EXPECT_EQ(r.lpTemplateName, nullptr);
    EXPECT_TRUE(temp_.FileNames().empty()) << "cancelled: nothing saved";
    EXPECT_TRUE(boxes.empty()) << "a cancel is no failure";
}

TEST_F(SaveCommandTest, FormatFollowsATypedKnownExtensionElseTheChosenTypeAddsItsOwn) {
    const struct {
        const wchar_t* typed;
        DWORD index;
        const wchar_t* written;
        std::string signature;
    } cases[] = {
        {L"typed.png", 1, L"typed.png", "\x89PNG"},
        {L"typed.JPEG", 5, L"typed.JPEG", "\xFF\xD8\xFF"},
        {L"bare", 3, L"bare.gif", "GIF8"},
        {L"bare", 1, L"bare.bmp", "BM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written);
        play.answerFile = temp_.widePath() + c.typed;
        play.answerIndex = c.index;
        app_.ShowSaveAsDialog();
        const std::wstring written = temp_.widePath() + c.written;
        EXPECT_EQ(FileStart(written, c.signature.size()), c.signature);
        EXPECT_EQ(DecodeImageFile(written).width, 23);
    }
    EXPECT_EQ(temp_.FileNames().size(), 4u) << "no file under the bare name, no temporary file left";
    EXPECT_TRUE(boxes.empty());
}

// The file that will be written is asked about, once, when it exists: the name as the dialog gives
// it back, or with the type's extension that the tool adds to a name whose extension it does not know.
TEST_F(SaveCommandTest, TheFileToBeWrittenIsAskedAboutOnceWhenItExists) {
    const std::string old = "the file that was there before";
    const struct {
        const char* name;
        const wchar_t* typed;
        DWORD index;
        const wchar_t* existing;  // null: none
        int answer;
        bool replaced;
        const wchar_t* savedAs;  // null: nothing saved
    } cases[] = {
        {"dotted, answered No", L"foto.webp", 5, L"foto.webp.png", IDNO, false, nullptr},
        {"unknown extension, answered Yes", L"Bericht 2026.12.18", 2, L"Bericht 2026.12.18.jpg", IDYES, true,
         L"Bericht 2026.12.18.jpg"},
        {"the completed name is free", L"foto.webp", 5, L"foto.webp", IDNO, false, L"foto.webp.png"},
        {"a known extension, answered No", L"typed.png", 1, L"typed.png", IDNO, false, nullptr},
        {"a known extension, answered Yes", L"typed.png", 1, L"typed.png", IDYES, true, L"typed.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : temp_.FileNames()) DeleteFileW((temp_.widePath() + Widen(name)).c_str());
        play = DialogPlay{};
        boxes.clear();
        boxAnswer = c.answer;
        const std::wstring existing = temp_.widePath() + c.existing;
        ASSERT_TRUE(WriteTestFile(existing, old));
        play.answerFile = temp_.widePath() + c.typed;
        play.answerIndex = c.index;
        play.further.emplace();
        app_.ShowSaveAsDialog();

        const bool asked = !c.replaced && c.savedAs == nullptr;
        if (asked || c.answer == IDYES) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].owner, app_.ownerWindow);
            EXPECT_EQ(boxes[0].text, existing + L" ist bereits vorhanden.\nM\u00F6chten Sie die Datei ersetzen?");
            EXPECT_EQ(boxes[0].caption, L"Fenrik");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        } else {
            EXPECT_TRUE(boxes.empty()) << "not asked again";
        }
        if (asked) {
            // No: the dialog again, with the name as typed and the type as chosen; then cancelled.
            ASSERT_EQ(play.calls, 2);
            EXPECT_EQ(play.openedWith[1], play.answerFile);
            EXPECT_EQ(play.openedIndex[1], c.index);
            EXPECT_EQ(play.openedFlags[1], play.openedFlags[0]);
        } else {
            EXPECT_EQ(play.calls, 1);
        }
        EXPECT_EQ(ReadFileBytes(existing) == old, !c.replaced) << "replaced only when the user said so";
        if (c.savedAs) {
            EXPECT_EQ(DecodeImageFile(temp_.widePath() + c.savedAs).width, 23);
        }
        EXPECT_EQ(temp_.FileNames().size(), c.savedAs && !c.replaced ? 2u : 1u) << "no other file";
    }
}

TEST_F(SaveCommandTest, AfterNoTheNameChosenNextIsSaved) {
    ASSERT_TRUE(WriteTestFile(temp_.widePath() + L"foto.webp.png", "kept"));
    boxAnswer = IDNO;
    play.answerFile = temp_.widePath() + L"foto.webp";
    play.answerIndex = 5;
    play.further = std::vector<DialogPlay::Answer>{{temp_.widePath() + L"anders.png", 5}};
    app_.ShowSaveAsDialog();
    EXPECT_EQ(play.calls, 2);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadFileBytes(temp_.widePath() + L"foto.webp.png"), "kept");
    EXPECT_EQ(DecodeImageFile(temp_.widePath() + L"anders.png").width, 23);
}

TEST_F(SaveCommandTest, SelectionIsLookedUpAfterTheDialogCloses) {
    play.answerFile = temp_.widePath() + L"after.png";
    play.answerIndex = 5;
    play.whileOpen = [] { app->ReplacePublished(NewSelection(31, 9)); };
    app_.ShowSaveAsDialog();
    const Pixels pixels = DecodeImageFile(play.answerFile);
    EXPECT_EQ(pixels.width, 31);
    EXPECT_EQ(pixels.height, 9);
    EXPECT_TRUE(boxes.empty());

    play.answerFile = temp_.widePath() + L"none.png";
    play.whileOpen = [] { app->ReplacePublished(nullptr); };
    app_.ShowSaveAsDialog();
    EXPECT_FALSE(FileExists(play.answerFile));
    ExpectFailureBoxFor(play.answerFile);
}

TEST_F(SaveCommandTest, AFailedSaveSaysSoAndLeavesAnExistingFileAsItWas) {
    const std::string old = "the file that was there before";
    const std::wstring existing = temp_.widePath() + L"existing.png";
    const std::wstring readOnly = temp_.widePath() + L"read-only.png";
    const std::wstring missingFolder = temp_.widePath() + L"missing\\x.png";
    ASSERT_TRUE(WriteTestFile(existing, old));
    ASSERT_TRUE(WriteTestFile(readOnly, old, FILE_ATTRIBUTE_READONLY));

    const struct {
        const char* name;
        std::wstring path;
        bool encoderFails;
        bool exists;  // the user is asked first, and says to replace it
    } cases[] = {
        {"the encoder fails half way", existing, true, true},
        {"the target is read-only", readOnly, false, true},
        {"the folder does not exist", missingFolder, false, false},
    };
    boxAnswer = IDYES;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ImportHook> failing;
        if (c.encoderFails) failing.emplace("gdiplus.dll", "GdipSaveImageToFile", reinterpret_cast<void*>(FailHalfWay));
        play.answerFile = c.path;
        play.answerIndex = 5;
        app_.ShowSaveAsDialog();
        if (c.exists) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)) << "the question";
            boxes.erase(boxes.begin());
        }
        ExpectFailureBoxFor(c.path);
    }
    EXPECT_EQ(ReadFileBytes(existing), old);
    EXPECT_EQ(ReadFileBytes(readOnly), old);
    EXPECT_FALSE(FileExists(missingFolder));
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::vector<std::string> expected = {"existing.png", "read-only.png"};
    EXPECT_EQ(temp_.FileNames(), expected) << "every temporary file removed";
}

}  // namespace
