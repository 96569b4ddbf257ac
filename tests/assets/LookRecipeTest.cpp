// SPDX-License-Identifier: MIT
#include <cmath>
#include <gtest/gtest.h>

#include "tools/assetgen/LookCatalog.h"
#include "tools/assetgen/LookRecipe.h"
#include "tools/assetgen/LookTransform.h"
#include "tools/assetgen/LutImage.h"

namespace brimlux::assetgen {
namespace {

// Follows a look from recipe text to lookup image: parsing and its error texts, the transform on
// single colours, then rendering to an image and reading that back as a cube. The recipes are
// short inline strings, so a failure here points at the code and not at a shipped recipe. A recipe
// with nothing but a category is the fixed point, and must leave colours alone both in the
// transform and through the image. The last test pins the catalogue's size and its split into
// categories.
TEST(LookRecipe, ReadsEveryOperation) {
    const char* text =
        "# a comment line\n"
        "title = Test  # trailing comment\n"
        "category = City\n"
        "white_balance.temperature = +20\n"
        "white_balance.tint = -5\n"
        "mix.green = 0.1, 0.8, 0.1\n"
        "curve.master = 0,0  128,140  255,255\n"
        "fade.black = 51\n"
        "band.green.hue = -12\n"
        "band.blue.saturation = 0.5\n"
        "saturation = 0.8\n"
        "vibrance = 0.25\n"
        "split.shadows.hue = 190\n"
        "split.shadows.strength = 0.5\n"
        "skin.protect = 0.9\n";
    auto recipe = parseLookRecipe(text, "L2", "L2.look");
    ASSERT_TRUE(recipe.ok()) << recipe.error();
    // The trailing comment and the spaces before it must not end up in the title.
    EXPECT_EQ(recipe->title, "Test");
    EXPECT_EQ(recipe->category, LookCategory::city);
    EXPECT_DOUBLE_EQ(recipe->temperature, 20);
    EXPECT_DOUBLE_EQ(recipe->tint, -5);
    // Row 1 is the green output, and its first number is the share taken from red.
    EXPECT_DOUBLE_EQ(recipe->mix[1][0], 0.1);
    // Curve points are written on 0-255 but evaluated on 0-1, and the curve passes through its
    // points: 128 / 255 must give 140 / 255, about 0.549.
    EXPECT_NEAR(recipe->master(128 / 255.0), 140 / 255.0, 1e-12);
    // The recipe's 51 is a level on 0-255, stored as 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(recipe->fadeBlack, 0.2);
    EXPECT_DOUBLE_EQ(recipe->bands[size_t(HueBandName::green)].hueShift, -12);
    EXPECT_DOUBLE_EQ(recipe->bands[size_t(HueBandName::blue)].saturation, 0.5);
    EXPECT_DOUBLE_EQ(recipe->saturation, 0.8);
    EXPECT_DOUBLE_EQ(recipe->vibrance, 0.25);
    EXPECT_DOUBLE_EQ(recipe->shadows.hue, 190);
    EXPECT_DOUBLE_EQ(recipe->skinProtect, 0.9);
}

TEST(LookRecipe, ErrorsNameTheFileLineAndProblem) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Lines count from 1, and most cases put a valid category first so that the faulty line is
    // number 2. A missing category belongs to no line, so its message names just the file.
    const Case cases[] = {
        {"category = City\nsaturation 0.5\n", "L2.look:2: expected 'key = value'"},
        {"category = City\nsparkle = 1\n", "L2.look:2: unknown key 'sparkle'"},
        {"category = Town\n", "L2.look:1: category must be"},
        {"category = City\nsaturation = lots\n", "L2.look:2: 'lots' is not a number"},
        {"category = City\nsaturation = 9\n", "L2.look:2: 9 is outside 0 to 3"},
        {"category = City\ncurve.red = 0,0 300,255\n", "L2.look:2: curve values must lie on 0-255"},
        {"category = City\ncurve.red = 0,0 128,100 100,120 255,255\n", "L2.look:2: curve points must have increasing x"},
        {"category = City\nmix.red = 1 0\n", "L2.look:2: a mix row is three numbers"},
        {"category = City\nband.teal.hue = 4\n", "L2.look:2: unknown hue band 'teal'"},
        {"title = No category\n", "L2.look: no category"},
    };
    for (const Case& c : cases) {
        auto recipe = parseLookRecipe(c.text, "L2", "L2.look");
        ASSERT_FALSE(recipe.ok()) << c.text;
        // Looks for a part of the message, which leaves the wording after it free, as with the
        // list that may follow "category must be".
        EXPECT_NE(recipe.error().find(c.expected), std::string::npos) << recipe.error();
    }
}

TEST(LookTransform, AnEmptyRecipeIsTheIdentity) {
    auto recipe = parseLookRecipe("category = Selfie\n", "L3", "L3.look");
    ASSERT_TRUE(recipe.ok());
    const LookTransform look(*recipe);
    for (const Rgb in : {Rgb{0, 0, 0}, Rgb{1, 1, 1}, Rgb{0.8, 0.5, 0.3}, Rgb{0.1, 0.9, 0.2}, Rgb{0.2, 0.3, 1}}) {
        const Rgb out = look.apply(in);
        // Allows for rounding in floating-point arithmetic; the tolerance is far below one 8-bit
        // level, which is about 0.004.
        EXPECT_NEAR(out.r, in.r, 1e-6);
        EXPECT_NEAR(out.g, in.g, 1e-6);
        EXPECT_NEAR(out.b, in.b, 1e-6);
    }
}

TEST(LookTransform, SkinProtectionHoldsSkinHueWhileTheRestTurns) {
    // A strong hue-turning grade, with and without protection.
    const char* grade = "category = Selfie\nband.orange.hue = 30\nband.red.hue = 30\nband.aqua.hue = 30\n";
    auto plain = parseLookRecipe(grade, "L3", "L3.look");
    auto protectedRecipe = parseLookRecipe(std::string(grade) + "skin.protect = 1\n", "L3", "L3.look");
    ASSERT_TRUE(plain.ok() && protectedRecipe.ok());
    const LookTransform unguarded(*plain), guarded(*protectedRecipe);
    auto hueTurn = [](const LookTransform& look, Rgb in) {
        return std::abs(hueDifference(lchFromLab(labFromRgb(in)).h, lchFromLab(labFromRgb(look.apply(in))).h));
    };
    const Rgb skin{0.87, 0.64, 0.52};
    const Rgb teal{0.2, 0.6, 0.6};
    // Proves that the grade really turns skin. Without this, the guarded check below could pass on
    // a grade that does nothing.
    EXPECT_GT(hueTurn(unguarded, skin), 15);
    EXPECT_LT(hueTurn(guarded, skin), 0.5);
    // Teal must still turn under full protection, which shows that the guard singles out skin and
    // does not switch the grade off.
    EXPECT_GT(hueTurn(guarded, teal), 15);
}

TEST(LutImage, IdentityRecipeGivesTheIdentityLookupImage) {
    auto recipe = parseLookRecipe("category = Selfie\n", "L3", "L3.look");
    ASSERT_TRUE(recipe.ok());
    const imaging::Bitmap image = renderLutImage(LookTransform(*recipe));
    ASSERT_EQ(image.width(), 512);
    ASSERT_EQ(image.height(), 512);
    // Steps of 7 and 5 share no factor with 64, so the samples reach every row and column position
    // within a tile without visiting every pixel.
    for (int y = 0; y < 512; y += 7) {
        for (int x = 0; x < 512; x += 5) {
            const uint8_t* p = image.pixel(x, y);
            // Red runs across a tile, green runs down it, and the tile's number is blue. At x 130,
            // y 70 that gives 2, 6 and 8 * 1 + 2 = 10, stored as the bytes 8, 24 and 40.
            const int expected[3] = {x % 64, y % 64, 8 * (y / 64) + x / 64};
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p[c], int(std::lround(expected[c] * 255.0 / 63.0))) << x << "," << y << " channel " << c;
            ASSERT_EQ(p[3], 255);
        }
    }
    // And the engine's reading of it leaves colours where they were.
    auto cube = cubeFromLutImage(image, "identity");
    ASSERT_TRUE(cube.ok()) << cube.error();
    for (const Rgb in : {Rgb{0.1, 0.5, 0.9}, Rgb{0.73, 0.21, 0.44}, Rgb{1, 1, 0}}) {
        const auto out = (*cube)->sample(float(in.r), float(in.g), float(in.b));
        // Each stored value is off by at most half a level from rounding, and blending between
        // such values cannot add to that error.
        EXPECT_NEAR(out[0], in.r, 0.5 / 255);
        EXPECT_NEAR(out[1], in.g, 0.5 / 255);
        EXPECT_NEAR(out[2], in.b, 0.5 / 255);
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
}

TEST(LookCatalog, ThirtyThreeLooksWithoutL12) {
    const auto catalog = lookCatalog();
    ASSERT_EQ(catalog.size(), 33u);
    // Indexed by the category's integer value, so the categories have to number 0 to 3; a fifth
    // one needs a larger array.
    int perCategory[4] = {};
    for (const LookCatalogEntry& entry : catalog) {
        EXPECT_NE(entry.name, "L12");
        ++perCategory[int(entry.category)];
    }
    // The four counts add up to the 33 above: 8 + 7 + 6 + 12. Adding a look means changing its
    // category's count as well as the total.
    EXPECT_EQ(perCategory[int(LookCategory::lifestyle)], 8);
    EXPECT_EQ(perCategory[int(LookCategory::city)], 7);
    EXPECT_EQ(perCategory[int(LookCategory::nature)], 6);
    EXPECT_EQ(perCategory[int(LookCategory::selfie)], 12);
}

}  // namespace
}  // namespace brimlux::assetgen
