// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "AssetFiles.h"
#include "DustStats.h"
#include "DustTexture.h"
#include "platform/imaging/codec/AtomicFile.h"

namespace brimlux::assetgen {
namespace {

const std::string kAssetDir = BRIMLUX_TEST_ASSET_DIR;

bool sameBytes(const std::vector<uint8_t>& encoded, const std::string& file) {
    return encoded.size() == file.size() && std::memcmp(encoded.data(), file.data(), file.size()) == 0;
}

std::string dustPath(std::string_view name) { return kAssetDir + "/dust/" + std::string(name) + ".png"; }

/// What a texture is like, in numbers that tell the five apart.
struct DustCharacter {
    double black = 0;        // share of pixels exactly black
    double brightShare = 0;  // share of lit pixels at 128 or more
    double vertical = 0;     // how much more often a lit pixel continues down than sideways
    int brightest = 0;
    bool grey = true;  // every pixel has R = G = B
};

DustCharacter characterOf(const imaging::Bitmap& image) {
    DustCharacter c;
    size_t black = 0, lit = 0, bright = 0, continuesDown = 0, continuesAcross = 0;
    auto level = [&](int x, int y) { return image.pixel(x, y)[0]; };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* p = image.pixel(x, y);
            if (p[0] != p[1] || p[1] != p[2]) c.grey = false;
            if (p[0] == 0) {
                ++black;
                continue;
            }
            ++lit;
            if (p[0] >= 128) ++bright;
            c.brightest = std::max<int>(c.brightest, p[0]);
            if (y + 1 < image.height() && level(x, y + 1) > 0) ++continuesDown;
            if (x + 1 < image.width() && level(x + 1, y) > 0) ++continuesAcross;
        }
    }
    const double pixels = double(image.width()) * image.height();
    c.black = black / pixels;
    c.brightShare = lit ? double(bright) / double(lit) : 0;
    c.vertical = double(continuesDown + 1) / double(continuesAcross + 1);
    return c;
}

TEST(ShippedDust, TexturesAreDarkOpaqueSquaresWithVisibleDust) {
    for (const DustRecipe& recipe : dustRecipes()) {
        auto image = readAssetImage(dustPath(recipe.name));
        ASSERT_TRUE(image.ok()) << image.error();
        const imaging::Bitmap& texture = **image;
        EXPECT_EQ(texture.width(), 2048) << recipe.name;
        EXPECT_EQ(texture.height(), 2048) << recipe.name;
        EXPECT_TRUE(texture.isOpaque()) << recipe.name;
        const DustCharacter c = characterOf(texture);
        EXPECT_GE(c.black, 0.90) << recipe.name << ": the lighten blend must leave most of the photo untouched";
        EXPECT_GE(c.brightest, 200) << recipe.name << ": no feature bright enough to see";
        EXPECT_TRUE(c.grey) << recipe.name << ": dust is white and grey, never tinted";
        std::printf("%.*s: %.2f %% lit, %.0f %% of it bright, vertical continuation %.2f\n", int(recipe.name.size()),
                    recipe.name.data(), 100 * (1 - c.black), 100 * c.brightShare, c.vertical);
    }
}

TEST(ShippedDust, EachTextureHasItsOwnCharacter) {
    std::vector<std::pair<std::string_view, DustCharacter>> all;
    for (const DustRecipe& recipe : dustRecipes()) {
        auto image = readAssetImage(dustPath(recipe.name));
        ASSERT_TRUE(image.ok()) << image.error();
        all.emplace_back(recipe.name, characterOf(**image));
    }
    ASSERT_EQ(all.size(), 5u);
    auto differs = [](double a, double b) { return std::abs(a - b) > 0.25 * std::max(a, b); };
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            const DustCharacter& a = all[i].second;
            const DustCharacter& b = all[j].second;
            EXPECT_TRUE(differs(1 - a.black, 1 - b.black) || differs(a.brightShare, b.brightShare) ||
                        differs(a.vertical, b.vertical))
                << all[i].first << " and " << all[j].first << " have the same coverage, brightness and structure";
        }
    }
    // The scratch texture is the one whose features run down the frame.
    const auto scratches = std::find_if(all.begin(), all.end(), [](const auto& e) { return e.first == "D3"; });
    for (const auto& [name, c] : all) {
        if (name == "D3") continue;
        EXPECT_GT(scratches->second.vertical, c.vertical) << name;
    }
}

TEST(ShippedDust, EachTextureReadsInThePreviewAsItDoesAtFullSize) {
    for (const DustRecipe& recipe : dustRecipes()) {
        auto image = readAssetImage(dustPath(recipe.name));
        ASSERT_TRUE(image.ok()) << image.error();
        const DustVisibility seen = dustVisibility(**image);
        std::printf("%.*s: mid-grey pixels moved 8+ levels: preview %.3f %%, full size %.3f %%\n", int(recipe.name.size()),
                    recipe.name.data(), 100 * seen.preview, 100 * seen.fullSize);
        EXPECT_GE(seen.preview, 0.001) << recipe.name << ": too faint to see in the editor's preview";
        EXPECT_GE(seen.preview, seen.fullSize / 3)
            << recipe.name << ": its dust is too fine for the preview, so the saved photo surprises";
    }
}

TEST(ShippedDust, TexturesAreExactlyWhatTheirRecipesMake) {
    for (const DustRecipe& recipe : dustRecipes()) {
        auto bytes = assetPngBytes(renderDustTexture(recipe));
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        auto file = imaging::readWholeFile(dustPath(recipe.name));
        ASSERT_TRUE(file.ok()) << file.error();
        EXPECT_TRUE(sameBytes(*bytes, *file))
            << recipe.name << ".png no longer matches its recipe: run brimlux-assetgen dust --out assets/dust";
    }
}

}  // namespace
}  // namespace brimlux::assetgen
