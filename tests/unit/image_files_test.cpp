// Image files: encoders, the temporary JPEG's name and parameters, and saving in each format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "output/image_files.h"
#include "settings/settings_store.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/pattern_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/save_recorder.h"
#include "tests/support/settings_guard.h"

namespace {

Gdiplus::GpStatus WINAPI FailWithFigures(UINT* count, UINT* size) {
    *count = 5;  // figures a failed call may leave: five encoders in seven bytes
    *size = 7;
    return Gdiplus::GenericError;
}
Gdiplus::GpStatus WINAPI FailToList(UINT, UINT, Gdiplus::ImageCodecInfo*) { return Gdiplus::GenericError; }

TEST(EncoderListTest, AFailedQueryFindsNoEncoder) {
    const struct {
        const char* function;
        void* replacement;
    } cases[] = {
        {"GdipGetImageEncodersSize", reinterpret_cast<void*>(FailWithFigures)},
        {"GdipGetImageEncoders", reinterpret_cast<void*>(FailToList)},
    };
    for (const auto& c : cases) {
        ImportHook hook("gdiplus.dll", c.function, c.replacement);
        ASSERT_TRUE(hook.installed()) << c.function;
        CLSID clsid;
        EXPECT_EQ(FindEncoderClsid(L"image/png", &clsid), -1) << c.function;
    }
}

class ImageFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder_.installed());
        tempJpegCounter = 0;
        selection_.color = PatternColor;
        selection_.width = 23;
        selection_.height = 17;
    }

    CLSID EncoderFor(const WCHAR* mimeType) {
        CLSID clsid = {};
        EXPECT_GE(FindEncoderClsid(mimeType, &clsid), 0);
        return clsid;
    }

    SettingsGuard settings_;
    TestTempDirectory temp_;
    FixedSelection selection_;
    SaveRecorder recorder_;
};

TEST(JpegQualityTest, StoredSettingIsCappedAtOneHundredAsUnsigned) {
    const struct {
        uint32_t setting, quality;
    } cases[] = {{0, 0}, {90, 90}, {100, 100}, {101, 100}, {0xFFFFFFFFu, 100}};
    for (const auto& c : cases) EXPECT_EQ(JpegQualityFor(c.setting), c.quality) << c.setting;
}

TEST(EncoderTest, EachOfTheFiveMimeTypesHasItsOwnEncoderAndOthersNone) {
    const WCHAR* const mimeTypes[] = {L"image/bmp", L"image/jpeg", L"image/gif", L"image/tiff", L"image/png"};
    CLSID found[5];
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(FindEncoderClsid(mimeTypes[i], &found[i]), 0) << i;
        for (int j = 0; j < i; ++j) EXPECT_FALSE(IsEqualCLSID(found[i], found[j])) << i << " " << j;
    }
    for (const WCHAR* other : {L"image/x-icon", L"IMAGE/PNG", L"image/png ", L""}) {
        CLSID untouched = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        const CLSID before = untouched;
        EXPECT_EQ(FindEncoderClsid(other, &untouched), -1);
        EXPECT_TRUE(IsEqualCLSID(untouched, before));
    }
}

TEST_F(ImageFilesTest, TempJpegPathIsTheTemporaryFolderAndTheNextName) {
    // "C:\" + name + "\" is the folder as GetTempPathW gives it; 239 characters leave room for the name.
    const std::wstring longest = L"C:\\" + std::wstring(235, L'f') + L"\\";
    const std::wstring tooLong = L"C:\\" + std::wstring(236, L'f') + L"\\";
    const struct {
        std::wstring folder;
        int counter;
        const wchar_t* name;  // null: no path
        int counterAfter;
    } cases[] = {
        {temp_.widePath(), 0, L"Fenrik0001.jpg", 1},
        {temp_.widePath(), 15, L"Fenrik0016.jpg", 0},
        {longest, 3, L"Fenrik0004.jpg", 4},
        {tooLong, 3, nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder.size() << " characters, counter " << c.counter);
        SetEnvironmentVariableW(L"TMP", c.folder.c_str());
        SetEnvironmentVariableW(L"TEMP", c.folder.c_str());
        tempJpegCounter = c.counter;
        wchar_t path[MAX_PATH];
        std::wmemset(path, L'?', MAX_PATH);
        EXPECT_EQ(MakeTempJpegPath(path, MAX_PATH), c.name != nullptr);
        EXPECT_EQ(std::wstring(path), c.name ? c.folder + c.name : L"");
        EXPECT_EQ(tempJpegCounter, c.counterAfter);
    }
}

TEST_F(ImageFilesTest, TempJpegHandsTheQualityParameterToTheEncoder) {
    const GUID quality = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
    const struct {
        uint32_t setting;
        ULONG quality;
    } cases[] = {{90, 90}, {0, 0}, {0xFFFFFFFFu, 100}};
    Gdiplus::Bitmap* image = MakeBitmap(23, 17, PatternColor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Settings.JpegQuality = c.setting;
        const std::wstring path = temp_.widePath() + L"quality.jpg";
        lastSave = SaveCall{};
        ASSERT_TRUE(SaveTempJpeg(image, path.c_str()));
        EXPECT_EQ(lastSave.count, 1);
        EXPECT_TRUE(IsEqualCLSID(lastSave.clsid, EncoderFor(L"image/jpeg")));
        ASSERT_TRUE(lastSave.withParameters);
        EXPECT_EQ(lastSave.parameterCount, 1u);
        EXPECT_TRUE(IsEqualGUID(lastSave.guid, quality));
        EXPECT_EQ(lastSave.type, 4u);
        EXPECT_EQ(lastSave.numberOfValues, 1u);
        EXPECT_EQ(lastSave.value, c.quality);
        EXPECT_EQ(DecodeImageFile(path).width, 23);
    }
    delete image;
}

TEST_F(ImageFilesTest, TempJpegIntoAMissingFolderFails) {
    Gdiplus::Bitmap* image = MakeBitmap(4, 4, PatternColor);
    EXPECT_FALSE(SaveTempJpeg(image, (temp_.widePath() + L"missing\\Fenrik0001.jpg").c_str()));
    delete image;
}

// Four colours in blocks: few enough for an exact GIF palette.
COLORREF FourColors(int x, int y) {
    const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 128, 255), RGB(17, 34, 51), RGB(250, 250, 250)};
    return colors[(x / 4 + y / 3) % 4];
}

// Exactly 256 colours, one per pixel of a 16 x 16 snippet: the most an exact palette holds.
COLORREF AllOf256Colors(int x, int y) { return RGB(x * 16 + y, 255 - y * 16, x * 7); }

// The resolution fields of a saved file, read from its bytes, in dots per inch; false when they are
// missing or differ between the axes.
bool SavedDpi(const std::string& mimeType, const std::string& file, double* dpi) {
    uint32_t x = 0, y = 0;
    int unit = 0;
    double tiffX = 0, tiffY = 0;
    DecodedPng png;
    if (mimeType == "image/bmp" && BmpPelsPerMeter(file, &x, &y) && x == y) {
        *dpi = x * 0.0254;
    } else if (mimeType == "image/jpeg" && JfifDensity(file, &unit, &x, &y) && unit == 1 && x == y) {
        *dpi = x;
    } else if (mimeType == "image/tiff" && TiffResolution(file, &unit, &tiffX, &tiffY) && unit == 2 &&
               tiffX == tiffY) {
        *dpi = tiffX;
    } else if (mimeType == "image/png" && DecodePngIndependently(file, png) && png.unit == 1 &&
               png.xPerUnit == png.yPerUnit) {
        *dpi = png.xPerUnit * 0.0254;
    } else {
        return false;
    }
    return true;
}

TEST_F(ImageFilesTest, SaveImageAsWritesEachFormatThatDecodesToTheSnippet) {
    const struct {
        const char* mimeType;
        std::string signature;
        ColorFunction source;
        ColorFunction decoded;  // null: lossy, only the size is compared
        bool resolution;        // the format has fields for it
    } cases[] = {
        {"image/bmp", "BM", PatternColor, PatternColor, true},
        {"image/jpeg", "\xFF\xD8\xFF", PatternColor, nullptr, true},
        {"image/gif", "GIF8", FourColors, FourColors, false},
        {"image/tiff", "", PatternColor, PatternColor, true},
        {"image/png", "\x89PNG\r\n\x1A\n", PatternColor, PatternColor, true},
    };
    // The snippet's resolution, that of the monitor where the selection began, in the file's own fields.
    selection_.monitorDpi = 144;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mimeType);
        selection_.color = c.source;
        const std::wstring path = temp_.widePath() + L"saved";
        DeleteFileW(path.c_str());
        lastSave = SaveCall{};
        ASSERT_TRUE(selection_.SaveImageAs(path.c_str(), c.mimeType));
        EXPECT_FALSE(lastSave.withParameters) << "the encoder's own defaults";
        const std::string start = FileStart(path, 8);
        if (std::strcmp(c.mimeType, "image/tiff") == 0) {
            EXPECT_TRUE(start.compare(0, 4, std::string("II*\0", 4)) == 0 ||
                        start.compare(0, 4, std::string("MM\0*", 4)) == 0);
        } else {
            EXPECT_EQ(start.substr(0, c.signature.size()), c.signature);
        }
        const Pixels pixels = DecodeImageFile(path);
        EXPECT_EQ(pixels.width, 23);
        EXPECT_EQ(pixels.height, 17);
        if (c.decoded) {
            EXPECT_EQ(CountMismatches(pixels, 23, 17, c.decoded), 0);
        }
        double dpi = 0;
        if (c.resolution) {
            EXPECT_TRUE(SavedDpi(c.mimeType, FileBytes(path), &dpi));
            EXPECT_NEAR(dpi, 144, 0.02);
        }
    }
}

// A gradient of 256 x 64 colours: red along x, green along y, blue fixed.
COLORREF Gradient(int x, int y) { return RGB(x, y * 255 / 63, 128); }

// The nearest of `levels` evenly spaced levels from 0 to 255, as a fixed 6 x 7 x 6 palette gives them.
int NearestLevel(int value, int levels) {
    int best = 0;
    for (int i = 0; i < levels; ++i) {
        const int level = i * 255 / (levels - 1);
        if (std::abs(level - value) < std::abs(best - value)) best = level;
    }
    return best;
}

// The mean absolute difference per channel between the expected colours and those shown: the
// decoded pixels, or, with `shown`, the expected colours as that function maps them.
double MeanChannelError(const Pixels& pixels, ColorFunction expected, COLORREF (*shown)(COLORREF)) {
    double sum = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const COLORREF want = expected(x, y), got = shown ? shown(want) : pixels.at(x, y);
            sum += std::abs(GetRValue(want) - GetRValue(got)) + std::abs(GetGValue(want) - GetGValue(got)) +
                   std::abs(GetBValue(want) - GetBValue(got));
        }
    }
    return sum / (3.0 * pixels.width * pixels.height);
}

COLORREF InFixedCube(COLORREF c) {
    return RGB(NearestLevel(GetRValue(c), 6), NearestLevel(GetGValue(c), 7), NearestLevel(GetBValue(c), 6));
}

TEST_F(ImageFilesTest, GifKeepsUpTo256ColoursExactlyAndAGradientCloseToItself) {
    selection_.color = AllOf256Colors;
    selection_.width = selection_.height = 16;
    const std::wstring exact = temp_.widePath() + L"exact.gif";
    ASSERT_TRUE(selection_.SaveImageAs(exact.c_str(), "image/gif"));
    EXPECT_EQ(CountMismatches(DecodeImageFile(exact), 16, 16, AllOf256Colors), 0);

    selection_.color = Gradient;
    selection_.width = 256;
    selection_.height = 64;
    const std::wstring gradient = temp_.widePath() + L"gradient.gif";
    ASSERT_TRUE(selection_.SaveImageAs(gradient.c_str(), "image/gif"));
    ASSERT_EQ(FileStart(gradient, 4), "GIF8");
    const Pixels pixels = DecodeImageFile(gradient);
    ASSERT_EQ(pixels.width, 256);
    ASSERT_EQ(pixels.height, 64);
    const double error = MeanChannelError(pixels, Gradient, nullptr);
    const double cubeError = MeanChannelError(pixels, Gradient, InFixedCube);
    EXPECT_LT(error, cubeError / 4) << "the fixed palette's error is " << cubeError;
}

TEST_F(ImageFilesTest, SaveImageAsWritesNothingWithoutEncoderOrPixels) {
    const std::wstring path = temp_.widePath() + L"saved";
    for (const char* mimeType : {"image/x-icon", "IMAGE/PNG", "text/plain"}) {
        EXPECT_FALSE(selection_.SaveImageAs(path.c_str(), mimeType)) << mimeType;
        EXPECT_EQ(selection_.extractCount, 1) << "extracted, then deleted unsaved";
        selection_.extractCount = 0;
    }
    for (FixedSelection::Kind kind : {FixedSelection::NoImage, FixedSelection::FailedImage}) {
        selection_.kind = kind;
        EXPECT_FALSE(selection_.SaveImageAs(path.c_str(), "image/png")) << kind;
    }
    EXPECT_TRUE(temp_.FileNames().empty());
    EXPECT_EQ(lastSave.count, 0);
}

TEST(SaveAsFileTypesTest, FilterIndexChoosesTheMimeTypeAndOutsideOneToFiveGivesPng) {
    const struct {
        DWORD index;
        const char* mimeType;
    } cases[] = {{0, "image/png"},  {1, "image/bmp"}, {2, "image/jpeg"}, {3, "image/gif"},
                 {4, "image/tiff"}, {5, "image/png"}, {6, "image/png"},  {0xFFFFFFFFu, "image/png"}};
    for (const auto& c : cases) EXPECT_STREQ(MimeTypeForFilterIndex(c.index), c.mimeType) << c.index;
}

TEST(SaveAsFileTypesTest, TypedKnownExtensionChoosesTheFormatElseTheChosenTypeAddsItsOwn) {
    const struct {
        const wchar_t* typed;
        DWORD index;
        const char* mimeType;  // null: the name has no room for the extension
        const wchar_t* saved;
        int capacity;
    } cases[] = {
        {L"C:\\a\\x.png", 1, "image/png", L"C:\\a\\x.png", 268},
        {L"C:\\a\\x.BMP", 5, "image/bmp", L"C:\\a\\x.BMP", 268},
        {L"C:\\a\\x.Jpg", 1, "image/jpeg", L"C:\\a\\x.Jpg", 268},
        {L"C:\\a\\x.jpeg", 4, "image/jpeg", L"C:\\a\\x.jpeg", 268},
        {L"C:\\a\\x.GIF", 2, "image/gif", L"C:\\a\\x.GIF", 268},
        {L"C:\\a\\x.tif", 3, "image/tiff", L"C:\\a\\x.tif", 268},
        {L"C:\\a\\x.TiFF", 1, "image/tiff", L"C:\\a\\x.TiFF", 268},
        {L"C:\\a\\x", 1, "image/bmp", L"C:\\a\\x.bmp", 268},
        {L"C:\\a\\x", 2, "image/jpeg", L"C:\\a\\x.jpg", 268},
        {L"C:\\a\\x", 3, "image/gif", L"C:\\a\\x.gif", 268},
        {L"C:\\a\\x", 4, "image/tiff", L"C:\\a\\x.tif", 268},
        {L"C:\\a\\x", 5, "image/png", L"C:\\a\\x.png", 268},
        {L"C:\\a\\x", 0, "image/png", L"C:\\a\\x.png", 268},
        {L"C:\\a\\x.", 2, "image/jpeg", L"C:\\a\\x.jpg", 268},
        {L"C:\\a\\x.pngx", 1, "image/bmp", L"C:\\a\\x.pngx.bmp", 268},
        {L"C:\\a\\x.txt", 5, "image/png", L"C:\\a\\x.txt.png", 268},
        {L"C:\\a\\x.\u0440ng", 5, "image/png", L"C:\\a\\x.\u0440ng.png", 268},
        {L"C:\\a.png\\x", 3, "image/gif", L"C:\\a.png\\x.gif", 268},
        {L"C:\\a\\x", 1, "image/bmp", L"C:\\a\\x.bmp", 11},
        {L"C:\\a\\x", 1, nullptr, L"C:\\a\\x", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << ", type " << c.index << ", room " << c.capacity);
        wchar_t path[268] = {};
        std::wcscpy(path, c.typed);
        const char* mimeType = ChooseSaveFormat(path, c.capacity, c.index);
        if (c.mimeType) {
            EXPECT_STREQ(mimeType, c.mimeType);
        } else {
            EXPECT_EQ(mimeType, nullptr);
        }
        EXPECT_EQ(std::wstring(path), c.saved);
    }
}

}  // namespace
