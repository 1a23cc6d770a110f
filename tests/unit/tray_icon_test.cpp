// The tray record's bytes and the hot-key modifier translation.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <string>

#include "app/capture_window.h"
#include "app/tray_icon.h"

namespace {

// Builds the tray records and hot-key modifiers and compares them with values written out in full.
// No icon is ever put in the tray: the builders return a plain record by value, and the tests read
// its fields. The full record carries an icon handle, which each test that builds one must
// destroy; the balloon record carries none.
TEST(TrayRecordTest, FieldsAndTextsByteForByte) {
    const HWND window = reinterpret_cast<HWND>(0x1234);
    NOTIFYICONDATAW record = BuildTrayRecord(window);
    EXPECT_EQ(record.cbSize, 936u);
    EXPECT_EQ(record.hWnd, window);
    EXPECT_EQ(record.uID, 1u);
    EXPECT_EQ(record.uFlags, 0x17u);
    EXPECT_EQ(record.uCallbackMessage, 0x402u);
    EXPECT_NE(record.hIcon, nullptr);
    EXPECT_STREQ(record.szTip, L"Klicken, um Bildbereich auszuschneiden");
    const std::wstring balloon =
        L"Klick auf das Fenrik-Symbol in der Systray, um einen Bildschirmbereich einzufangen. "
        L"Rechtsklick, um weitere Wahlm\u00F6glichkeiten zu sehen.";
    EXPECT_EQ(std::wstring(record.szInfo), balloon);
    EXPECT_EQ(record.uTimeout, 5000u);
    EXPECT_STREQ(record.szInfoTitle, L"Fenrik");
    EXPECT_EQ(record.dwInfoFlags, 1u);
    EXPECT_EQ(record.dwState, 0u);
    EXPECT_EQ(record.dwStateMask, 0u);
    DestroyIcon(record.hIcon);
}

// 16 x 16 at 96 dpi, the size of the 16-colour image; each size's pixels are the resource test's.
TEST(TrayRecordTest, IconHasTheSystemsSmallIconSize) {
    NOTIFYICONDATAW record = BuildTrayRecord(nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(record.hIcon, &info));
    // GetIconInfo makes new bitmaps for the caller, so both are deleted below, apart from the icon
    // itself. For a colour icon the mask is as high as the icon; only a black-and-white icon would
    // have one of double height.
    BITMAP mask;
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(mask.bmHeight, GetSystemMetrics(SM_CYSMICON));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(record.hIcon);
}

TEST(TrayRecordTest, BalloonRecordChangesOnlyTheBalloon) {
    const HWND window = reinterpret_cast<HWND>(0x1234);
    // szInfo holds 256 units including the terminating zero, so 300 characters must come back as
    // the first 255.
    const std::wstring longText(300, L'x');
    const struct {
        const wchar_t* text;
        std::wstring shown;
    } cases[] = {
        {L"Die Zwischenablage ist gerade belegt.", L"Die Zwischenablage ist gerade belegt."},
        {L"\u00DCber \u201ESpeichern als...\u201C \u0436\u6F22",
         L"\u00DCber \u201ESpeichern als...\u201C \u0436\u6F22"},
        {longText.c_str(), std::wstring(255, L'x')},
    };
    for (const auto& c : cases) {
        const NOTIFYICONDATAW record = BuildBalloonRecord(window, c.text);
        EXPECT_EQ(record.cbSize, 936u);
        EXPECT_EQ(record.hWnd, window);
        EXPECT_EQ(record.uID, 1u);
        EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_INFO));  // icon, tip and callback stay as they are
        EXPECT_EQ(record.hIcon, nullptr);
        EXPECT_EQ(std::wstring(record.szInfo), c.shown);
        EXPECT_STREQ(record.szInfoTitle, L"Fenrik");
        EXPECT_EQ(record.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
    }
}

// The low byte is the key and the next byte the flags: 1 is Shift, 2 Control, 4 Alt. MOD_ALT is 1
// and MOD_SHIFT 4, so the bits cannot just be shifted down: 0x067A has 4 + 2 and gives Alt and
// Control. The flag 8 and the upper 16 bits must add nothing.
TEST(HotKeyTest, ModifierFlagsAreTranslatedBitByBit) {
    const struct {
        uint32_t hotKey;
        UINT modifiers;
    } cases[] = {
        {0x007A, 0},       {0x017A, MOD_SHIFT},
        {0x047A, MOD_ALT}, {0x067A, MOD_ALT | MOD_CONTROL},
        {0x087A, 0},       {0x0F7A, MOD_ALT | MOD_CONTROL | MOD_SHIFT},
        {0xFFFF007A, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HotKeyModifiers(c.hotKey), c.modifiers) << std::hex << c.hotKey;
}

}  // namespace
