// SPDX-License-Identifier: MIT
// One photo's render as the command runs it, in process.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <tbb/task_arena.h>

#include "cli/PhotoJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

using namespace imaging;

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
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        settings.filter = engine::FilterType::L5;
        settings.dust = engine::Dust::D1;
        settings.intensity = 0.8;
    }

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

}  // namespace
}  // namespace brimlux::test
