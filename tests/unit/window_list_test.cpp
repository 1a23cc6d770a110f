// The window list: which window a snip takes at a point, over records and over real windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/window_list.h"
#include "tests/support/pattern_window.h"

namespace {

// Checks the choice of a window in two stages. First, invented records go straight to WindowAt and
// SnipAreaOf, where stacking order, flags, frame and screen edges can be set exactly. Then
// WindowListTakeTest opens real windows, has a WindowList record them and asks the list the same
// questions. The screen used for the invented records starts at a negative x, as it does with a
// second monitor on the left, so code that takes 0 for the left edge fails.
const RECT kScreen = {-1024, 0, 800, 768};

// The number is widened to pointer size before the cast. Such handles only serve to tell records
// apart; no window stands behind them.
HWND Handle(int n) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(n)); }

// A plain window that counts, numbered for the table, with the frame given.
WindowRecord Plain(int n, RECT frame) {
    // Only the handle and frame are set; the flags stay as WindowRecord initialises them, and the
    // table relies on these meaning an ordinary window.
    WindowRecord record;
    record.handle = Handle(n);
    record.frame = frame;
    return record;
}

// Takes the record by value and returns the changed copy, so a case can set one flag inside its
// initialiser while the record it started from stays as it was.
template <class Change>
WindowRecord With(WindowRecord record, Change change) {
    change(record);
    return record;
}

struct ChoiceCase {
    const char* name;
    std::vector<WindowRecord> records;  // the top of the stacking order first
    POINT point;
    int chosen;  // the number of the window taken; 0: none
};

TEST(WindowListTest, TheTopmostWindowThatCountsIsTakenAtThePoint) {
    // The two frames share 300 to 500 across and 200 to 400 down. So (350, 250) lies in both,
    // (150, 150) only in the back one and (550, 450) only in the front one.
    const RECT back = {100, 100, 500, 400}, front = {300, 200, 600, 500};
    const WindowRecord behind = Plain(2, back);
    // Left and top edges belong to a frame, right and bottom edges do not. A frame that covers the
    // whole screen, 1824 x 768 here, is passed over as the desktop, but it must do so in both
    // directions: the one ending at 700 is 68 pixels short and is taken. Most skipped windows have
    // "behind" under them, which shows that the search goes on instead of ending with nothing.
    const ChoiceCase cases[] = {
        {"the only window", {behind}, {150, 150}, 2},
        {"its top-left pixel", {behind}, {100, 100}, 2},
        {"its right edge is outside", {behind}, {500, 150}, 0},
        {"its bottom edge is outside", {behind}, {150, 400}, 0},
        {"no window at the point", {behind}, {50, 50}, 0},
        {"the front one where they overlap", {Plain(1, front), behind}, {350, 250}, 1},
        {"the back one beside the front one", {Plain(1, front), behind}, {150, 150}, 2},
        {"the front one beside the back one", {Plain(1, front), behind}, {550, 450}, 1},
        {"the first of the list is the one on top", {behind, Plain(1, front)}, {350, 250}, 2},
        {"minimised", {With(Plain(1, front), [](WindowRecord& r) { r.minimised = true; }), behind}, {350, 250}, 2},
        {"cloaked", {With(Plain(1, front), [](WindowRecord& r) { r.cloaked = true; }), behind}, {350, 250}, 2},
        {"click-through",
         {With(Plain(1, front), [](WindowRecord& r) { r.clickThrough = true; }), behind},
         {350, 250},
         2},
        {"layered of alpha 0",
         {With(Plain(1, front), [](WindowRecord& r) { r.invisibleLayer = true; }), behind},
         {350, 250},
         2},
        {"the tool's own", {With(Plain(1, front), [](WindowRecord& r) { r.own = true; }), behind}, {350, 250}, 2},
        {"the desktop, of the whole screen", {Plain(1, kScreen), behind}, {350, 250}, 2},
        {"the desktop, beyond the screen", {Plain(1, RECT{-1100, -50, 900, 800}), behind}, {350, 250}, 2},
        {"nothing under the desktop", {Plain(1, kScreen)}, {50, 50}, 0},
        {"as wide as the screen but not as high", {Plain(1, RECT{-1024, 0, 800, 700}), behind}, {350, 250}, 1},
        {"a maximised one on one monitor", {Plain(1, RECT{0, 0, 800, 600}), behind}, {350, 250}, 1},
        {"empty", {Plain(1, RECT{350, 250, 350, 400}), behind}, {350, 250}, 2},
        {"inverted", {Plain(1, RECT{600, 500, 300, 200}), behind}, {350, 250}, 2},
        {"off the screen", {Plain(1, RECT{900, 100, 1200, 300})}, {1000, 200}, 0},
        {"partly off the screen, on it", {Plain(1, RECT{-1200, 10, -1000, 40})}, {-1010, 20}, 1},
        {"at the negative origin", {Plain(1, RECT{-1024, 0, -1000, 30})}, {-1024, 0}, 1},
        {"none of the records counts",
         {With(Plain(1, front), [](WindowRecord& r) { r.own = true; }),
          With(Plain(2, back), [](WindowRecord& r) { r.cloaked = true; })},
         {350, 250},
         0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The result points into the case's own records, or is null when no window counts, so the
        // handle is read only after a test for null.
        const WindowRecord* taken = WindowAt(c.records.data(), static_cast<int>(c.records.size()), c.point, kScreen);
        EXPECT_EQ(taken ? taken->handle : nullptr, c.chosen ? Handle(c.chosen) : nullptr);
    }
}

// Each edge is cut by itself: left -1100 becomes -1024 and top -30 becomes 0, while right 900
// becomes 800 and bottom 900 becomes 768. A frame wholly on the screen stays as it is.
TEST(WindowListTest, TheAreaIsTheFrameCutToTheScreen) {
    const struct {
        RECT frame, area;
    } cases[] = {
        {{10, 20, 110, 70}, {10, 20, 110, 70}},
        {{-1100, -30, -900, 100}, {-1024, 0, -900, 100}},
        {{700, 700, 900, 900}, {700, 700, 800, 768}},
    };
    for (const auto& c : cases) {
        const RECT area = SnipAreaOf(Plain(1, c.frame), kScreen);
        EXPECT_TRUE(EqualRect(&area, &c.area))
            << area.left << "," << area.top << "," << area.right << "," << area.bottom;
    }
}

// Null means the window was not recorded. The pointer leads into the list, so look the record up
// again after another Take.
const WindowRecord* RecordOf(const WindowList& list, HWND window) {
    for (int i = 0; i < list.count(); ++i)
        if (list.records()[i].handle == window) return &list.records()[i];
    return nullptr;
}

// The records lie in one array, so the pointer difference is the position, and a smaller one is
// nearer the top. A missing window gives -1, which would also pass as "above"; the test therefore
// makes sure first that both windows are there.
int IndexOf(const WindowList& list, HWND window) {
    const WindowRecord* record = RecordOf(list, window);
    return record ? static_cast<int>(record - list.records()) : -1;
}

// Real windows of this process, in front of everything else, taken as another program's.
class WindowListTakeTest : public testing::Test {
protected:
    static constexpr const char* kClass = "FenrikTest.ListedWindow";
    void SetUp() override { RegisterPlainWindowClass(kClass, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }
    // Runs even when an ASSERT has left the test early, so no window stays open to disturb later
    // tests. For a window the test has already destroyed, the call just fails.
    void TearDown() override {
        for (HWND window : windows_) DestroyWindow(window);
    }
    // Turns the edges of the rectangle into a position and a size. The default style has no border
    // or caption, so the recorded frame can be compared with the rectangle exactly. The
    // tool-window style keeps these windows off the taskbar.
    HWND Make(RECT at, DWORD exStyle = 0, DWORD style = WS_POPUP | WS_VISIBLE) {
        HWND window =
            CreateWindowExA(exStyle | WS_EX_TOOLWINDOW, kClass, "", style, at.left, at.top, at.right - at.left,
                            at.bottom - at.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        windows_.push_back(window);
        return window;
    }
    std::vector<HWND> windows_;
};

TEST_F(WindowListTakeTest, RecordsTheWindowsAsTheSystemHasThemTopFirst) {
    const RECT back = {200, 150, 500, 400}, front = {300, 250, 600, 450};
    HWND behind = Make(back);
    HWND inFront = Make(front);
    // Sets the order outright rather than relying on the order of creation, and without activating
    // the window.
    SetWindowPos(inFront, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND hidden = Make(RECT{10, 10, 50, 50}, 0, WS_POPUP);
    HWND minimised = Make(RECT{60, 10, 160, 50}, 0, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    ShowWindow(minimised, SW_SHOWMINNOACTIVE);
    HWND clickThrough = Make(RECT{10, 60, 50, 100}, WS_EX_TRANSPARENT);
    HWND faded = Make(RECT{60, 60, 100, 100}, WS_EX_LAYERED);
    // A layered window counts as invisible only at alpha 0. The next one, at 128, is half
    // transparent and must not be flagged.
    SetLayeredWindowAttributes(faded, 0, 0, LWA_ALPHA);
    HWND halfFaded = Make(RECT{110, 60, 150, 100}, WS_EX_LAYERED);
    SetLayeredWindowAttributes(halfFaded, 0, 128, LWA_ALPHA);
    // Lets the windows work through their messages, so that the list sees them in their final
    // state.
    PumpMessages(200);

    WindowList list;
    list.Take(GetCurrentProcessId() + 4);  // any other process: these windows are not the tool's own
    ASSERT_NE(RecordOf(list, behind), nullptr);
    ASSERT_NE(RecordOf(list, inFront), nullptr);
    EXPECT_LT(IndexOf(list, inFront), IndexOf(list, behind));
    EXPECT_TRUE(EqualRect(&RecordOf(list, behind)->frame, &back));
    EXPECT_EQ(RecordOf(list, hidden), nullptr);
    ASSERT_NE(RecordOf(list, minimised), nullptr);
    EXPECT_TRUE(RecordOf(list, minimised)->minimised);
    ASSERT_NE(RecordOf(list, clickThrough), nullptr);
    EXPECT_TRUE(RecordOf(list, clickThrough)->clickThrough);
    ASSERT_NE(RecordOf(list, faded), nullptr);
    EXPECT_TRUE(RecordOf(list, faded)->invisibleLayer);
    ASSERT_NE(RecordOf(list, halfFaded), nullptr);
    EXPECT_FALSE(RecordOf(list, halfFaded)->invisibleLayer);
    EXPECT_FALSE(RecordOf(list, behind)->own);

    // Only the main monitor, which starts at (0, 0); all the windows above were placed from there.
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // (350, 300) lies in both large windows, so the order decides; (250, 200) lies only in the one
    // behind. The small windows are all clear of both points.
    const WindowRecord* at = list.At(POINT{350, 300}, screen);
    EXPECT_EQ(at ? at->handle : nullptr, inFront);
    at = list.At(POINT{250, 200}, screen);
    EXPECT_EQ(at ? at->handle : nullptr, behind);
    // A window that closes after the list was taken stays in it as it was.
    DestroyWindow(inFront);
    at = list.At(POINT{350, 300}, screen);
    EXPECT_EQ(at ? at->handle : nullptr, inFront);

    // A second Take replaces the first: the destroyed window is gone, and with this process's own
    // id the remaining ones are marked as the tool's.
    list.Take(GetCurrentProcessId());
    ASSERT_NE(RecordOf(list, behind), nullptr);
    EXPECT_TRUE(RecordOf(list, behind)->own);
    EXPECT_EQ(RecordOf(list, inFront), nullptr);
}

}  // namespace
