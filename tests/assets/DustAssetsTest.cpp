// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tools/assetgen/AssetFiles.h"
#include "tools/assetgen/DustStats.h"
#include "tools/assetgen/DustTexture.h"

namespace brimlux::assetgen {
namespace {

using imaging::codec::GreyPlane;

// Holds the dust textures in the asset folder to measurable standards: coverage, brightness,
// visibility in the preview, grain size and scratch layout. Each test walks the recipes, so a
// recipe added to the list is checked by all of them. Most tests decode the stored PNG and measure
// its pixels, while the scratch test works on the geometry computed from the recipe and opens no
// file. The last test joins the two sides by rendering each recipe again and comparing bytes, so a
// change to a recipe also needs a new PNG.
const std::string kAssetDir = BRIMLUX_TEST_ASSET_DIR;

// The sizes are compared first, so memcmp never reads past the end of the shorter buffer.
bool sameBytes(const std::vector<uint8_t>& encoded, const std::string& file) {
    return encoded.size() == file.size() && std::memcmp(encoded.data(), file.data(), file.size()) == 0;
}

std::string dustPath(std::string_view name) { return kAssetDir + "/dust/" + std::string(name) + ".png"; }

/// A shipped texture, read as the engine reads it: an 8-bit grey PNG or nothing.
Result<GreyPlane> shipped(std::string_view name) {
    auto file = imaging::readWholeFile(dustPath(name));
    if (!file) return Result<GreyPlane>::failure(file.error());
    return imaging::codec::decodeGreyPng({reinterpret_cast<const uint8_t*>(file->data()), file->size()}, dustPath(name),
                                         imaging::DecodeOptions{}.maxPixels);
}

/// What a texture is like, in numbers that tell the five apart.
struct DustCharacter {
    double black = 0;        // share of pixels exactly black
    double brightShare = 0;  // share of lit pixels at 128 or more
    double vertical = 0;     // how much more often a lit pixel continues down than sideways
    int brightest = 0;
};

// Gathers all the figures in one pass over the pixels. Black pixels only add to the black count;
// the other three figures describe lit pixels alone, so they don't depend directly on how much of
// the texture is empty.
DustCharacter characterOf(const GreyPlane& image) {
    DustCharacter c;
    size_t black = 0, lit = 0, bright = 0, continuesDown = 0, continuesAcross = 0;
    const int w = image.width, h = image.height;
    // Rows are stored one after another without padding. The casts come before the multiplication
    // so that the index is computed in size_t and not in int.
    auto level = [&](int x, int y) { return image.values[size_t(y) * size_t(w) + size_t(x)]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = level(x, y);
            if (v == 0) {
                ++black;
                continue;
            }
            ++lit;
            if (v >= 128) ++bright;
            c.brightest = std::max(c.brightest, v);
            // Looks only down and to the right, so each pair of touching lit pixels is counted
            // once. The last row and column have no such neighbour and are skipped by the bounds
            // test.
            if (y + 1 < h && level(x, y + 1) > 0) ++continuesDown;
            if (x + 1 < w && level(x + 1, y) > 0) ++continuesAcross;
        }
    }
    c.black = black / (double(w) * h);
    // An entirely black image has no lit pixels, and gives 0 here instead of dividing by zero.
    c.brightShare = lit ? double(bright) / double(lit) : 0;
    // The added ones keep the ratio finite when nothing continues sideways. For example, 2999
    // steps down and 999 across give 3000 / 1000 = 3, and a black image gives 1.
    c.vertical = double(continuesDown + 1) / double(continuesAcross + 1);
    return c;
}

TEST(ShippedDust, TexturesAreLargeGreySquaresOfMostlyBlack) {
    for (const DustRecipe& recipe : dustRecipes()) {
        auto texture = shipped(recipe.name);
        ASSERT_TRUE(texture.ok()) << texture.error();
        EXPECT_EQ(texture->width, kDustSize) << recipe.name;
        EXPECT_EQ(texture->height, kDustSize) << recipe.name;
        // A 12-megapixel photo's longer side is 4032: its dust is never enlarged
        // enough to turn grains into blobs.
        EXPECT_GE(1.25 * texture->width, 4032) << recipe.name;
        const DustCharacter c = characterOf(*texture);
        EXPECT_GE(c.black, 0.90) << recipe.name << ": the lighten blend must leave most of the photo untouched";
        EXPECT_GE(c.brightest, 200) << recipe.name << ": no feature bright enough to see";
        // The name is printed by its length, so it needs no terminating zero.
        std::printf("%.*s: %.2f %% lit, %.0f %% of it bright, vertical continuation %.2f, %zu KB\n", int(recipe.name.size()),
                    recipe.name.data(), 100 * (1 - c.black), 100 * c.brightShare, c.vertical,
                    imaging::readWholeFile(dustPath(recipe.name))->size() / 1024);
    }
}

TEST(ShippedDust, EachTextureHasItsOwnCharacter) {
    std::vector<std::pair<std::string_view, DustCharacter>> all;
    for (const DustRecipe& recipe : dustRecipes()) {
        auto texture = shipped(recipe.name);
        ASSERT_TRUE(texture.ok()) << texture.error();
        all.emplace_back(recipe.name, characterOf(*texture));
    }
    ASSERT_EQ(all.size(), 5u);
    // A relative test: the gap must exceed a quarter of the larger value. Coverages of 4 % and 2.8
    // % differ (1.2 against 1), while 4 % and 3.2 % do not (0.8 against 1).
    auto differs = [](double a, double b) { return std::abs(a - b) > 0.25 * std::max(a, b); };
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            const DustCharacter& a = all[i].second;
            const DustCharacter& b = all[j].second;
            // One differing figure is enough. Coverage is compared as the lit share because the
            // black shares are all close to 1: 0.97 and 0.91 would count as alike, but 0.03 and
            // 0.09 clearly differ.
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

TEST(ShippedDust, EachTextureReadsInThePreviewAsItDoesAtFullSizeAndHeavyIsHeavy) {
    double d1 = 0, d4 = 0;
    for (const DustRecipe& recipe : dustRecipes()) {
        auto texture = shipped(recipe.name);
        ASSERT_TRUE(texture.ok()) << texture.error();
        const DustVisibility seen = dustVisibility(*texture);
        std::printf("%.*s: mid-grey pixels moved 8+ levels: preview %.3f %%, full size %.3f %%\n", int(recipe.name.size()),
                    recipe.name.data(), 100 * seen.preview, 100 * seen.fullSize);
        // The shares are fractions, so this asks for 0.1 % of the pixels; the line printed above
        // shows them times 100.
        EXPECT_GE(seen.preview, 0.001) << recipe.name << ": too faint to see in the editor's preview";
        // The preview may lose up to two thirds of the effect: dust that moves 0.9 % of the pixels
        // at full size must still move 0.3 % in the preview.
        EXPECT_GE(seen.preview, seen.fullSize / 3)
            << recipe.name << ": its dust is too fine for the preview, so the saved photo surprises";
        if (recipe.name == "D1") d1 = seen.fullSize;
        if (recipe.name == "D4") d4 = seen.fullSize;
    }
    EXPECT_GE(d4, 2 * d1) << "heavy dust changes hardly more of a photo than the default";
}

TEST(ShippedDust, GrainsReadAsLightAndAsGrainsNotScatteredPixels) {
    // The lighten blend at 80 % lifts each channel of a photo towards the
    // grain's level: a grain at 204 (0.8) lifts a saturated red's green and
    // blue to 163 or more, a pale highlight; one at 150 lifts them to about
    // 120, a salmon tint. So the small features that show (specks, grit,
    // short fibres: up to 600 pixels, which leaves out hairs and scratches)
    // peak near white, and few of them are the size of a pixel or two.
    for (const DustRecipe& recipe : dustRecipes()) {
        auto texture = shipped(recipe.name);
        ASSERT_TRUE(texture.ok()) << texture.error();
        int shown = 0, light = 0, specks = 0;
        for (const DustFeature& f : dustFeatures(*texture)) {
            // Drops features too faint to show as well as the large ones, so neither can shift the
            // shares worked out below.
            if (f.peak < kVisiblePeak || f.area > 600) continue;
            ++shown;
            light += f.peak >= 204;
            specks += f.area <= 6;
        }
        // Ends the test when there are too few grains for a percentage to mean much, and keeps the
        // divisions below away from zero.
        ASSERT_GT(shown, 50) << recipe.name;
        std::printf("%.*s: %d grains that show, %.0f %% near white, %.1f %% of 6 pixels or less\n", int(recipe.name.size()),
                    recipe.name.data(), shown, 100.0 * light / shown, 100.0 * specks / shown);
        // With 200 grains showing, at least 180 must peak at 204 or more, and at most 20 may cover
        // six pixels or fewer.
        EXPECT_GE(light, 0.9 * shown) << recipe.name << ": grains tint saturated colours instead of lightening them";
        EXPECT_LE(specks, 0.1 * shown) << recipe.name << ": grains are single pixels scattered like noise";
    }
}

TEST(ShippedDust, ScratchesDifferInLengthTiltSpacingAndStrength) {
    for (const DustRecipe& recipe : dustRecipes()) {
        const std::vector<ScratchLine> lines = scratchLines(recipe, kDustSize);
        // Recipes without scratches are passed over, except D3: it must have them, so an empty
        // list goes on to fail the next check.
        if (recipe.name != "D3" && lines.empty()) continue;
        // Six scratches also guarantee five gaps, so the averages below never divide by zero.
        ASSERT_GE(lines.size(), 6u) << recipe.name;
        // Returns the smallest value, the largest, and the standard deviation divided by the mean,
        // which has no unit. Lengths of 100 and 300 have a mean of 200 and a deviation of 100,
        // giving 0.5, just what the length check asks for.
        auto spread = [&](auto field) {
            double lo = 1e9, hi = -1e9, sum = 0, sq = 0;
            for (const ScratchLine& l : lines) {
                const double v = field(l);
                lo = std::min(lo, v), hi = std::max(hi, v), sum += v, sq += v * v;
            }
            const double mean = sum / double(lines.size());
            // Rounding can push the variance of nearly equal values slightly below zero, and the
            // square root would then be NaN.
            return std::tuple{lo, hi, std::sqrt(std::max(0.0, sq / double(lines.size()) - mean * mean)) / std::abs(mean)};
        };
        const auto [shortest, longest, lengthSpread] = spread([](const ScratchLine& l) { return l.length; });
        EXPECT_GE(longest, 4 * shortest) << recipe.name;
        EXPECT_GE(lengthSpread, 0.5) << recipe.name << ": scratches of one length";
        int fullHeight = 0;
        for (const ScratchLine& l : lines) fullHeight += l.length >= 0.9 * kDustSize;
        // Integer division rounds the allowance down: with 6 or 7 scratches one may run nearly the
        // full height, with 8 two may.
        EXPECT_LE(fullHeight, int(lines.size()) / 4) << recipe.name << ": scratches run the whole frame";

        // These are the extreme tilts, in degrees, not positions across the frame. Tilts of both
        // signs can average close to zero, which makes a spread relative to the mean say little,
        // so the two ends are checked instead.
        const auto [leftmost, rightmost, tiltSpread] = spread([](const ScratchLine& l) { return l.tilt; });
        EXPECT_LE(leftmost, -2) << recipe.name;
        EXPECT_GE(rightmost, 2) << recipe.name << ": every scratch at the same angle";

        const auto [faintest, strongest, strengthSpread] = spread([](const ScratchLine& l) { return l.brightness; });
        const auto [thinnest, widest, widthSpread] = spread([](const ScratchLine& l) { return l.width; });
        EXPECT_GE(strongest, 1.8 * faintest) << recipe.name;
        EXPECT_GE(widest, 1.8 * thinnest) << recipe.name;

        // Even spacing leaves gaps of one size; scratches bunched here and
        // spread there leave gaps that vary as much as their mean.
        std::vector<double> xs;
        for (const ScratchLine& l : lines) xs.push_back(l.x);
        // Gaps are taken between neighbours across the frame, so the positions have to be in order
        // first.
        std::sort(xs.begin(), xs.end());
        std::vector<double> gaps;
        for (size_t i = 1; i < xs.size(); ++i) gaps.push_back(xs[i] - xs[i - 1]);
        const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / double(gaps.size());
        double sq = 0;
        for (double g : gaps) sq += (g - mean) * (g - mean);
        // Equal gaps give 0. Gaps of 100, 100, 100 and 700 have a mean of 250 and a deviation of
        // about 260, so a spread of about 1.04, which passes.
        const double gapSpread = std::sqrt(sq / double(gaps.size())) / mean;
        std::printf("%.*s: %zu scratches, lengths %.0f to %.0f px, tilts %.1f to %.1f degrees, gap spread %.2f\n",
                    int(recipe.name.size()), recipe.name.data(), lines.size(), shortest, longest, leftmost, rightmost, gapSpread);
        EXPECT_GE(gapSpread, 0.8) << recipe.name << ": scratches evenly spaced";
    }
}

TEST(ShippedDust, TexturesAreExactlyWhatTheirRecipesMake) {
    for (const DustRecipe& recipe : dustRecipes()) {
        // Must use the same size and PNG encoding as the stored files. A change to the recipe, the
        // renderer or the encoder's output alters the bytes, even where the picture looks the
        // same.
        auto bytes = greyAssetPngBytes(renderDustPlane(recipe, kDustSize));
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        auto file = imaging::readWholeFile(dustPath(recipe.name));
        ASSERT_TRUE(file.ok()) << file.error();
        EXPECT_TRUE(sameBytes(*bytes, *file))
            << recipe.name << ".png no longer matches its recipe: run brimlux-assetgen dust --out assets/dust";
    }
}

}  // namespace
}  // namespace brimlux::assetgen
