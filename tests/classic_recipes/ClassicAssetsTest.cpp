// SPDX-License-Identifier: MIT
// The classic assets as shipped (the source tree's assets folder, read by path:
// the other tests run against stand-ins).
#include <cstring>
#include <gtest/gtest.h>

#include "classic/filters/Filters.h"
#include "engine/LutManager.h"
#include "platform/imaging/CubeStrip.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::classic {
namespace {

imaging::BitmapPtr shipped(const std::string& relative) {
    auto decoded = imaging::decodeImageFile(std::string(BRIMLUX_TEST_ASSET_DIR) + "/" + relative);
    EXPECT_TRUE(decoded) << relative << ": " << decoded.error();
    return decoded ? decoded->bitmap : nullptr;
}

TEST(ClassicAssets, ColorLut2IsOneCubeInBothForms) {
    const auto strip = shipped("strips/colorLUT-2.png"), lut = shipped("luts/colorLUT-2.png");
    ASSERT_TRUE(strip && lut);
    EXPECT_EQ(strip->width(), 4096);
    EXPECT_EQ(strip->height(), 64);
    auto fromStrip = imaging::cubeFromStrip(*strip, "strip");
    auto fromLut = engine::LutManager::colorCubeData(imaging::Picture(lut), 64);
    ASSERT_TRUE(fromStrip) << fromStrip.error();
    ASSERT_TRUE(fromLut) << fromLut.error();
    ASSERT_EQ(fromStrip->data->size(), (*fromLut)->size());
    EXPECT_EQ(std::memcmp(fromStrip->data->data(), (*fromLut)->data(), (*fromLut)->size()), 0);
    // The recipe's strip cube takes the real strip and gives a 64-cube.
    auto filter = Filters::colorCubeFilterFromStrip(imaging::Picture(strip), "colorLUT-2");
    ASSERT_TRUE(filter) << filter.error();
    EXPECT_EQ(std::get<double>((*filter)->value("inputCubeDimension")), 64);
}

TEST(ClassicAssets, PhotoEffectsLookAsNamed) {
    // Linear-indexed cubes: entry (r, g, b) at lattice index i stands for linear i / 63.
    struct Probe {
        int r, g, b;
    };
    const auto entry = [](const imaging::Bitmap& strip, Probe p) {
        const uint8_t* px = strip.pixel(p.b * 64 + p.r, p.g);
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    const auto spread = [](std::array<int, 3> c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); };
    const Probe colourful{50, 20, 8}, black{0, 0, 0}, white{63, 63, 63};

    const auto mono = shipped("strips/effect-mono.png");
    const auto fade = shipped("strips/effect-fade.png");
    const auto chrome = shipped("strips/effect-chrome.png");
    const auto transfer = shipped("strips/effect-transfer.png");
    const auto instant = shipped("strips/effect-instant.png");
    ASSERT_TRUE(mono && fade && chrome && transfer && instant);
    for (Probe p : {colourful, Probe{10, 40, 60}, Probe{32, 32, 5}}) EXPECT_LE(spread(entry(*mono, p)), 1);
    EXPECT_GT(entry(*mono, black)[0], 0);    // low contrast: black lifted
    EXPECT_LT(entry(*mono, white)[0], 255);  // and white held down
    EXPECT_LT(spread(entry(*fade, colourful)), spread(entry(*chrome, colourful)));
    EXPECT_GE(entry(*fade, black)[1], 4);  // milky blacks (linear 0.019 is device level 38)
    const auto warm = entry(*transfer, Probe{40, 40, 40});
    EXPECT_GT(warm[0], warm[2] + 5);  // grey turns warm
    EXPECT_LT(spread(entry(*instant, colourful)), spread(entry(*chrome, colourful)));
}

}  // namespace
}  // namespace brimlux::classic
