// The temporary directory missing or not writable: the snip still reaches the clipboard as its two
// bitmaps, without an HTML fragment that would name a file that is not there, and no message box appears.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/reliability/snips.h"
#include "tests/support/process_figures.h"
#include "tests/support/clipboard_access.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/pattern_window.h"
#include "tests/support/registry.h"

namespace {

struct TempCase {
    const char* name;
    const char* directory;
};

// /proc takes no new files, not even from root (the tests may well run as root, for whom no
// permission bit stops a write).
const TempCase kCases[] = {{"Missing", "C:\\fenrik-no-such-directory\\"}, {"NotWritable", "Z:\\proc\\"}};

// TMP and TEMP set for the tool, which inherits this process's environment; restored afterwards.
class TemporaryDirectoryOverride {
public:
    explicit TemporaryDirectoryOverride(const char* directory) {
        for (int i = 0; i < 2; ++i) {
            char value[MAX_PATH];
            const DWORD length = GetEnvironmentVariableA(kNames[i], value, sizeof value);
            if (length > 0 && length < sizeof value) saved_[i] = std::string(value);
            SetEnvironmentVariableA(kNames[i], directory);
        }
    }
    ~TemporaryDirectoryOverride() {
        for (int i = 0; i < 2; ++i) SetEnvironmentVariableA(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    TemporaryDirectoryOverride(const TemporaryDirectoryOverride&) = delete;
    TemporaryDirectoryOverride& operator=(const TemporaryDirectoryOverride&) = delete;

private:
    static constexpr const char* kNames[2] = {"TMP", "TEMP"};
    std::optional<std::string> saved_[2];
};

class TempDirectoryTest : public testing::TestWithParam<TempCase> {
protected:
    void SetUp() override { DeleteSettingsKey(); }
};

TEST_P(TempDirectoryTest, TheSnipStillReachesTheClipboardWithoutAMessage) {
    const TempCase& c = GetParam();
    PatternWindow pattern(60, 60, 400, 300);
    FenrikProcess fenrik;
    {
        TemporaryDirectoryOverride temp(c.directory);
        ASSERT_TRUE(fenrik.Start());
    }
    for (bool rectangle : {true, false}) {
        SCOPED_TRACE(rectangle ? "rectangle" : "freehand");
        EXPECT_TRUE(SnipWithHotKey(fenrik.captureWindow(), rectangle));
        EXPECT_EQ(ClipboardHtml(), "");
    }
    PumpMessages(500);
    EXPECT_EQ(CountWindows(fenrik.process(), "#32770", true), 0) << "no message box";
    EXPECT_EQ(GetFileAttributesA((std::string(c.directory) + "Fenrik0001.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(fenrik.Exit());
}

INSTANTIATE_TEST_SUITE_P(Temp, TempDirectoryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TempCase>& info) { return std::string(info.param.name); });

}  // namespace
