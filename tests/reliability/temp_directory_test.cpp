// The temporary directory missing or not writable: the snip still reaches the clipboard as its two
// bitmaps, without an HTML fragment that would name a file that is not there, and no message box appears.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/reliability/snips.h"
#include "tests/support/process_figures.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

struct TempCase {
    const char* name;
    const char* directory;
};

void PrintTo(const TempCase& c, std::ostream* os) { *os << c.name; }

// /proc takes no new files, not even from root (the tests may well run as root, for whom no
// permission bit stops a write).
const TempCase kCases[] = {{"Missing", "C:\\fenrik-no-such-directory\\"}, {"NotWritable", "Z:\\proc\\"}};

class TempDirectoryTest : public testing::TestWithParam<TempCase> {
protected:
    void SetUp() override { DeleteSettingsKey(); }
};

TEST_P(TempDirectoryTest, TheSnipStillReachesTheClipboardWithoutAMessage) {
    const TempCase& c = GetParam();
    PatternWindow pattern(60, 60, 400, 300);
    FenrikProcess fenrik;
    {
        TemporaryFolderOverride temp(c.directory);
        ASSERT_TRUE(fenrik.Start());
    }
    for (bool rectangle : {true, false}) {
        SCOPED_TRACE(rectangle ? "rectangle" : "freehand");
        EXPECT_TRUE(SnipWithHotKey(fenrik.captureWindow(), rectangle));
        EXPECT_EQ(ClipboardHtml(), "");
    }
    PumpMessages(500);
    EXPECT_EQ(CountWindows(fenrik.process(), "#32770", true), 0) << "no message box";
    EXPECT_FALSE(FileExists(std::string(c.directory) + "Fenrik0001.jpg"));
    EXPECT_TRUE(fenrik.Exit());
}

INSTANTIATE_TEST_SUITE_P(Temp, TempDirectoryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TempCase>& info) { return std::string(info.param.name); });

}  // namespace
