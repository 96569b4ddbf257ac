// SPDX-License-Identifier: MIT
// One photo's render as the command runs it, in process.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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
    ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("streamed.jpg")));
    settings.streamedRows = 4;
    ASSERT_TRUE(cli::renderPhoto(*manager, settings, input, dir.file("decoded.jpg")));
    const std::string streamed = contentOf(dir.file("streamed.jpg"));
    // Two failed reads would also compare equal, as empty strings; the size check rules that out.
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

}  // namespace
}  // namespace brimlux::test
