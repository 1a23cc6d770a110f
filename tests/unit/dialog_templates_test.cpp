// The settings and About templates, read back from the built fenrik.exe and parsed field by field.
#include <gtest/gtest.h>

#include <windows.h>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/paths.h"

namespace {

// A name-or-ordinal field of a template: 0x0000 (none), 0xFFFF followed by an ordinal, or a string.
struct NameOrOrdinal {
    // When this is false the value is in `text`, and an empty text stands for 0x0000; `ordinal`
    // counts only when it is true.
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::wstring text;
};

// The members stand in the order in which the fields are read. Positions and sizes are in dialog
// units, not pixels.
struct ItemTemplate {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    NameOrOrdinal windowClass, title;
    // In bytes; the data itself is skipped and not kept.
    WORD creationDataSize = 0;
};

struct DialogTemplate {
    // Stays false if the data ended too early. The other members may then be partly filled, so
    // check this first.
    bool parsed = false;
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu, windowClass;
    std::wstring caption;
    // Stays 0, and the face name empty, in a template without DS_SETFONT.
    WORD pointSize = 0;
    std::wstring faceName;
    std::vector<ItemTemplate> items;
};

// Reads the standard DLGTEMPLATE / DLGITEMTEMPLATE layout: WORD-aligned fields, each item DWORD-aligned.
class TemplateReader {
public:
    // Keeps the pointer without copying, so the data must outlive the reader.
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }

    // Puts the value together from single bytes, low one first, so `data_` needs no alignment.
    // Past the end it returns 0 and clears `ok_`, which nothing sets again; callers can read on
    // and check once at the end.
    WORD Word() {
        if (offset_ + 2 > size_) {
            ok_ = false;
            return 0;
        }
        const WORD value = static_cast<WORD>(data_[offset_] | data_[offset_ + 1] << 8);
        offset_ += 2;
        return value;
    }
    DWORD Dword() {
        // A statement of its own, because the order of two Word() calls within one expression
        // would not be fixed. The style 0x80C808C0 is stored as C0 08 C8 80: first 0x08C0, then
        // 0x80C8.
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    short Short() { return static_cast<short>(Word()); }
    // Consumes the terminating zero too, so the next read starts at the following field. Data that
    // ends without one also stops the loop, since Word() then returns 0.
    std::wstring String() {
        std::wstring text;
        while (ok_) {
            const WORD c = Word();
            if (c == 0) break;
            text += static_cast<wchar_t>(c);
        }
        return text;
    }
    NameOrOrdinal Field() {
        NameOrOrdinal field;
        const WORD first = Word();
        if (first == 0xFFFF) {
            field.isOrdinal = true;
            field.ordinal = Word();
        } else if (first != 0) {
            // The first character was already consumed to tell the kinds apart, so it is put back
            // in front: for "&OK", '&' and then "OK".
            field.text = static_cast<wchar_t>(first) + String();
        }
        return field;
    }
    // Counts from the start of the template: 18 becomes 20, and 20 stays. The result may lie past
    // the end, which the next read notices.
    void AlignToDword() { offset_ = (offset_ + 3) & ~size_t{3}; }
    void Skip(size_t bytes) {
        // The offset moves on even then, but `ok_` remains false.
        if (offset_ + bytes > size_) ok_ = false;
        offset_ += bytes;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

DialogTemplate ParseDialogTemplate(const uint8_t* data, size_t size) {
    DialogTemplate dialog;
    TemplateReader reader(data, size);
    dialog.style = reader.Dword();
    dialog.exStyle = reader.Dword();
    const WORD count = reader.Word();
    dialog.x = reader.Short();
    dialog.y = reader.Short();
    dialog.cx = reader.Short();
    dialog.cy = reader.Short();
    dialog.menu = reader.Field();
    dialog.windowClass = reader.Field();
    dialog.caption = reader.String();
    // The font fields exist only with this style bit. Reading them without it, or leaving them out
    // with it, would shift every item that follows.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = reader.Word();
        dialog.faceName = reader.String();
    }
    // Without the check of ok(), a truncated template with a large count would add an empty item
    // for each one missing.
    for (WORD i = 0; i < count && reader.ok(); ++i) {
        // The strings and creation data before an item have any length, so its start has to be
        // rounded up each time.
        reader.AlignToDword();
        ItemTemplate item;
        item.style = reader.Dword();
        item.exStyle = reader.Dword();
        item.x = reader.Short();
        item.y = reader.Short();
        item.cx = reader.Short();
        item.cy = reader.Short();
        item.id = reader.Word();
        item.windowClass = reader.Field();
        item.title = reader.Field();
        item.creationDataSize = reader.Word();
        reader.Skip(item.creationDataSize);
        dialog.items.push_back(item);
    }
    dialog.parsed = reader.ok();
    return dialog;
}

// Expected texts are written in Windows-1252, the code page of the resource script.
std::wstring FromCp1252(const char* text) {
    // Room for 255 characters and the terminator, which the length of -1 includes in the
    // conversion.
    wchar_t wide[256] = {};
    MultiByteToWideChar(1252, 0, text, -1, wide, 256);
    return wide;
}

struct ExpectedItem {
    WORD classOrdinal;      // 0: the class is named by `className`
    const char* className;  // a registered class given by name
    WORD id;
    const char* text;  // null: the text is the ordinal `textOrdinal`
    WORD textOrdinal;
    DWORD style;
    short x, y, cx, cy;
};

struct ExpectedDialog {
    int resourceId;
    short cx, cy;
    const char* caption;
    std::vector<ExpectedItem> items;
};

const WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
// An id of -1 in the template, as the WORD that the reader returns.
const WORD kNoId = 0xFFFF;

// The order counts, as controls are compared by index and Windows takes tab order and groups from
// it. IDC_SHIFT_RECT has WS_GROUP (0x00020000) in its style, IDC_SHIFT_FREEHAND has not, and IDOK
// has it again, so the two radio buttons form one group. A literal is split after a hex escape
// when the next letter is a hex digit: "\xDFe" would be read as one number.
const ExpectedDialog kSettings = {
    IDD_SETTINGS,
    213,
    142,
    "Fenrik Einstellungen",
    {
        {kStatic, nullptr, kNoId, "&Strichbreite: ", 0, 0x50020000, 7, 10, 46, 8},
        {kEdit, nullptr, IDC_PEN_WIDTH, "", 0, 0x50810080, 60, 7, 40, 14},
        {0, "msctls_updown32", IDC_PEN_WIDTH_SPIN, "Spin1", 0, 0x50000036, 101, 7, 11, 14},
        {kStatic, nullptr, kNoId, "Strichfarbe: ", 0, 0x50020000, 7, 32, 44, 8},
        {kButton, nullptr, IDC_PEN_COLOR, "", 0, 0x5001000B, 60, 29, 40, 14},
        {kStatic, nullptr, kNoId, "&Tastaturk\xFCrzel: ", 0, 0x50020000, 7, 55, 52, 8},
        {0, "msctls_hotkey32", IDC_HOTKEY, "HotKey1", 0, 0x50810000, 60, 52, 80, 14},
        {kButton, nullptr, IDC_INCLUDE_URL,
         "&URL einschlie\xDF"
         "en w\xE4hrend des Kopierens (nur IE!)",
         0, 0x50010003, 7, 80, 199, 10},
        {kButton, nullptr, 0, "Umschalt + Ziehen w\xE4hlt einen", 0, 0x50000007, 7, 97, 197, 38},
        {kButton, nullptr, IDC_SHIFT_RECT, "&rechteckigen Bereich", 0, 0x50030009, 13, 106, 161, 14},
        {kButton, nullptr, IDC_SHIFT_FREEHAND, "&freih\xE4ndigen Bereich", 0, 0x50000009, 13, 118, 173, 14},
        {kButton, nullptr, IDOK, "&OK", 0, 0x50030001, 156, 7, 50, 14},
        {kButton, nullptr, IDCANCEL, "&Abbrechen", 0, 0x50010000, 156, 24, 50, 14},
    }};

const ExpectedDialog kAbout = {
    IDD_ABOUT,
    192,
    70,
    "\xDC"
    "ber Fenrik",
    {
        {kStatic, nullptr, kNoId, nullptr, IDI_TRAY, 0x50000003, 7, 7, 21, 20},
        {kStatic, nullptr, kNoId, "Fenrik v0.31", 0, 0x50020000, 38, 7, 50, 8},
        {kStatic, nullptr, kNoId, "Von den Entwicklern des Fenrik-Projekts", 0, 0x50020000, 38, 20, 180, 8},
        {kStatic, nullptr, kNoId, "Keine Webseite: Hinweise in der README", 0, 0x50020000, 38, 30, 180, 8},
        {kButton, nullptr, IDOK, "&OK", 0, 0x50010001, 130, 50, 50, 14},
    }};

class DialogTemplateTest : public testing::TestWithParam<const ExpectedDialog*> {
protected:
    void SetUp() override {
        // Mapped as data: the resources can be read, but no code of the program runs.
        module_ = LoadLibraryExA(BuiltProgramPath("fenrik.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }
    HMODULE module_ = nullptr;
};

// `list` carries the caller's vector through the API. Returning TRUE continues the enumeration,
// without which a second language would go unnoticed.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

TEST_P(DialogTemplateTest, OnlyUnderUsEnglish) {
    std::vector<WORD> languages;
    // 5 is RT_DIALOG.
    EnumResourceLanguagesA(module_, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(GetParam()->resourceId), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    // The braces make a list of one element, not 0x0409 elements. A dialog that is missing
    // altogether fails here too, with an empty list.
    EXPECT_EQ(languages, std::vector<WORD>{0x0409});
}

TEST_P(DialogTemplateTest, MatchesFieldByField) {
    const ExpectedDialog& expected = *GetParam();
    HRSRC found = FindResourceExA(module_, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(expected.resourceId), 0x0409);
    ASSERT_NE(found, nullptr);
    // The pointer leads into the mapped module: it needs no freeing and is valid until TearDown
    // unloads it.
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module_, found)));
    ASSERT_NE(data, nullptr);
    // An extended template starts with version 1 and signature 0xFFFF, which read as this DWORD.
    // Its fields are laid out differently, so the parser would misread them.
    ASSERT_NE(*reinterpret_cast<const DWORD*>(data), 0xFFFF0001u) << "an extended template";
    const DialogTemplate dialog = ParseDialogTemplate(data, SizeofResource(module_, found));
    ASSERT_TRUE(dialog.parsed);

    EXPECT_EQ(dialog.style, 0x80C808C0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, expected.cx);
    EXPECT_EQ(dialog.cy, expected.cy);
    EXPECT_FALSE(dialog.menu.isOrdinal);
    EXPECT_EQ(dialog.menu.text, L"");
    EXPECT_FALSE(dialog.windowClass.isOrdinal);
    EXPECT_EQ(dialog.windowClass.text, L"");
    EXPECT_EQ(dialog.caption, FromCp1252(expected.caption));
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.faceName, L"MS Sans Serif");

    // Fatal, because the loop indexes both lists by the expected count.
    ASSERT_EQ(dialog.items.size(), expected.items.size());
    for (size_t i = 0; i < expected.items.size(); ++i) {
        const ItemTemplate& item = dialog.items[i];
        const ExpectedItem& want = expected.items[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        EXPECT_EQ(item.style, want.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.id, want.id);
        if (want.classOrdinal) {
            EXPECT_TRUE(item.windowClass.isOrdinal);
            EXPECT_EQ(item.windowClass.ordinal, want.classOrdinal);
        } else {
            EXPECT_FALSE(item.windowClass.isOrdinal);
            EXPECT_EQ(item.windowClass.text, FromCp1252(want.className));
        }
        if (want.text) {
            EXPECT_FALSE(item.title.isOrdinal);
            EXPECT_EQ(item.title.text, FromCp1252(want.text));
        } else {
            EXPECT_TRUE(item.title.isOrdinal);
            EXPECT_EQ(item.title.ordinal, want.textOrdinal);
        }
        EXPECT_EQ(item.creationDataSize, 0);
    }
}

// Serves as the test name's suffix as well, so it must be unique and made of letters and digits. A
// further dialog needs a branch of its own here, or it would also be called "About".
const char* DialogName(const ExpectedDialog* dialog) {
    return dialog->resourceId == IDD_SETTINGS ? "Settings" : "About";
}
// GoogleTest finds this overload by the argument's type and prints the name where it would
// otherwise print an address.
void PrintTo(const ExpectedDialog* dialog, std::ostream* os) { *os << DialogName(dialog); }

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplateTest, testing::Values(&kSettings, &kAbout),
                         [](const testing::TestParamInfo<const ExpectedDialog*>& info) {
                             return DialogName(info.param);
                         });

}  // namespace
