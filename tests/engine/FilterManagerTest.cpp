// SPDX-License-Identifier: MIT
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "engine/LookStore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/engine/EngineSupport.h"
#include "tests/imaging/codec/PngFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::engine {
namespace {

using namespace imaging;
using test::photoLike;

// Checks the chain that turns a photo, a look, a dust and an intensity into a bitmap, and the
// caches of lookup cubes behind it. The tests either render with applyFilter and compare the
// resulting bitmaps, or take the chain from filterChain and ask which named stages it holds.
// Pictures are judged against a second render or a computed value, not against stored reference
// files. In the personal cube test the order of the calls matters, since each lookup changes which
// cube is the oldest.
TEST(FilterManager, PersonalCubesAreKeptWithinTheBudgetLeastRecentlyUsedFirst) {
    test::TempDir dir;
    // Three looks of 2³ float entries (128 bytes each); room for two.
    std::vector<Look> looks;
    for (const char* name : {"one", "two", "three"}) {
        const std::string path = dir.file(std::string(name) + ".cube");
        // Eight rows of three numbers become eight entries of 16 bytes, so four floats each, which
        // gives the 128 bytes counted below. The last row is 1 1 0.5 instead of 1 1 1, so the cube
        // is not an identity.
        std::ofstream(path) << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 0.5\n";
        looks.emplace_back(PersonalLook{name, path});
    }
    auto manager = test::makeManager();
    manager->setPersonalCubeBudget(2 * 128);
    const auto one = manager->lutFilter(looks[0]), two = manager->lutFilter(looks[1]);
    ASSERT_TRUE(one && two);
    // This lookup moves "one" ahead of "two". Without it "one" would be the oldest, and the third
    // cube, which brings the total to 384 bytes against a budget of 256, would push it out
    // instead.
    EXPECT_EQ(manager->lutFilter(looks[0]), one) << "kept, and now the most recent";
    ASSERT_TRUE(manager->lutFilter(looks[2]));
    EXPECT_EQ(manager->personalCubeBytes(), 2u * 128);
    EXPECT_EQ(manager->lutFilter(looks[0]), one);
    // Reading "two" again goes over the budget once more, so "three" makes way and "two" becomes
    // the most recent. The steps below rely on that.
    EXPECT_NE(manager->lutFilter(looks[1]), two) << "the least recently used was dropped and read again";

    // A budget below one cube still keeps the one in use.
    manager->setPersonalCubeBudget(1);
    // Lowering the budget drops cubes at once, not at the next lookup. The survivor is the cube of
    // looks[1], which is why forgetting that look brings the total to 0.
    EXPECT_EQ(manager->personalCubeBytes(), 128u);
    manager->forgetLook(looks[1]);
    EXPECT_EQ(manager->personalCubeBytes(), 0u);
}

TEST(FilterManager, OutputHasExactlyThePhotosSize) {
    auto manager = test::makeManager();
    for (auto [w, h] : {std::pair{64, 48}, {48, 64}, {50, 50}, {1, 1}, {301, 7}})
        for (Dust dust : {Dust::D0, Dust::D1, Dust::D4}) {
            const auto out = manager->applyFilter(FilterType::L7, dust, Image::fromBitmap(photoLike(w, h)), false, 0.7);
            ASSERT_TRUE(out) << w << "x" << h;
            EXPECT_EQ(out->width(), w);
            EXPECT_EQ(out->height(), h);
        }
}

TEST(FilterManager, AberrationBlurGrowsWithThePhoto) {
    // The second photo is 4.032 times the first on both its longer and its shorter side, so 7
    // becomes 28 and turning the photo makes no difference. The result is a whole number, and at
    // 100x100 it reaches 0.
    EXPECT_EQ(FilterManager::aberrationBlur(1000, 750), 7);
    EXPECT_EQ(FilterManager::aberrationBlur(3024, 4032), 28);
    EXPECT_EQ(FilterManager::aberrationBlur(100, 100), 0);
}

TEST(FilterManager, OnlyFullIntensitySkipsTheBlend) {
    auto manager = test::makeManager();
    const Image photo = Image::fromBitmap(photoLike(40, 30));
    EXPECT_FALSE(test::stageNames(manager->filterChain(FilterType::L2, Dust::D0, photo, false, 1.0)).count("sourceAtop"));
    // 0.9999 pins the shortcut to exactly full strength: a comparison with a tolerance would drop
    // the blend here. Zero keeps the stage as well.
    for (double intensity : {0.0, 0.5, 0.9999})
        EXPECT_TRUE(test::stageNames(manager->filterChain(FilterType::L2, Dust::D0, photo, false, intensity)).count("sourceAtop"))
            << intensity;
}

TEST(FilterManager, ZeroIntensityIsThePhotoWithTheSharedEffects) {
    auto manager = test::makeManager();
    const Image photo = Image::fromBitmap(photoLike(90, 60));
    const auto a = manager->applyFilter(FilterType::L1, Dust::D2, photo, false, 0.0);
    const auto b = manager->applyFilter(FilterType::L30, Dust::D2, photo, false, 0.0);
    EXPECT_TRUE(test::sameBytes(*a, *b));  // the cube no longer matters
    // Guards the equality above, which would also hold if the cube were never applied at any
    // intensity.
    const auto full = manager->applyFilter(FilterType::L1, Dust::D2, photo, false, 1.0);
    EXPECT_FALSE(test::sameBytes(*a, *full));
    // The effects still apply: the result is not the photo itself.
    EXPECT_FALSE(test::sameBytes(*a, *Context(ContextOptions{WorkingSpace::deviceRGB}).createBitmap(photo, photo.extent())));
}

TEST(FilterManager, DustOnlyEverBrightens) {
    auto manager = test::makeManager();
    const Image photo = Image::fromBitmap(photoLike(80, 60));
    const auto none = manager->applyFilter(FilterType::L9, Dust::D0, photo, false, 1.0);
    EXPECT_FALSE(test::stageNames(manager->filterChain(FilterType::L9, Dust::D0, photo, false, 1.0)).count("lighten"));
    for (Dust dust : {Dust::D1, Dust::D2, Dust::D3, Dust::D4, Dust::D5}) {
        const auto with = manager->applyFilter(FilterType::L9, dust, photo, false, 1.0);
        EXPECT_FALSE(test::sameBytes(*none, *with)) << dustName(dust);
        // Lightening keeps the larger of two values, so no byte may fall below the render without
        // dust. ASSERT ends the test at the first darker byte instead of reporting thousands.
        for (size_t i = 0; i < with->byteSize(); ++i) ASSERT_GE(with->data()[i], none->data()[i]) << dustName(dust);
    }
}

TEST(FilterManager, SixteenBitFlatGreyLeavesTheChainWithoutRings) {
    // A grey between two 8-bit levels, as a 16-bit file stores it, rendered for
    // saving: the look gives a flat colour, the vignette a fall of a few levels
    // to the corners, and the saved bytes must not draw it as rings.
    const int w = 320, h = 240;
    imaging::testing::RawPng png;
    png.width = w;
    png.height = h;
    png.colourType = 0;  // grey
    png.bitDepth = 16;
    // PNG stores 16-bit samples with the high byte first, so this is 0x8E3A, or 36410. Divided by
    // 257 it is about 141.67 on the 8-bit scale, a value no single 8-bit level can hold.
    for (int i = 0; i < w * h; ++i) png.rows.insert(png.rows.end(), {0x8E, 0x3A});
    auto decoded = decodeImageData(imaging::testing::writeRawPng(png), "grey16.png");
    ASSERT_TRUE(decoded) << decoded.error();
    const Image photo = Image::fromBitmap(decoded->bitmap);
    auto manager = test::makeManager();
    const auto out = manager->applyFilter(FilterType::L6, Dust::D0, photo, true, 1.0);
    ASSERT_TRUE(out);
    auto falloff = [&](int x, int y) { return test::vignetteAt(x, y, w, h, 0.3, 2.5); };
    for (int c = 0; c < 3; ++c) {
        // The look's colour, from the middle, where the vignette leaves it.
        double sum = 0, weight = 0;
        // One pixel gives only a whole level. Summing a 16x16 block and dividing by the summed
        // falloff recovers the colour with its fraction.
        for (int y = h / 2 - 8; y < h / 2 + 8; ++y)
            for (int x = w / 2 - 8; x < w / 2 + 8; ++x) sum += out->pixel(x, y)[c], weight += falloff(x, y);
        const double colour = sum / weight;
        // Rounding each pixel to the nearest level can leave a whole area up to half a level off,
        // which is what shows as a ring. A bound of 0.25 is tighter than that.
        EXPECT_LE(test::worstCellGap(*out, c, [&](int x, int y) { return colour * falloff(x, y); }), 0.25) << "channel " << c;
    }
}

TEST(FilterManager, UncachedCubeRendersLikeTheCachedOneAndLeavesTheCache) {
    const Image photo = Image::fromBitmap(photoLike(70, 50));
    auto lazy = test::makeManager(LutManager::Preload::none);
    const auto uncached = lazy->applyFilter(FilterType::L13, Dust::D1, photo, false, 0.8);
    // Read after the render, so 0 shows that applyFilter used the cube without adding it to the
    // cache.
    EXPECT_EQ(lazy->lutManager()->cachedCount(), 0u);
    auto preloaded = test::makeManager(LutManager::Preload::all);
    // Preloading runs on the global queue. Without this wait the cube might not be cached yet, and
    // the comparison would not cover the cached path.
    dispatch::waitForGlobalQueue();
    ASSERT_TRUE(preloaded->lutManager()->cachedFilter(FilterType::L13));
    EXPECT_TRUE(test::sameBytes(*uncached, *preloaded->applyFilter(FilterType::L13, Dust::D1, photo, false, 0.8)));
}

TEST(FilterManager, FastAberrationMatchesTheLiteralKernelOnTheWholeChain) {
    // Large enough for the aberration to matter: at 100x100 its blur is 0, and the two evaluations
    // would have little to differ in.
    const Image photo = Image::fromBitmap(photoLike(600, 450, 11));
    auto fast = test::makeManager();
    auto literal = test::makeManager();
    literal->setAberrationEvaluation(KernelEvaluation::literal);
    const auto a = fast->applyFilter(FilterType::L5, Dust::D3, photo, true, 0.85);
    const auto b = literal->applyFilter(FilterType::L5, Dust::D3, photo, true, 0.85);
    EXPECT_LE(test::maxDifference(*a, *b), 1);
}

TEST(FilterManager, MissingLookupImageFailsTheRender) {
    auto manager = test::makeManager();
    const std::string saved = test::testAssetFolder() + "/L20.png";
    std::rename(saved.c_str(), (saved + ".away").c_str());
    // EXPECT and not ASSERT, because a failure here must still reach the rename below that puts
    // the image back for later tests.
    EXPECT_EQ(manager->applyFilter(FilterType::L20, Dust::D0, Image::fromBitmap(photoLike(20, 20)), false, 1.0), nullptr);
    std::rename((saved + ".away").c_str(), saved.c_str());
    EXPECT_EQ(manager->applyFilter(FilterType::L1, Dust::D0, Image(), false, 1.0), nullptr);
}

}  // namespace
}  // namespace brimlux::engine
