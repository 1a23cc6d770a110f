// Many complete snips through the real tool, rectangle and freehand in turn with the HTML fragment
// on: after a warm-up, its private memory, handles, GDI objects and windows stay where they were.
// The suite runs a short soak; tools/soak.sh runs the full one (FENRIK_SOAK_SNIPS=500).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/reliability/snips.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/pattern_window.h"
#include "tests/support/process_figures.h"
#include "tests/support/registry.h"

namespace {

constexpr int kWarmUpSnips = 20;
constexpr int kSuiteSnips = 30;

// Growth allowed between the end of the warm-up and the end of the soak. A leaked snippet of the
// soak's 300 x 200 pixels would be 240 KB, a leaked screen several megabytes.
constexpr int64_t kPrivateBytesBound = 1 << 20;
constexpr int kHandleBound = 3;
constexpr int kGdiObjectBound = 3;

int SoakSnips() {
    const char* text = std::getenv("FENRIK_SOAK_SNIPS");
    const int snips = text ? std::atoi(text) : kSuiteSnips;
    return snips > kWarmUpSnips ? snips : kWarmUpSnips + 1;
}

// A count as the output shows it: -1 is a figure that could not be read.
std::string Figure(int count) { return count < 0 ? std::string("not readable") : std::to_string(count); }

std::string Describe(const ProcessFigures& f) {
    char text[200];
    std::snprintf(text, sizeof text, "private %.2f MB, handles %s, GDI objects %s, windows %d, USER objects %s",
                  f.privateBytes / 1048576.0, Figure(f.handles).c_str(), Figure(f.gdiObjects).c_str(),
                  f.topLevelWindows, Figure(f.userObjects).c_str());
    return text;
}

// The growth of a count from the warm-up to the end; nothing when either figure could not be read,
// so that an unknown growth never passes for none.
std::optional<int> Growth(int warm, int end) {
    if (warm < 0 || end < 0) return std::nullopt;
    return end - warm;
}

std::string GrowthText(const std::optional<int>& growth) { return growth ? std::to_string(*growth) : "not readable"; }

TEST(SoakTest, SnipsLeaveMemoryHandlesAndObjectsWhereTheWarmUpLeftThem) {
    const int snips = SoakSnips();
    DeleteSettingsKey();
    WriteDwordValue("IfIncludeURL", 1);
    PatternWindow pattern(60, 60, 400, 300);
    FenrikProcess fenrik;
    ASSERT_TRUE(fenrik.Start());
    const ProcessFigures started = MeasureProcess(fenrik.process());

    ProcessFigures warm;
    const DWORD soakStart = GetTickCount();
    for (int snip = 1; snip <= snips; ++snip) {
        ASSERT_TRUE(SnipWithHotKey(fenrik.captureWindow(), snip % 2 == 1)) << "snip " << snip;
        if (snip == kWarmUpSnips) warm = MeasureProcess(fenrik.process());
    }
    const ProcessFigures end = MeasureProcess(fenrik.process());
    const double seconds = (GetTickCount() - soakStart) / 1000.0;

    const std::optional<int> handleGrowth = Growth(warm.handles, end.handles);
    const std::optional<int> gdiObjectGrowth = Growth(warm.gdiObjects, end.gdiObjects);
    const std::optional<int> userObjectGrowth = Growth(warm.userObjects, end.userObjects);
    std::printf("soak of %d snips in %.0f s\n  started:   %s\n  warmed up: %s\n  end:       %s\n", snips, seconds,
                Describe(started).c_str(), Describe(warm).c_str(), Describe(end).c_str());
    std::printf("  growth:    handles %s, GDI objects %s, USER objects %s\n", GrowthText(handleGrowth).c_str(),
                GrowthText(gdiObjectGrowth).c_str(), GrowthText(userObjectGrowth).c_str());
    RecordProperty("snips", snips);
    RecordProperty("privateGrowthBytes", std::to_string(static_cast<int64_t>(end.privateBytes - warm.privateBytes)));
    RecordProperty("handleGrowth", GrowthText(handleGrowth));
    RecordProperty("gdiObjectGrowth", GrowthText(gdiObjectGrowth));
    RecordProperty("userObjectGrowth", GrowthText(userObjectGrowth));

    EXPECT_LE(static_cast<int64_t>(end.privateBytes) - static_cast<int64_t>(warm.privateBytes), kPrivateBytesBound);
    EXPECT_TRUE(handleGrowth) << "the system handle table was not readable";
    if (handleGrowth) {
        EXPECT_LE(*handleGrowth, kHandleBound);
    }
    EXPECT_TRUE(gdiObjectGrowth) << "the process's GDI handle table was not readable";
    if (gdiObjectGrowth) {
        EXPECT_LE(*gdiObjectGrowth, kGdiObjectBound);
    }
    // Wine reports no USER objects (GetGuiResources gives 0): the output says so, and the windows
    // below are the USER objects counted there.
    if (userObjectGrowth) {
        EXPECT_LE(*userObjectGrowth, kGdiObjectBound);
    }
    EXPECT_EQ(end.topLevelWindows, warm.topLevelWindows);
    DWORD exitCode = 1;
    EXPECT_TRUE(fenrik.Exit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
