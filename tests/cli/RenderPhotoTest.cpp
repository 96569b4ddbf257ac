// SPDX-License-Identifier: MIT
// One photo's render as the command runs it, in process.
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <tbb/task_arena.h>

#include "cli/PhotoJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

using namespace imaging;

// Renders one JPEG with the command's own render call and judges the result by the output file's
// raw bytes. The fixture writes a small photo with a capture time into a temporary folder and
// fills in the settings; a test then changes just the row setting or the input file. Reading is
// binary, and a file that cannot be opened gives an empty string.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RenderPhoto : public ::testing::Test {
protected:
    void SetUp() override {
        testAssetFolder();
        manager =
            std::make_shared<engine::FilterManager>(std::make_shared<engine::LutManager>(engine::LutManager::Preload::none));
        PhotoMetadata metadata;
        metadata.captureTime = 1'700'000'000;
        JpegEncodeOptions options;
        options.metadata = &metadata;
        const auto bytes = encodeJpeg(*photoLike(320, 240), options);
        ASSERT_TRUE(bytes);
        // The stream is a temporary, closed at the end of the statement, so the whole photo is on
        // disk before a test reads it.
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        settings.filter = engine::FilterType::L5;
        settings.dust = engine::Dust::D1;
        settings.intensity = 0.8;
    }

    // Must stay declared before input, whose initialiser calls dir.file: members are built in
    // declaration order.
    TempDir dir;
    std::shared_ptr<engine::FilterManager> manager;
    std::string input = dir.file("photo.jpg");
    cli::RenderSettings settings;
};

TEST_F(RenderPhoto, StreamedOrFromTheDecodedPhotoTheFileIsTheSame) {
    // Four rows cannot serve bands of sixteen: that render falls back to the
    // decoded photo, the path every other format takes.
    cli::RenderPasses passes;
    ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("streamed.jpg"), &passes));
    EXPECT_TRUE(passes.streamed);
    EXPECT_FALSE(passes.renderedAgain);
    settings.streamedRows = 4;
    ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("decoded.jpg"), &passes));
    EXPECT_TRUE(passes.renderedAgain);
    const std::string streamed = contentOf(dir.file("streamed.jpg"));
    EXPECT_GT(streamed.size(), 1000u);
    EXPECT_EQ(streamed, contentOf(dir.file("decoded.jpg")));
}

TEST_F(RenderPhoto, APhotoCutShortIsAnErrorAndWritesNothing) {
    const std::string whole = contentOf(input);
    // The full content is already in memory, so the same path can be truncated and refilled with
    // its first two thirds.
    std::ofstream(input, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() * 2 / 3);
    for (int rows : {0, 4}) {
        settings.streamedRows = rows;
        const Status status = cli::renderPhoto(*manager, settings, input, dir.file("out.jpg"));
        EXPECT_EQ(status.error(), input + ": truncated JPEG") << rows;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
    }
}

// The streamed photo's window is sized from what the renderer says it keeps in
// flight: if either side changes without the other, the command would quietly
// render every JPEG twice. Photos of the sizes people render, landscape and
// portrait, on as many threads as the machines that run the command.
TEST_F(RenderPhoto, AStreamedPhotoIsRenderedInOnePass) {
    struct Case {
        int width, height;
        engine::FilterType filter;
        engine::Dust dust;
    };
    const Case cases[] = {
        {320, 240, engine::FilterType::L5, engine::Dust::D1},   {1200, 800, engine::FilterType::L1, engine::Dust::D0},
        {800, 1200, engine::FilterType::L9, engine::Dust::D3},  {2000, 3000, engine::FilterType::L2, engine::Dust::D5},
        {4000, 3000, engine::FilterType::L5, engine::Dust::D1},
    };
    settings.force = true;
    const int cores = tbb::this_task_arena::max_concurrency();
    for (const Case& c : cases) {
        const auto bytes = encodeJpeg(*photoLike(c.width, c.height), {});
        ASSERT_TRUE(bytes);
        std::ofstream(input, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        settings.filter = c.filter;
        settings.dust = c.dust;
        // One thread, and as many stripes as a small machine and a large one walk down side by side.
        for (int threads : {1, 2, std::max(4, cores)}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " on " + std::to_string(threads) +
                         " threads");
            cli::RenderPasses passes;
            tbb::task_arena(threads).execute(
                [&] { ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("out.jpg"), &passes)); });
            EXPECT_TRUE(passes.streamed);
            EXPECT_FALSE(passes.renderedAgain) << passes.rowsNeeded << " rows needed, " << passes.windowRows << " kept";
            EXPECT_LE(passes.rowsNeeded, passes.windowRows);
        }
    }
}

/// The samples of a 16-bit RGB TIFF, rows top first, read with libtiff itself,
/// and what its tags say.
struct Tiff16 {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, compression = 0, predictor = 0;
    bool hasProfile = false;
    std::vector<uint16_t> values;
};

Tiff16 readTiff16(const std::string& path) {
    Tiff16 t;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return t;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &t.height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tiff, TIFFTAG_PREDICTOR, &t.predictor);
    uint32_t profileSize = 0;
    void* profile = nullptr;
    t.hasProfile = TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profileSize > 0;
    if (t.bits == 16) {
        const size_t perRow = size_t(t.width) * t.samples;
        t.values.resize(perRow * t.height);
        for (uint32_t y = 0; y < t.height; ++y)
            if (TIFFReadScanline(tiff, t.values.data() + perRow * y, y, 0) < 0) t.values.clear();
    }
    TIFFClose(tiff);
    return t;
}

// A ramp through the chain's cube lookups comes out with levels between the
// 8-bit ones: the TIFF keeps them, and agrees with the 8-bit render of the
// same chain to within its dither.
TEST_F(RenderPhoto, ATiffKeepsSixteenBitsOfTheRender) {
    const int w = 1024, h = 48;
    Bitmap ramp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = ramp.pixel(x, y);
            p[0] = uint8_t(x / 4), p[1] = uint8_t(64 + x / 8), p[2] = uint8_t(255 - x / 4), p[3] = 255;
        }
    input = dir.file("ramp.png");
    const auto png = encodePng(ramp);
    ASSERT_TRUE(png);
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("out.tif")));
    ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("out.png")));

    const Tiff16 tiff = readTiff16(dir.file("out.tif"));
    EXPECT_EQ(tiff.bits, 16);
    EXPECT_EQ(tiff.samples, 3);  // opaque: no alpha
    EXPECT_EQ(tiff.compression, COMPRESSION_ADOBE_DEFLATE);
    EXPECT_EQ(tiff.predictor, PREDICTOR_HORIZONTAL);
    EXPECT_TRUE(tiff.hasProfile);
    ASSERT_EQ(tiff.width, uint32_t(w));
    ASSERT_EQ(tiff.height, uint32_t(h));
    ASSERT_EQ(tiff.values.size(), size_t(w) * h * 3);

    const auto eight = decodeImageFile(dir.file("out.png"));
    ASSERT_TRUE(eight);
    std::set<uint16_t> levels[3];
    int furthest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint16_t v = tiff.values[(size_t(y) * w + size_t(x)) * 3 + size_t(c)];
                levels[c].insert(v);
                furthest = std::max(furthest, std::abs(int(std::lround(v / 257.0)) - int(eight->bitmap->pixel(x, y)[c])));
            }
    for (int c = 0; c < 3; ++c) EXPECT_GT(levels[c].size(), 256u) << "channel " << c;
    EXPECT_LE(furthest, 1);
}

}  // namespace
}  // namespace brimlux::test
