// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/LutManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/CubeData.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/TestAssets.h"

namespace brimlux::engine {
namespace {

using namespace imaging;
using test::Rgba;

// 64³ entries of one byte a channel: the 8-bit lookup image loses nothing in them.
constexpr size_t kCubeBytes = 64 * 64 * 64 * 4;

// Goes through the whole path: lookup image to cube bytes, bytes to a CubeData, then samples read
// back and compared with their own inputs.
TEST(LutManager, IdentityLookupImageGivesAnIdentityCube) {
    auto data = LutManager::colorCubeData(Picture(test::identityLookupImage()), 64);
    ASSERT_TRUE(data) << data.error();
    ASSERT_EQ((*data)->size(), kCubeBytes);
    auto cube = CubeData::fromData(64, *data);
    for (float r : {0.f, 0.2f, 0.5f, 0.77f, 1.f})
        for (float g : {0.f, 0.31f, 1.f})
            for (float b : {0.f, 0.5f, 0.93f}) {
                const auto o = (*cube)->sample(r, g, b);
                // Half a byte step, about 0.00196, is the rounding error of an 8-bit entry. Inputs
                // need not hit an entry: 0.5 falls at 31.5 on the 0 to 63 scale, so interpolation
                // is checked too.
                EXPECT_NEAR(o[0], r, 0.5f / 255) << r;
                EXPECT_NEAR(o[1], g, 0.5f / 255) << g;
                EXPECT_NEAR(o[2], b, 0.5f / 255) << b;
                EXPECT_EQ(o[3], 1.f);
            }
}

TEST(LutManager, PixelsLandInTheirCubeEntries) {
    // Each pixel carries its own position, so every entry tells where it came from.
    const auto image = test::makeBitmap(512, 512, [](int x, int y) {
        // Red and green repeat every 256 pixels, so blue holds the quadrant, 0 to 3, which makes
        // each of the 262144 colours unique.
        return Rgba{uint8_t(x % 256), uint8_t(y % 256), uint8_t((x / 256) * 2 + y / 256), 255};
    });
    auto data = LutManager::colorCubeData(Picture(image), 64);
    ASSERT_TRUE(data);
    struct Case {
        int x, y;
        size_t entry;
    };
    // The image is 8 by 8 tiles of 64 x 64 pixels, one tile for each blue level. The entry is tile
    // * 4096 + (y % 64) * 64 + x % 64, where tile is (y / 64) * 8 + x / 64. Pixel (0, 64) starts
    // tile 8, hence 8 * 4096.
    for (const Case& c :
         {Case{0, 0, 0}, Case{63, 0, 63}, Case{0, 1, 64}, Case{64, 0, 4096}, Case{0, 64, 8 * 4096}, Case{511, 511, 262143}}) {
        const uint8_t* e = (*data)->data() + c.entry * 4;
        EXPECT_EQ(e[0], c.x % 256) << c.x << "," << c.y;
        EXPECT_EQ(e[1], c.y % 256) << c.x << "," << c.y;
        EXPECT_EQ(e[2], (c.x / 256) * 2 + c.y / 256) << c.x << "," << c.y;
    }
}

TEST(LutManager, RefusesLookupImagesOfTheWrongSize) {
    // Includes one side right and the other wrong, an exact doubling, and a width one pixel over.
    for (auto [w, h] : {std::pair{256, 256}, {512, 256}, {1024, 1024}, {513, 512}}) {
        auto data = LutManager::colorCubeData(Picture(test::solid(w, h, {1, 2, 3, 255})), 64);
        ASSERT_FALSE(data);
        EXPECT_NE(data.error().find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << data.error();
    }
    // The same refusal reached through a named asset, where the error has to carry the name.
    test::writeTestAsset("Lbroken", *test::solid(256, 512, {0, 0, 0, 255}));
    auto filter = LutManager::colorCubeFilterOrError("Lbroken");
    ASSERT_FALSE(filter);
    EXPECT_NE(filter.error().find("Lbroken"), std::string::npos);
    EXPECT_FALSE(LutManager::colorCubeFilterOrError("Lmissing"));
    // Lookup images are PNGs; anything else under that name is refused by name.
    auto jpeg = encodeJpeg(*test::identityLookupImage(), {});
    ASSERT_TRUE(jpeg);
    // The picture itself is a valid lookup image, so only its encoding can cause the refusal.
    ASSERT_TRUE(writeFileAtomically(test::testAssetFolder() + "/Ljpeg.png", *jpeg, ExistingFile::replace));
    filter = LutManager::colorCubeFilterOrError("Ljpeg");
    ASSERT_FALSE(filter);
    EXPECT_NE(filter.error().find("Ljpeg.png: not a PNG"), std::string::npos) << filter.error();
}

TEST(LutManager, BuildsCubeFiltersOfDimension64) {
    auto filter = LutManager::colorCubeFilter("L1");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->name(), "CIColorCube");
    // std::get throws if the value holds another type, so this checks the stored type as well as
    // the number.
    EXPECT_EQ(std::get<double>(filter->value("inputCubeDimension")), 64.0);
    EXPECT_EQ(std::get<Data>(filter->value("inputCubeData"))->size(), kCubeBytes);
}

TEST(LutManager, PreloadFillsTheCacheWithCompleteFilters) {
    LutManager manager;  // starts the preload
    // While it runs, a lookup finds nothing or a finished filter, never a partial one.
    for (int i = 0; i < 200 && manager.cachedCount() < 33; ++i)
        for (FilterType f : allFilters()) {
            if (auto cube = manager.cachedFilter(f)) {
                ASSERT_EQ(std::get<Data>(cube->value("inputCubeData"))->size(), kCubeBytes);
            }
        }
    // The loop above may give up after 200 passes with the preload still running, so the count is
    // final only after this wait.
    dispatch::waitForGlobalQueue();
    EXPECT_EQ(manager.cachedCount(), 33u);
    LutManager lazy(LutManager::Preload::none);
    // Without the wait, a preload started by mistake might not have cached anything yet and the
    // zero would prove nothing.
    dispatch::waitForGlobalQueue();
    EXPECT_EQ(lazy.cachedCount(), 0u);
}

}  // namespace
}  // namespace brimlux::engine
