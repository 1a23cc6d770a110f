// The last snip's area: stored in the real registry, cut to the monitors, and R on the frozen
// screen of the application record in the test process.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/capture_window.h"
#include "capture/rect_selection.h"
#include "settings/last_area.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/import_hook.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// A stored value as another program may have left it.
struct StoredCase {
    const char* name;
    DWORD type;
    std::vector<int32_t> data;  // written as its bytes
    DWORD size;                 // of the written bytes
    bool loads;
    RECT area;
};

const StoredCase kStored[] = {
    {"an area", REG_BINARY, {10, 20, 110, 70}, 16, true, {10, 20, 110, 70}},
    {"at a negative origin", REG_BINARY, {-1024, 0, -1000, 30}, 16, true, {-1024, 0, -1000, 30}},
    {"one pixel", REG_BINARY, {5, 5, 6, 6}, 16, true, {5, 5, 6, 6}},
    {"empty across", REG_BINARY, {10, 20, 10, 70}, 16, false, {}},
    {"empty down", REG_BINARY, {10, 20, 110, 20}, 16, false, {}},
    {"inverted across", REG_BINARY, {110, 20, 10, 70}, 16, false, {}},
    {"inverted down", REG_BINARY, {10, 70, 110, 20}, 16, false, {}},
    {"too short", REG_BINARY, {-10, -20, 110, 70}, 12, false, {}},
    {"too long", REG_BINARY, {10, 20, 110, 70, 0}, 20, false, {}},
    {"a DWORD", REG_DWORD, {10}, 4, false, {}},
    {"text of 16 bytes", REG_SZ, {0x00003031, 0x00003233, 0x00003435, 0x00003637}, 16, false, {}},
    {"sixteen bytes of another type", REG_QWORD, {10, 20, 110, 70}, 16, false, {}},
};

class LastAreaStoreTest : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
};

TEST_F(LastAreaStoreTest, AStoredAreaLoadsAsItWasAndNothingLoadsWithoutOne) {
    RECT area = {1, 2, 3, 4};
    EXPECT_FALSE(LoadLastArea(&area));
    const RECT stored = {-300, -20, 400, 500};
    ASSERT_TRUE(StoreLastArea(stored));
    ASSERT_TRUE(LoadLastArea(&area));
    EXPECT_TRUE(Same(area, stored));
    // Sixteen bytes, in the order and sign the value's description gives.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fenrik", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 32;
    int32_t data[8] = {};
    EXPECT_EQ(RegQueryValueExA(key, "LastArea", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::vector<int32_t>(data, data + 4), (std::vector<int32_t>{-300, -20, 400, 500}));
}

TEST_F(LastAreaStoreTest, OnlyAnAreaOfSixteenBinaryBytesLoads) {
    for (const StoredCase& c : kStored) {
        SCOPED_TRACE(c.name);
        WriteRawValue("LastArea", c.type, c.data.data(), c.size);
        RECT area = {};
        EXPECT_EQ(LoadLastArea(&area), c.loads);
        EXPECT_TRUE(!c.loads || Same(area, c.area));
    }
}

TEST(CutToMonitorsTest, GivesTheBoundsOfThePartsOnTheMonitors) {
    // 1024 x 768 left of an 800 x 600 primary: below the primary lies no monitor.
    const RECT monitors[] = {{-1024, 0, 0, 768}, {0, 0, 800, 600}};
    const struct {
        const char* name;
        RECT area, cut;
    } cases[] = {
        {"wholly on one", {10, 20, 110, 70}, {10, 20, 110, 70}},
        {"across both", {-100, 100, 100, 200}, {-100, 100, 100, 200}},
        {"beyond the left edge", {-1100, 10, -1000, 20}, {-1024, 10, -1000, 20}},
        {"beyond the top", {10, -50, 20, 50}, {10, 0, 20, 50}},
        {"beyond the right edge", {700, 10, 900, 20}, {700, 10, 800, 20}},
        {"into the gap below the primary", {100, 500, 200, 700}, {100, 500, 200, 600}},
        {"from the left monitor into the gap", {-100, 500, 100, 700}, {-100, 500, 100, 700}},
        {"wholly in the gap", {100, 650, 200, 700}, {0, 0, 0, 0}},
        {"beyond all", {2000, 2000, 2100, 2100}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT cut = CutToMonitors(c.area, monitors, 2);
        EXPECT_TRUE(Same(cut, c.cut) || (IsRectEmpty(&cut) && IsRectEmpty(&c.cut)))
            << cut.left << "," << cut.top << "," << cut.right << "," << cut.bottom;
    }
}

std::vector<UINT> beeps;
BOOL WINAPI RecordBeep(UINT type) {
    beeps.push_back(type);
    return TRUE;
}

// The tool started in-process, armed on a pattern, with its beeps recorded.
class LastAreaKeyTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_TRUE(app_.CreateWindows(AppInstance));
        PumpMessages(300);  // WM_APP_INIT
        ASSERT_TRUE(beep_.installed());
        beeps.clear();
    }
    void TearDown() override {
        if (IsWindow(app_.ownerWindow)) DestroyWindow(app_.ownerWindow);
        DeleteSettingsKey();
    }
    void PressR() { SendMessageA(app_.captureWindow, WM_KEYDOWN, 'R', 0); }

    SettingsGuard settings_;
    PatternWindow pattern_{100, 100, 300, 200};
    CaptureWnd app_;
    ImportHook beep_{"user32.dll", "MessageBeep", reinterpret_cast<void*>(RecordBeep)};
};

TEST_F(LastAreaKeyTest, AStoredValueThatIsNoAreaOnTheMonitorsBeepsAndStartsNothing) {
    std::vector<StoredCase> cases(std::begin(kStored), std::end(kStored));
    cases.push_back({"on no monitor", REG_BINARY, {5000, 5000, 5100, 5100}, 16, false, {}});
    cases.push_back({"missing", REG_NONE, {}, 0, false, {}});
    for (const StoredCase& c : cases) {
        if (c.loads) continue;
        SCOPED_TRACE(c.name);
        DeleteSettingsKey();
        if (c.type != REG_NONE) WriteRawValue("LastArea", c.type, c.data.data(), c.size);
        PutClipboardText("before");
        beeps.clear();
        app_.StartCapture();
        PressR();
        EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONWARNING});
        EXPECT_EQ(app_.state, Armed);
        EXPECT_EQ(app_.selection, nullptr);
        SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(ClipboardText(), "before");
    }
}

TEST_F(LastAreaKeyTest, RStartsARectangleOnTheAreaCutToTheMonitorsAndItsSnipIsKept) {
    const struct {
        const char* name;
        RECT stored;
        RECT selected;  // what R selects, and Enter snips
    } cases[] = {
        {"on the screen", {150, 120, 210, 150}, {150, 120, 210, 150}},
        {"partly above and left of it", {-50, -40, 120, 110}, {0, 0, 120, 110}},
        {"partly beyond its bottom-right corner",
         {1200, 700, 1400, 900},
         {1200, 700, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StoreLastArea(c.stored));
        app_.StartCapture();
        PressR();
        EXPECT_TRUE(beeps.empty());
        ASSERT_EQ(app_.state, Selecting);
        ASSERT_EQ(app_.dragKind, RectangleKind);
        auto* rectangle = static_cast<RectSelection*>(app_.selection);
        ASSERT_NE(rectangle, nullptr);
        EXPECT_EQ(rectangle->anchorX, c.selected.left);
        EXPECT_EQ(rectangle->anchorY, c.selected.top);
        // The pointer on the bottom-right pixel, where the arrow keys take it from.
        EXPECT_EQ(rectangle->cornerX, c.selected.right - 1);
        EXPECT_EQ(rectangle->cornerY, c.selected.bottom - 1);
        POINT pointer;
        GetCursorPos(&pointer);
        EXPECT_EQ(pointer.x, c.selected.right - 1);
        EXPECT_EQ(pointer.y, c.selected.bottom - 1);
        PressR();  // during the selection R does nothing
        EXPECT_TRUE(beeps.empty());
        EXPECT_EQ(app_.selection, rectangle);

        SendMessageA(app_.captureWindow, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageA(app_.captureWindow, WM_KEYUP, VK_RETURN, 0);
        EXPECT_EQ(app_.state, Idle);
        ASSERT_NE(app_.published, nullptr);
        const Gdiplus::Rect bounds = app_.published->Bounds();
        EXPECT_TRUE(Same(RECT{bounds.X, bounds.Y, bounds.GetRight(), bounds.GetBottom()}, c.selected));
        RECT kept;
        ASSERT_TRUE(LoadLastArea(&kept));
        EXPECT_TRUE(Same(kept, c.selected));
    }
}

TEST_F(LastAreaKeyTest, AnOutlinesSnipKeepsItsBoundsForR) {
    Settings.SelectMode = 1;  // a plain drag draws an outline
    app_.StartCapture();
    app_.OnButtonDown(120, 110);
    const POINT corners[] = {{170, 110}, {170, 150}, {120, 150}, {120, 110}};
    for (const POINT& p : corners) app_.OnMouseMove(p.x, p.y);
    app_.OnButtonUp(120, 110);
    ASSERT_EQ(app_.state, Idle);
    RECT kept;
    ASSERT_TRUE(LoadLastArea(&kept));
    EXPECT_TRUE(Same(kept, RECT{120, 110, 170, 150}));

    app_.StartCapture();
    PressR();
    auto* rectangle = static_cast<RectSelection*>(app_.selection);
    ASSERT_EQ(app_.dragKind, RectangleKind);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->anchorX, 120);
    EXPECT_EQ(rectangle->anchorY, 110);
    EXPECT_EQ(rectangle->cornerX, 169);
    EXPECT_EQ(rectangle->cornerY, 149);
    app_.CancelCapture();
}

}  // namespace
