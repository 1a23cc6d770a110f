// The tray menu and the two cursors, read back from the built fenrik.exe.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/paths.h"

namespace {

class FenrikResources : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExA(BuiltProgramPath("fenrik.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }
    HMODULE module_ = nullptr;
};

TEST_F(FenrikResources, TrayMenuItemsInOrder) {
    HMENU menu = LoadMenuA(module_, MAKEINTRESOURCEA(IDM_TRAY));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    char caption[64] = {};
    GetMenuStringA(menu, 0, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, "TrayIcon");

    HMENU popup = GetSubMenu(menu, 0);
    const struct {
        UINT id;  // 0: separator
        const char* text;
    } expected[] = {
        {ID_CAPTURE_NOW, "&Jetzt einfangen"},
        {0, nullptr},
        {ID_SETTINGS, "&Einstellungen..."},
        {ID_SAVE_AS, "&Speichern als..."},
        {0, nullptr},
        {ID_ABOUT,
         "&\xDC"
         "ber Fenrik..."},
        {0, nullptr},
        {ID_EXIT, "&Beenden"},
    };
    ASSERT_EQ(GetMenuItemCount(popup), 8);
    for (int i = 0; i < 8; ++i) {
        MENUITEMINFOA item = {};
        char text[64] = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(popup, i, TRUE, &item));
        if (expected[i].id == 0) {
            EXPECT_TRUE(item.fType & MFT_SEPARATOR) << i;
            continue;
        }
        EXPECT_EQ(item.wID, expected[i].id) << i;
        EXPECT_STREQ(text, expected[i].text) << i;
        EXPECT_EQ(item.fState & (MFS_GRAYED | MFS_DEFAULT | MFS_CHECKED), 0u) << i;
    }
    DestroyMenu(menu);
}

// The cursor's AND and XOR masks, as 0/1 per pixel, and its hot spot.
struct CursorPixels {
    int hotX = -1, hotY = -1;
    std::vector<int> andMask, xorMask;  // 32 x 32, row by row from the top
};

CursorPixels ReadCursor(HMODULE module, int id) {
    CursorPixels result;
    HCURSOR cursor = LoadCursorA(module, MAKEINTRESOURCEA(id));
    ICONINFO info;
    if (!cursor || !GetIconInfo(cursor, &info)) return result;
    result.hotX = static_cast<int>(info.xHotspot);
    result.hotY = static_cast<int>(info.yHotspot);
    // A monochrome cursor has one mask bitmap of 32 x 64: AND on top, XOR below.
    HDC dc = GetDC(nullptr);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } bmi = {};
    bmi.header.biSize = sizeof bmi.header;
    bmi.header.biWidth = 32;
    bmi.header.biHeight = -64;
    bmi.header.biPlanes = 1;
    bmi.header.biBitCount = 1;
    std::vector<uint8_t> bits(4 * 64);
    GetDIBits(dc, info.hbmMask, 0, 64, bits.data(), reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (int half = 0; half < 2; ++half)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int bit = (bits[(half * 32 + y) * 4 + x / 8] >> (7 - x % 8)) & 1;
                (half == 0 ? result.andMask : result.xorMask).push_back(bit);
            }
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return result;
}

TEST_F(FenrikResources, CrossHairCursorMatchesItsLayout) {
    CursorPixels cursor = ReadCursor(module_, IDC_CURSOR_RECT);
    ASSERT_EQ(cursor.andMask.size(), 1024u);
    EXPECT_EQ(cursor.hotX, 15);
    EXPECT_EQ(cursor.hotY, 15);
    auto onArm = [](int x, int y) {
        const bool armRange = [](int v) { return (v >= 0 && v <= 10) || (v >= 20 && v <= 30); }(x == 15 ? y : x);
        return (x == 15 || y == 15) && armRange;
    };
    auto onBracket = [](int x, int y) {
        for (int cx : {11, 19})
            for (int cy : {11, 19}) {
                const int dx = cx == 11 ? 1 : -1, dy = cy == 11 ? 1 : -1;
                for (int i = 0; i < 3; ++i)
                    if ((x == cx + i * dx && y == cy) || (x == cx && y == cy + i * dy)) return true;
            }
        return false;
    };
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int andBit = cursor.andMask[y * 32 + x], xorBit = cursor.xorMask[y * 32 + x];
            if (onArm(x, y))
                wrong += !(andBit == 0 && xorBit == 0);  // black
            else if (onBracket(x, y))
                wrong += !(andBit == 1 && xorBit == 1);  // inverting
            else
                wrong += !(andBit == 1 && xorBit == 0);  // transparent
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(FenrikResources, PencilCursorHasItsPointOnTheHotSpot) {
    CursorPixels cursor = ReadCursor(module_, IDC_CURSOR_FREEHAND);
    ASSERT_EQ(cursor.andMask.size(), 1024u);
    EXPECT_EQ(cursor.hotX, 11);
    EXPECT_EQ(cursor.hotY, 20);
    EXPECT_EQ(cursor.andMask[20 * 32 + 11], 0) << "the point is drawn";
    int drawnOutsideBox = 0, drawnNearBluntEnd = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (cursor.andMask[y * 32 + x] != 0) continue;
            if (x < 11 || y > 20 || x > 28 || y < 3) ++drawnOutsideBox;
            if (x >= 22 && y <= 9) ++drawnNearBluntEnd;
        }
    EXPECT_EQ(drawnOutsideBox, 0);
    EXPECT_GT(drawnNearBluntEnd, 0);
}

}  // namespace
