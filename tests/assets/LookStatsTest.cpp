// SPDX-License-Identifier: MIT
// The measures the looks are judged by, and the transform's guards they check.
#include <cmath>
#include <gtest/gtest.h>

#include "tools/assetgen/LookPhotos.h"
#include "tools/assetgen/LookRecipe.h"
#include "tools/assetgen/LookStats.h"
#include "tools/assetgen/LookTransform.h"
#include "tools/assetgen/LutImage.h"

namespace brimlux::assetgen {
namespace {

LookTransform lookFrom(const std::string& text) {
    auto recipe = parseLookRecipe(text, "L3", "L3.look");
    EXPECT_TRUE(recipe.ok()) << recipe.error();
    return LookTransform(*recipe);
}

imaging::CubeDataPtr cubeOf(const LookTransform& look) {
    auto cube = cubeFromLutImage(renderLutImage(look), "test");
    EXPECT_TRUE(cube.ok()) << cube.error();
    return *cube;
}

TEST(LocalGain, IsOneForTheIdentityAndLargeAcrossAStep) {
    EXPECT_NEAR(localGain([](const Rgb& c) { return c; }, 17).p999, 1.0, 1e-9);
    // Red snaps to full past the middle: neighbours either side land far apart.
    const LocalGain step = localGain([](const Rgb& c) { return Rgb{c.r < 0.5 ? 0.0 : 1.0, c.g, c.b}; }, 17);
    EXPECT_GT(step.worst, 10);
    EXPECT_NEAR(step.worstAt.r, 7 / 16.0, 1e-9);
}

TEST(GradientEdge, ASteepStretchOfACurveShowsAsAnEdge) {
    const LookTransform identity = lookFrom("category = Selfie\n");
    EXPECT_LT(worstGradientEdge(*cubeOf(identity)).ratio, 2.0);
    // Green climbs most of its range within 16 levels: a band in every ramp.
    const LookTransform stepped = lookFrom("category = Selfie\ncurve.green = 0,0  120,60  136,200  255,255\n");
    const GradientEdge edge = worstGradientEdge(*cubeOf(stepped));
    EXPECT_GT(edge.ratio, 3.5) << edge.gradient;
}

TEST(Monochrome, ATonedPrintCountsAndAMutedColourLookDoesNot) {
    struct Case {
        const char* recipe;
        bool monochrome;
    };
    const Case cases[] = {
        {"category = Selfie\nsaturation = 0\n", true},
        {"category = Selfie\nsaturation = 0\nsplit.shadows.hue = 30\nsplit.shadows.strength = 1\n"
         "split.highlights.hue = 45\nsplit.highlights.strength = 0.8\n",
         true},
        {"category = Selfie\nsaturation = 0.25\n", false},
        {"category = Selfie\n", false},
    };
    for (const Case& c : cases) {
        const auto cube = cubeOf(lookFrom(c.recipe));
        EXPECT_EQ(isMonochrome(sampleLook(*cube, "L3")), c.monochrome) << c.recipe;
    }
}

TEST(SkinProtection, HoldsGoldenOliveAndDeepSkinUnderAStrongShadowTint) {
    // Navy shadows and a cold cast, the grade that turned deep skin blue.
    const std::string grade =
        "category = Selfie\nwhite_balance.temperature = -40\nsaturation = 0.3\n"
        "split.shadows.hue = 230\nsplit.shadows.strength = 0.6\n";
    const SkinRangeVerdict bare = skinRangeVerdict(skinRangeAnswers(*cubeOf(lookFrom(grade))));
    EXPECT_GT(bare.maxHue, 100) << "the fixture must be a grade that hurts skin";
    const LookTransform held = lookFrom(grade + "skin.protect = 1\nskin.chroma = 0.9\n");
    const auto answers = skinRangeAnswers(*cubeOf(held));
    const SkinRangeVerdict kept = skinRangeVerdict(answers);
    EXPECT_GE(kept.minHue, 20);
    EXPECT_LE(kept.maxHue, 100);
    EXPECT_LE(kept.maxHueTurn, 25);
    EXPECT_LE(kept.maxLowChroma, 16);
    // And the hold fades in smoothly around grey rather than cutting an edge.
    EXPECT_LE(localGain([&](const Rgb& c) { return held.apply(c); }, 33).p999, 4.0);
}

TEST(PhotoColours, PoolingKeepsTheMeanAndWeighsPhotographsEqually) {
    // A small photo of one colour and a large one split between two.
    imaging::Bitmap small(2, 2), large(8, 8);
    auto fill = [](imaging::Bitmap& b, int x0, int x1, uint8_t r, uint8_t g, uint8_t bl) {
        for (int y = 0; y < b.height(); ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = b.pixel(x, y);
                p[0] = r, p[1] = g, p[2] = bl, p[3] = 255;
            }
    };
    fill(small, 0, 2, 200, 40, 40);
    fill(large, 0, 4, 20, 90, 200);
    fill(large, 4, 8, 23, 93, 203);  // the same cell of 8 levels as its left half
    const PhotoColours pooled = poolPhotoColours({small, large});
    ASSERT_EQ(pooled.colours.size(), 2u);
    double total = 0, meanRed = 0;
    for (size_t i = 0; i < pooled.colours.size(); ++i) {
        total += pooled.weights[i];
        meanRed += pooled.weights[i] * pooled.colours[i].r;
        EXPECT_NEAR(pooled.weights[i], 0.5, 1e-12);
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_NEAR(meanRed * 255, 0.5 * 200 + 0.5 * 21.5, 1e-9);
}

}  // namespace
}  // namespace brimlux::assetgen
