// The settings store against the real registry of the test prefix.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "tests/support/registry.h"
#include "tests/support/settings_guard.h"

namespace {

// Checks that stored settings load with bounds and type checks, and that setters change memory and
// registry together. Each test begins with the settings key absent, writes raw values or calls a
// setter, and compares the global Settings or the registry with what is expected. SetUp deletes
// the key but does not load, so a test that relies on the content of Settings has to load or
// assign it first.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
    SettingsGuard settings_;
};

TEST_F(SettingsStoreTest, AbsentKeyLoadsDefaultsAndCreatesAnEmptyKey) {
    ASSERT_FALSE(SettingsKeyExists());
    LoadSettings();
    EXPECT_EQ(Settings.PenWidth, 4);
    EXPECT_EQ(Settings.PenColor, 0x000000FFu);
    EXPECT_EQ(Settings.IfIncludeURL, 1u);
    EXPECT_EQ(Settings.JpegQuality, 90u);
    EXPECT_EQ(Settings.HotKey, 0x7Au);
    EXPECT_EQ(Settings.SelectMode, 1);
    EXPECT_EQ(Settings.Magnifier, 0u);
    // Loading creates the key but writes no defaults into it, so a default lives in the code alone
    // until a setter stores a value.
    EXPECT_TRUE(SettingsKeyExists());
    EXPECT_EQ(CountSettingsValues(), 0);
}

// name is both the registry value name and the selector in LoadedField; loaded holds unsigned
// bits, also for signed fields.
struct StoredValueCase {
    const char* label;
    const char* name;
    uint32_t stored;
    uint32_t loaded;
};

void PrintTo(const StoredValueCase& c, std::ostream* os) { *os << c.label; }

class StoredValueTest : public SettingsStoreTest, public testing::WithParamInterface<StoredValueCase> {};

// The casts let one table serve signed and unsigned fields. A name without a branch ends at
// SelectMode, so a new field needs its branch here before it gets rows in the table.
uint32_t LoadedField(const char* name) {
    const std::string field = name;
    if (field == "PenWidth") return static_cast<uint32_t>(Settings.PenWidth);
    if (field == "PenColor") return Settings.PenColor;
    if (field == "IfIncludeURL") return Settings.IfIncludeURL;
    if (field == "JpegQuality") return Settings.JpegQuality;
    if (field == "HotKey") return Settings.HotKey;
    if (field == "Magnifier") return Settings.Magnifier;
    return static_cast<uint32_t>(Settings.SelectMode);
}

TEST_P(StoredValueTest, LoadsBoundedAndIsNotWrittenBack) {
    const StoredValueCase& c = GetParam();
    WriteDwordValue(c.name, c.stored);
    LoadSettings();
    EXPECT_EQ(LoadedField(c.name), c.loaded);
    // Bounding happens in memory only: a stored PenWidth of 101 loads as 100 while the registry
    // keeps 101.
    EXPECT_EQ(ReadDwordValue(c.name), c.stored);
    EXPECT_EQ(CountSettingsValues(), 1);
}

// 0xFFFFFFFF shows the signedness: PenWidth takes it as -1 and rises to 0, JpegQuality takes it as
// a large unsigned number and falls to 100. The other fields load bit for bit. The labels become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bounds, StoredValueTest,
                         testing::Values(StoredValueCase{"PenWidthNegative", "PenWidth", 0xFFFFFFFF, 0},
                                         StoredValueCase{"PenWidthAboveRange", "PenWidth", 101, 100},
                                         StoredValueCase{"PenWidthZero", "PenWidth", 0, 0},
                                         StoredValueCase{"PenWidthHundred", "PenWidth", 100, 100},
                                         StoredValueCase{"JpegQualityNegative", "JpegQuality", 0xFFFFFFFF, 100},
                                         StoredValueCase{"JpegQualityAboveRange", "JpegQuality", 101, 100},
                                         StoredValueCase{"JpegQualityZero", "JpegQuality", 0, 0},
                                         StoredValueCase{"SelectModeZero", "SelectMode", 0, 0},
                                         StoredValueCase{"SelectModeSeven", "SelectMode", 7, 7},
                                         StoredValueCase{"IncludeUrlFive", "IfIncludeURL", 5, 5},
                                         StoredValueCase{"PenColorHighByte", "PenColor", 0xFF123456, 0xFF123456},
                                         StoredValueCase{"HotKeyAllBits", "HotKey", 0xFFFFFFFF, 0xFFFFFFFF},
                                         StoredValueCase{"MagnifierOff", "Magnifier", 0, 0},
                                         StoredValueCase{"MagnifierOn", "Magnifier", 1, 1},
                                         StoredValueCase{"MagnifierHighBit", "Magnifier", 0x80000000, 0x80000000}),
                         [](const testing::TestParamInfo<StoredValueCase>& info) { return info.param.label; });

struct WrongTypeCase {
    const char* label;
    DWORD type;
    std::vector<uint8_t> bytes;
};

void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.label; }

class WrongTypeTest : public SettingsStoreTest, public testing::WithParamInterface<WrongTypeCase> {};

TEST_P(WrongTypeTest, LoadsTheDefault) {
    const WrongTypeCase& c = GetParam();
    WriteRawValue("PenWidth", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    LoadSettings();
    EXPECT_EQ(Settings.PenWidth, 4);
}

// The payloads stand for 12, a valid width, so a result of 4 shows that the value was rejected.
// The last row has the right type but more bytes than a DWORD holds.
INSTANTIATE_TEST_SUITE_P(Types, WrongTypeTest,
                         testing::Values(WrongTypeCase{"String", REG_SZ, {'1', '2', 0}},
                                         WrongTypeCase{"Binary", REG_BINARY, {12, 0, 0, 0}},
                                         WrongTypeCase{"Qword", REG_QWORD, {12, 0, 0, 0, 0, 0, 0, 0}},
                                         WrongTypeCase{"DwordOfSixBytes", REG_DWORD, {12, 0, 0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<WrongTypeCase>& info) { return info.param.label; });

TEST_F(SettingsStoreTest, AMagnifierOfAnotherTypeIsOff) {
    const uint8_t one[] = {1, 0, 0, 0, 0, 0, 0, 0};
    const DWORD types[] = {REG_SZ, REG_BINARY, REG_QWORD};
    for (const DWORD type : types) {
        WriteRawValue("Magnifier", type, one, type == REG_QWORD ? 8 : 4);
        // Set before each load, so that the 0 has to come from LoadSettings and not from the round
        // before.
        Settings.Magnifier = 1;
        LoadSettings();
        EXPECT_EQ(Settings.Magnifier, 0u) << type;
    }
}

// Unlike the six-byte DWORD above, a short one is accepted. The bytes 34 12 are little-endian and
// give 0x1234, with the missing upper half read as zero.
TEST_F(SettingsStoreTest, ShortDwordLoadsWithZeroHighBytes) {
    const uint8_t bytes[] = {0x34, 0x12};
    WriteRawValue("PenColor", REG_DWORD, bytes, sizeof bytes);
    LoadSettings();
    EXPECT_EQ(Settings.PenColor, 0x1234u);
}

TEST_F(SettingsStoreTest, SettersUpdateMemoryAndWriteThrough) {
    LoadSettings();
    SetPenWidth(17);
    SetPenColor(0x00112233);
    SetIfIncludeURL(0);
    SetHotKey(0x0241);
    SetMagnifier(1);
    EXPECT_EQ(Settings.Magnifier, 1u);
    EXPECT_EQ(ReadDwordValue("Magnifier"), 1u);
    EXPECT_EQ(Settings.PenWidth, 17);
    EXPECT_EQ(Settings.PenColor, 0x00112233u);
    EXPECT_EQ(Settings.IfIncludeURL, 0u);
    EXPECT_EQ(Settings.HotKey, 0x0241u);
    EXPECT_EQ(ReadDwordValue("PenWidth"), 17u);
    EXPECT_EQ(ReadDwordValue("PenColor"), 0x00112233u);
    EXPECT_EQ(ReadDwordValue("IfIncludeURL"), 0u);
    EXPECT_EQ(ReadDwordValue("HotKey"), 0x0241u);
    // No setter was called for this field: each setter used above writes its own value, not the
    // whole set.
    EXPECT_FALSE(ReadDwordValue("JpegQuality").has_value());
}

// The setter is stricter than the load: 7 loads as 7, but 3 is set as 1. The registry receives the
// mapped number, so -1 is stored as 1 and not as 0xFFFFFFFF.
TEST_F(SettingsStoreTest, SetSelectModeMapsInvalidValuesToOne) {
    const struct {
        int32_t given;
        int32_t stored;
    } cases[] = {{0, 1}, {3, 1}, {-1, 1}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SetSelectMode(c.given);
        EXPECT_EQ(Settings.SelectMode, c.stored) << c.given;
        EXPECT_EQ(ReadDwordValue("SelectMode"), static_cast<uint32_t>(c.stored)) << c.given;
    }
}

}  // namespace
