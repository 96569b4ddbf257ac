// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/engine/EngineSupport.h"
#include "tests/support/TestAssets.h"

namespace brimlux::engine {
namespace {

using namespace imaging;

// The test textures are 1000 × 1000 with red = x / 4 and green = y / 4 (y from
// the top), so an overlay pixel tells which texture pixel it came from. The
// overlay is faded to alpha 0.8, so its premultiplied values are 0.8 × those.
TEST(DustOverlay, ScalesToTheLongerSideAndCutsCentred) {
    struct Case {
        int w, h;
        double topLeftRed, topLeftGreen;  // premultiplied, at the overlay's top-left pixel
    };
    const Case cases[] = {
        {400, 300, 0.8 * 1.25 / 4, 0.8 * 126.25 / 4},  // scale 0.4, origin (0, 50)
        {300, 400, 0.8 * 126.25 / 4, 0.8 * 1.25 / 4},  // origin (50, 0)
        {300, 300, 0.8 * 1.67 / 4, 0.8 * 1.67 / 4},    // square: the whole scaled texture
    };
    for (const Case& c : cases) {
        auto manager = test::makeManager();
        const Image overlay = manager->dustImage("D2", false, c.w, c.h, 0.8);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay.extent(), (IRect{0, 0, c.w, c.h}));
        const auto bitmap = manager->context().createBitmap(overlay, overlay.extent());
        const test::Rgba p = test::at(*bitmap, 0, 0);
        EXPECT_NEAR(p.r, c.topLeftRed, 1.5) << c.w << "x" << c.h;
        EXPECT_NEAR(p.g, c.topLeftGreen, 1.5) << c.w << "x" << c.h;
        EXPECT_EQ(p.a, 204);
    }
}

TEST(DustOverlay, PreviewsShareOneOverlayPerTexture) {
    auto manager = test::makeManager();
    EXPECT_FALSE(manager->cachedDustForName("D2"));
    const Image first = manager->dustImage("D2", false, 400, 300, 0.8);
    ASSERT_EQ(manager->cachedDustForName("D2")->node(), first.node());
    // The same overlay whatever size is asked later: previews of one editor share a size.
    EXPECT_EQ(manager->dustImage("D2", false, 800, 600, 0.5).node(), first.node());
    EXPECT_NE(manager->dustImage("D3", false, 400, 300, 0.8).node(), first.node());
}

TEST(DustOverlay, FullSizeNeitherReadsNorWritesTheCache) {
    auto manager = test::makeManager();
    const Image preview = manager->dustImage("D4", false, 400, 300, 0.8);
    const Image full = manager->dustImage("D4", true, 4000, 3000, 0.8);
    EXPECT_EQ(full.extent(), (IRect{0, 0, 4000, 3000}));
    EXPECT_EQ(manager->cachedDustForName("D4")->node(), preview.node());
    manager->dustImage("D5", true, 4000, 3000, 0.8);
    EXPECT_FALSE(manager->cachedDustForName("D5"));
    // A preview after a full-size save still gets an overlay of its own size.
    const auto out = manager->applyFilter(FilterType::L1, Dust::D5, Image::fromBitmap(test::photoLike(200, 150)), false, 1.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(manager->cachedDustForName("D5")->extent(), (IRect{0, 0, 200, 150}));
    // And the full-size overlay shows the same part of the texture as a preview one.
    const auto small = manager->context().createBitmap(manager->dustImage("D1", false, 400, 300, 0.8), IRect{0, 0, 400, 300});
    const auto large = manager->context().createBitmap(manager->dustImage("D1", true, 800, 600, 0.8), IRect{0, 0, 800, 600});
    EXPECT_NEAR(test::at(*small, 200, 150).r, test::at(*large, 400, 300).r, 2);
    EXPECT_NEAR(test::at(*small, 200, 150).g, test::at(*large, 400, 300).g, 2);
}

// White grains with hard edges on black, of one to a few pixels: what makes a
// resampling kernel ring above white. The saved photo must show them as the
// preview's overlay bitmap does, whose levels stop at white.
TEST(DustOverlay, FullSizeSpecksPeakAsThePreviewsDo) {
    test::writeTestAsset("Dgrains", *test::makeBitmap(400, 400, [](int x, int y) {
                             const int cx = x % 40 - 20, cy = y % 40 - 20, r = 1 + (x / 40 + y / 40) % 4;
                             const uint8_t v = cx * cx + cy * cy <= r * r ? 255 : 0;
                             return test::Rgba{v, v, v, 255};
                         }));
    const Image photo = Image::fromBitmap(test::solid(1000, 750, {170, 40, 60, 255}));
    for (const int size : {300, 1000}) {
        const Image cut = photo.cropped(IRect{0, 0, size, size * 3 / 4});
        auto manager = test::makeManager();
        const Image preview = manager->dustImage("Dgrains", false, cut.extent().w, cut.extent().h, 0.8);
        const Image full = manager->dustImage("Dgrains", true, cut.extent().w, cut.extent().h, 0.8);
        auto over = [&](const Image& overlay) {
            auto lighten = Filter::named("CILightenBlendMode");
            lighten->setValue(kInputImageKey, overlay);
            lighten->setValue(kInputBackgroundImageKey, cut);
            return manager->context().createBitmap(lighten->outputImage(), cut.extent());
        };
        EXPECT_LE(test::maxDifference(*over(preview), *over(full)), 1) << size;
    }
}

TEST(DustOverlay, UnknownTextureYieldsNothing) {
    auto manager = test::makeManager();
    EXPECT_FALSE(manager->dustImage("D9", false, 100, 100, 0.8));
    EXPECT_FALSE(manager->cachedDustForName("D9"));
}

}  // namespace
}  // namespace brimlux::engine
