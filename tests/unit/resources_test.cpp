// The tray menu, the tray icon's images, the two cursors and the manifest's DPI awareness, read back
// from the built fenrik.exe.
#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/images.h"
#include "tests/support/paths.h"
#include "tests/support/pixels.h"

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
    struct Item {
        UINT id;  // 0: the submenu, or with no text a separator
        const char* text;
    };
    // A popup's items, each plain (enabled, not default).
    auto check = [](HMENU menu, const std::vector<Item>& expected, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
        for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
            MENUITEMINFOA item = {};
            char text[64] = {};
            item.cbSize = sizeof item;
            item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
            item.dwTypeData = text;
            item.cch = sizeof text;
            ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &item));
            if (!expected[i].text) {
                EXPECT_TRUE(item.fType & MFT_SEPARATOR) << i;
                continue;
            }
            EXPECT_EQ(item.hSubMenu != nullptr, expected[i].id == 0) << i;
            if (expected[i].id) {
                EXPECT_EQ(item.wID, expected[i].id) << i;
            }
            EXPECT_STREQ(text, expected[i].text) << i;
            EXPECT_EQ(item.fState & (MFS_GRAYED | MFS_DEFAULT | MFS_CHECKED), 0u) << i;
        }
    };
    check(popup,
          {
              {ID_CAPTURE_NOW, "&Jetzt einfangen"},
              {0,
               "&Verz\xF6"
               "gert einfangen"},
              {0, nullptr},
              {ID_SETTINGS, "&Einstellungen..."},
              {ID_SAVE_AS, "&Speichern als..."},
              {0, nullptr},
              {ID_ABOUT,
               "&\xDC"
               "ber Fenrik..."},
              {0, nullptr},
              {ID_EXIT, "&Beenden"},
          },
          "TrayIcon");
    check(GetSubMenu(popup, 1),
          {
              {ID_CAPTURE_IN_3, "in &3 Sekunden"},
              {ID_CAPTURE_IN_5, "in &5 Sekunden"},
              {ID_CAPTURE_IN_10, "in 1&0 Sekunden"},
              {0, nullptr},
              {ID_CANCEL_DELAY, "&Abbrechen"},
          },
          "Verzögert einfangen");
    DestroyMenu(menu);
}

// The images of the tray icon in the order of its group: the 16-colour image first, then one
// 32-bit image with alpha for each larger size, each from its own text map.
const struct {
    int size;
    int bitCount;
    const char* map;
} kTrayIconImages[] = {
    {16, 4, "tray_icon"},     {20, 32, "tray_icon_20"}, {24, 32, "tray_icon_24"},
    {32, 32, "tray_icon_32"}, {40, 32, "tray_icon_40"}, {48, 32, "tray_icon_48"},
};

TEST_F(FenrikResources, TrayIconGroupHoldsTheSixteenColourImageFirstThenOneImagePerSize) {
    HRSRC group = FindResourceA(module_, MAKEINTRESOURCEA(IDI_TRAY), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module_, group)));
    auto word = [](const uint8_t* p) { return p[0] | p[1] << 8; };
    // A directory of 6 bytes, then 14 bytes per image: width, height, colours, reserved, planes,
    // bit count, byte count (4 bytes), and the image's own resource number.
    ASSERT_EQ(SizeofResource(module_, group), 6u + 14u * 6u);
    EXPECT_EQ(word(data + 2), 1);
    ASSERT_EQ(word(data + 4), 6);
    for (int i = 0; i < 6; ++i) {
        const uint8_t* entry = data + 6 + 14 * i;
        const auto& want = kTrayIconImages[i];
        SCOPED_TRACE(want.map);
        EXPECT_EQ(entry[0], want.size);
        EXPECT_EQ(entry[1], want.size);
        EXPECT_EQ(entry[2], want.bitCount == 4 ? 16 : 0);
        EXPECT_EQ(word(entry + 6), want.bitCount);
        HRSRC image = FindResourceA(module_, MAKEINTRESOURCEA(word(entry + 12)), RT_ICON);
        ASSERT_NE(image, nullptr);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module_, image)));
        EXPECT_EQ(header->biWidth, want.size);
        EXPECT_EQ(header->biHeight, 2 * want.size);  // the colour and mask bitmaps together
        EXPECT_EQ(header->biBitCount, want.bitCount);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    }
}

// Loaded at each size and drawn over a coloured ground, the icon shows that size's own map: the
// system picked the image drawn for it, and its alpha and mask hold what the map says.
TEST_F(FenrikResources, TrayIconShowsTheMapOfEachSize) {
    const COLORREF ground = RGB(40, 160, 220);
    for (const auto& want : kTrayIconImages) {
        SCOPED_TRACE(want.map);
        const Pixels expected = IconMapOver(want.map, ground);
        ASSERT_EQ(expected.width, want.size);
        HICON icon = static_cast<HICON>(
            LoadImageA(module_, MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON, want.size, want.size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr);

        const BITMAPINFO info = TopDownDibInfo(want.size, want.size);
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, target);
        HBRUSH brush = CreateSolidBrush(ground);
        const RECT all = {0, 0, want.size, want.size};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, want.size, want.size, 0, nullptr, DI_NORMAL));
        GdiFlush();

        Pixels shown;
        shown.width = shown.height = want.size;
        for (int i = 0; i < want.size * want.size; ++i) {
            const uint32_t p = static_cast<const uint32_t*>(bits)[i];
            shown.colors.push_back(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
        // One step of rounding in the half-transparent edge.
        EXPECT_EQ(CountMismatches(shown, expected, 1), 0);
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        DestroyIcon(icon);
    }
}

// What the system reads from the manifest: per-monitor awareness version 2, then version 1, and
// for systems that know only the older setting, per-monitor awareness where it exists.
TEST_F(FenrikResources, ManifestDeclaresPerMonitorDpiAwarenessWithItsFallback) {
    const std::string program = BuiltProgramPath("fenrik.exe");
    ACTCTXA context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = program.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE handle = CreateActCtxA(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    auto setting = [&](const wchar_t* space, const wchar_t* name) {
        wchar_t value[64] = {};
        SIZE_T written = 0;
        return QueryActCtxSettingsW(0, handle, space, name, value, 64, &written) ? std::wstring(value) : L"(none)";
    };
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
    ReleaseActCtx(handle);
}

// The per-monitor functions exist from Windows 8.1 or 10 on: linked by name they would keep the
// program from starting on Windows 7, so the program looks them up when it runs.
TEST(FenrikImports, NoPerMonitorDpiFunctionIsLinkedByName) {
    HMODULE module = LoadLibraryExA(BuiltProgramPath("fenrik.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // Mapped as an image: the import table's addresses are offsets from the base.
    const auto* base = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(module) & ~uintptr_t{3});
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    std::vector<std::string> imported;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         library->Name; ++library) {
        const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
            base + (library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk));
        for (; thunk->u1.AddressOfData; ++thunk)
            if (!(thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG32))
                imported.push_back(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
    }
    FreeLibrary(module);
    EXPECT_NE(std::find(imported.begin(), imported.end(), "LoadImageA"), imported.end()) << "the table was read";
    for (const char* name : {"GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi", "GetDpiForMonitor",
                             "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext", "SetProcessDpiAwareness",
                             "AdjustWindowRectExForDpi", "SystemParametersInfoForDpi", "EnableNonClientDpiScaling"})
        EXPECT_EQ(std::find(imported.begin(), imported.end(), name), imported.end()) << name;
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
