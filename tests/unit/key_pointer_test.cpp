// The arrow keys' step, kept on a screen, and the record that tells the keys' own moves from the mouse's.
#include <gtest/gtest.h>

#include "app/key_pointer.h"

namespace {

constexpr DWORD kStepTime = 1000;  // when the keys' steps below are taken

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST(KeyPointerTest, ArrowsStepOnePixelOrTenWithCtrlAndOtherKeysNone) {
    const struct {
        UINT key;
        bool tenPixels;
        POINT step;
    } cases[] = {
        {VK_LEFT, false, {-1, 0}},  {VK_RIGHT, false, {1, 0}}, {VK_UP, false, {0, -1}},     {VK_DOWN, false, {0, 1}},
        {VK_LEFT, true, {-10, 0}},  {VK_RIGHT, true, {10, 0}}, {VK_UP, true, {0, -10}},     {VK_DOWN, true, {0, 10}},
        {VK_RETURN, false, {0, 0}}, {VK_HOME, true, {0, 0}},   {VK_NUMPAD4, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.tenPixels ? " with Ctrl" : ""));
        const POINT step = ArrowStep(c.key, c.tenPixels);
        EXPECT_TRUE(SamePoint(step, c.step)) << step.x << ", " << step.y;
    }
}

TEST(KeyPointerTest, AStepStopsAtTheEdgesOfItsArea) {
    // A monitor left of the primary one: negative coordinates, right and bottom outside.
    const RECT area = {-1024, 0, 0, 768};
    const struct {
        POINT from, step, to;
    } cases[] = {
        {{-500, 300}, {1, 0}, {-499, 300}},     {{-500, 300}, {0, -10}, {-500, 290}},
        {{-1020, 300}, {-10, 0}, {-1024, 300}}, {{-1024, 300}, {-1, 0}, {-1024, 300}},
        {{-5, 300}, {10, 0}, {-1, 300}},        {{-1, 300}, {1, 0}, {-1, 300}},
        {{-500, 3}, {0, -10}, {-500, 0}},       {{-500, 760}, {0, 10}, {-500, 767}},
        {{-500, 767}, {0, 1}, {-500, 767}},     {{-500, 300}, {0, 0}, {-500, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << ", " << c.from.y << " by " << c.step.x << ", "
                                        << c.step.y);
        const POINT to = StepWithin(c.from, c.step, area);
        EXPECT_TRUE(SamePoint(to, c.to)) << to.x << ", " << to.y;
    }
}

TEST(KeyPointerTest, EchoesTheKeysPlacesUntilForgottenAndTheMouseNever) {
    KeyPointer pointer;
    EXPECT_FALSE(pointer.Echoes(POINT{0, 0}, kStepTime + 1));
    pointer.MovedTo(POINT{100, 100}, POINT{101, 100}, kStepTime);
    pointer.MovedTo(POINT{101, 100}, POINT{111, 100}, kStepTime);
    EXPECT_TRUE(pointer.placed);
    EXPECT_TRUE(SamePoint(pointer.at, POINT{111, 100}));
    EXPECT_TRUE(pointer.Echoes(POINT{111, 100}, kStepTime + 1));  // the system's report of the keys' move
    EXPECT_TRUE(pointer.Echoes(POINT{101, 100}, kStepTime + 1));  // Wine's report of a place left
    EXPECT_TRUE(pointer.Echoes(POINT{100, 100}, kStepTime + 1));
    EXPECT_FALSE(pointer.Echoes(POINT{105, 100}, kStepTime + 1));  // passed over, never placed: the mouse
    EXPECT_FALSE(pointer.Echoes(POINT{111, 101}, kStepTime + 1));
    pointer.Forget();
    EXPECT_FALSE(pointer.placed);
    EXPECT_FALSE(pointer.Echoes(POINT{111, 100}, kStepTime + 1));
    EXPECT_FALSE(pointer.Echoes(POINT{100, 100}, kStepTime + 1));
}

TEST(KeyPointerTest, RemembersTheLatestPlacesOnly) {
    KeyPointer pointer;
    const int moves = KeyPointer::kRememberedPlaces + 3;
    for (int i = 0; i < moves; ++i) pointer.MovedTo(POINT{i, 0}, POINT{i + 1, 0}, kStepTime);
    for (int i = 0; i <= moves; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pointer.Echoes(POINT{i, 0}, kStepTime + 1), i >= moves - KeyPointer::kRememberedPlaces);
    }
    // After a Forget the ring starts afresh: nothing from before comes back.
    pointer.Forget();
    pointer.MovedTo(POINT{50, 0}, POINT{51, 0}, kStepTime);
    for (int i = 0; i <= moves; ++i) EXPECT_FALSE(pointer.Echoes(POINT{i, 0}, kStepTime + 1)) << i;
    EXPECT_TRUE(pointer.Echoes(POINT{50, 0}, kStepTime + 1));
}

// Wine's report of a place left carries the step's moment; the mouse brought back there comes later
// (or, handled late, stamped before the step), and takes the pointer.
TEST(KeyPointerTest, APlaceLeftEchoesOnlyAtAboutTheTimeOfItsStep) {
    const struct {
        LONG after;  // the move's time after the step's
        bool echo;
    } cases[] = {{-KeyPointer::kEchoBefore - 1, false},
                 {-KeyPointer::kEchoBefore, true},
                 {0, true},
                 {KeyPointer::kEchoAfter, true},
                 {KeyPointer::kEchoAfter + 1, false},
                 {400, false}};
    for (const DWORD stepTime : {kStepTime, DWORD{0xFFFFFFF0}}) {  // and across the tick count's wrap
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << stepTime << " + " << c.after);
            KeyPointer pointer;
            pointer.MovedTo(POINT{190, 140}, POINT{191, 140}, stepTime);
            pointer.MovedTo(POINT{191, 140}, POINT{192, 140}, stepTime + 12);
            EXPECT_EQ(pointer.Echoes(POINT{190, 140}, stepTime + static_cast<DWORD>(c.after)), c.echo);
            // Where the keys put the pointer, the report is theirs whenever it comes.
            EXPECT_TRUE(pointer.Echoes(POINT{192, 140}, stepTime + static_cast<DWORD>(c.after)));
        }
    }
}

}  // namespace
