// Many complete snips through the real tool, rectangle and freehand in turn with the HTML fragment
// on: after a warm-up, its private memory, handles, GDI objects and windows stay where they were.
// The suite runs a short soak; tools/soak.sh runs the full one (FENRIK_SOAK_SNIPS=500).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

std::string Describe(const ProcessFigures& f) {
    char text[200];
    std::snprintf(text, sizeof text, "private %.2f MB, %d handles, %d GDI objects, %d windows, USER objects %s",
                  f.privateBytes / 1048576.0, f.handles, f.gdiObjects, f.topLevelWindows,
                  f.userObjects < 0 ? "not reported" : std::to_string(f.userObjects).c_str());
    return text;
}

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

    std::printf("soak of %d snips in %.0f s\n  started:   %s\n  warmed up: %s\n  end:       %s\n", snips, seconds,
                Describe(started).c_str(), Describe(warm).c_str(), Describe(end).c_str());
    RecordProperty("snips", snips);
    RecordProperty("privateGrowthBytes", std::to_string(static_cast<int64_t>(end.privateBytes - warm.privateBytes)));
    RecordProperty("handleGrowth", end.handles - warm.handles);
    RecordProperty("gdiObjectGrowth", end.gdiObjects - warm.gdiObjects);

    EXPECT_LE(static_cast<int64_t>(end.privateBytes) - static_cast<int64_t>(warm.privateBytes), kPrivateBytesBound);
    ASSERT_GE(warm.handles, 0) << "the system handle table was not readable";
    EXPECT_LE(end.handles - warm.handles, kHandleBound);
    if (warm.gdiObjects >= 0) {
        EXPECT_LE(end.gdiObjects - warm.gdiObjects, kGdiObjectBound);
    }
    if (warm.userObjects >= 0) {
        EXPECT_LE(end.userObjects - warm.userObjects, kGdiObjectBound);
    }
    EXPECT_EQ(end.topLevelWindows, warm.topLevelWindows);
    DWORD exitCode = 1;
    EXPECT_TRUE(fenrik.Exit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
