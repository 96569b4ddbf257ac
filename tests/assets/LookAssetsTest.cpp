// SPDX-License-Identifier: MIT
// The shipped lookup images, judged as the engine will read them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/imaging/codec/AtomicFile.h"
#include "tools/assetgen/AssetFiles.h"
#include "tools/assetgen/LookCatalog.h"
#include "tools/assetgen/LookPhotos.h"
#include "tools/assetgen/LookStats.h"
#include "tools/assetgen/LookTransform.h"
#include "tools/assetgen/LutImage.h"

namespace brimlux::assetgen {
namespace {

// Reads each catalogued look's PNG back into a colour cube, measures it and holds the results to
// fixed limits on distinctness, clipping, greys, skin, yellows and smoothness. Most tests share
// one set of decoded looks, built on first use, and assert that its error text is empty before
// measuring. Two tests start from the recipes instead: one measures local gain on a recipe's own
// values, the other renders each recipe and compares it with the shipped image. Many tests also
// print the worst value they met, so the margin left under a limit shows even when they pass.
const std::string kAssetDir = BRIMLUX_TEST_ASSET_DIR;
// Mean CIEDE2000 that every pair of looks keeps over the judging photographs.
constexpr double kPhotoDistance = 8.0;

// The sizes are compared first, so memcmp over file.size() bytes cannot run past the end of a
// shorter encoding.
bool sameBytes(const std::vector<uint8_t>& encoded, const std::string& file) {
    return encoded.size() == file.size() && std::memcmp(encoded.data(), file.data(), file.size()) == 0;
}

// The view is copied into a string because the two cannot be joined with + directly. The name "L3"
// gives luts/L3.png under the asset folder.
std::string lutPath(std::string_view name) { return kAssetDir + "/luts/" + std::string(name) + ".png"; }

// The three vectors run in parallel: index i is the same look in each, in catalogue order. If
// loading fails they hold just the looks before the failure and the error is set, so check the
// error before using them.
struct ShippedLooks {
    std::vector<LookResponse> responses;
    std::vector<LookCategory> categories;
    std::vector<imaging::CubeDataPtr> cubes;
    std::string error;
};

/// Decoded once for the whole suite: every test judges the same 33 cubes.
const ShippedLooks& shippedLooks() {
    // A function-local static is built on the first call, so the tests can run in any order or
    // alone. A failed load is kept too and is not tried again in the same process.
    static const ShippedLooks looks = [] {
        ShippedLooks all;
        for (const LookCatalogEntry& entry : lookCatalog()) {
            auto image = readAssetImage(lutPath(entry.name));
            if (!image) {
                all.error = image.error();
                break;
            }
            auto cube = cubeFromLutImage(**image, std::string(entry.name));
            if (!cube) {
                all.error = cube.error();
                break;
            }
            // Nothing is appended until both the image and the cube have succeeded; that keeps the
            // three vectors the same length.
            all.responses.push_back(sampleLook(**cube, std::string(entry.name)));
            all.categories.push_back(entry.category);
            all.cubes.push_back(*cube);
        }
        return all;
    }();
    return looks;
}

// Reads the images itself rather than through the shared set, whose loading would stop at the
// first image that does not convert to a cube. The side of 512 is eight tiles of 64 pixels, which
// leaves room for 64 steps of each channel.
TEST(ShippedLooks, EveryLookIsAnOpaque512SquareImage) {
    for (const LookCatalogEntry& entry : lookCatalog()) {
        auto image = readAssetImage(lutPath(entry.name));
        ASSERT_TRUE(image.ok()) << image.error();
        EXPECT_EQ((*image)->width(), 512) << entry.name;
        EXPECT_EQ((*image)->height(), 512) << entry.name;
        EXPECT_TRUE((*image)->isOpaque()) << entry.name;
    }
}

TEST(ShippedLooks, EveryPairDiffersVisibly) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    const auto pairs = pairsByDistance(looks.responses);
    // 33 looks make 528 unordered pairs. Being an ASSERT, this also keeps front() below from being
    // called on an empty list, and the number must change together with the catalogue.
    ASSERT_EQ(pairs.size(), 33u * 32u / 2u);
    std::printf("smallest mean dE2000 between two looks: %.2f (%s, %s)\n", pairs.front().meanDeltaE, pairs.front().first.c_str(),
                pairs.front().second.c_str());
    for (const LookPair& pair : pairs) EXPECT_GE(pair.meanDeltaE, 8.0) << pair.first << " and " << pair.second << " look alike";
}

TEST(ShippedLooks, NoLookClipsMuchOfTheGridToBlackOrWhite) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    double worstBlack = 0, worstWhite = 0;
    for (const LookResponse& look : looks.responses) {
        const ClipShares clip = clipShares(look);
        // The shares are fractions, so 0.02 allows two per cent of the grid; the messages multiply
        // by 100 to print per cent.
        EXPECT_LE(clip.black, 0.02) << look.name << " crushes " << 100 * clip.black << " % to black";
        EXPECT_LE(clip.white, 0.02) << look.name << " blows " << 100 * clip.white << " % to white";
        worstBlack = std::max(worstBlack, clip.black);
        worstWhite = std::max(worstWhite, clip.white);
    }
    std::printf("largest clipped share: black %.2f %%, white %.2f %%\n", 100 * worstBlack, 100 * worstWhite);
}

TEST(ShippedLooks, SelfieLooksKeepSkinHues) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    const auto& grid = judgingGrid();
    // Counts the grid's skin tones before any look is judged. With few or none of them, the hue
    // limit below would pass without having tested much.
    const auto skinInputs = std::count_if(grid.begin(), grid.end(), [](const Rgb& c) { return isSkinTone(labFromRgb(c)); });
    ASSERT_GE(skinInputs, 50) << "the judging grid must hold enough skin tones to judge";
    double worst = 0;
    for (size_t i = 0; i < looks.responses.size(); ++i) {
        // The category comes from the parallel vector at the same index, since a response carries
        // the look's name but is not asked for its category here.
        if (looks.categories[i] != LookCategory::selfie) continue;
        const double turn = maxSkinHueShift(looks.responses[i]);
        EXPECT_LE(turn, 8.0) << looks.responses[i].name << " turns skin by " << turn << " degrees of hue";
        worst = std::max(worst, turn);
    }
    std::printf("largest skin hue turn of a Selfie look: %.2f degrees\n", worst);
}

TEST(ShippedLooks, NearGreysKeepEveryChannel) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    // The loss is a share of these samples, so the set has to be large enough for one per cent to
    // mean something: at 1000 samples it is 10 colours.
    ASSERT_GE(nearGreys().size(), 1000u);
    double worst = 0;
    for (const LookResponse& look : looks.responses) {
        EXPECT_LE(look.nearGreyLoss, 0.01) << look.name << " drives a channel to zero for " << 100 * look.nearGreyLoss
                                           << " % of near-greys";
        worst = std::max(worst, look.nearGreyLoss);
    }
    std::printf("largest share of near-greys with a channel at zero: %.2f %%\n", 100 * worst);
}

TEST(ShippedLooks, DarkGreyStaysAboveBlack) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    double darkest = 1;
    for (const LookResponse& look : looks.responses) {
        // Luma runs from 0 to 1 and the limit is strict. An answer of 0.05 is level 12.75 and
        // passes, while one of exactly 10 / 255 fails.
        EXPECT_GT(look.darkGreyLuma, 10 / 255.0) << look.name << " turns grey 20 into " << 255 * look.darkGreyLuma;
        darkest = std::min(darkest, look.darkGreyLuma);
    }
    std::printf("darkest answer to grey 20: luma %.1f\n", 255 * darkest);
}

// Works in two tiers: each colour look must keep skin inside a fixed window of hue and chroma, and
// Selfie looks must also stay close to the tone they were given.
TEST(ShippedLooks, SkinStaysSkin) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    for (const Rgb& tone : skinTones()) {
        const Lch in = lchFromLab(labFromRgb(tone));
        // This is the same window the answers are held to below. A reference tone outside it would
        // make even a look that changes nothing fail.
        ASSERT_TRUE(in.h >= 38 && in.h <= 72 && in.C >= 10) << "the reference skin tones must be skin themselves";
    }
    SkinVerdict worst;
    // A ratio of 1 means unchanged chroma. Starting both ends there makes the printed range
    // include 1: ratios from 1.1 to 1.3 print as 1.00 to 1.30.
    worst.minChromaRatio = 1;
    worst.maxChromaRatio = 1;
    for (size_t i = 0; i < looks.responses.size(); ++i) {
        const LookResponse& look = looks.responses[i];
        // A monochrome look has no skin colour to keep, so the hue window and the chroma floor do
        // not apply to it.
        if (isMonochrome(look)) continue;
        const SkinVerdict skin = skinVerdict(look);
        EXPECT_GE(skin.minHue, 38.0) << look.name << " turns skin pink or red";
        EXPECT_LE(skin.maxHue, 72.0) << look.name << " turns skin yellow or olive";
        EXPECT_GE(skin.minChroma, 10.0) << look.name << " turns skin grey";
        worst.minHue = std::min(worst.minHue, skin.minHue);
        worst.maxHue = std::max(worst.maxHue, skin.maxHue);
        worst.minChroma = std::min(worst.minChroma, skin.minChroma);
        // Everything after this line in the loop runs for Selfie looks alone. A check meant for
        // all colour looks belongs above it.
        if (looks.categories[i] != LookCategory::selfie) continue;
        EXPECT_LE(skin.maxHueTurn, 8.0) << look.name;
        // The two chroma limits are close to reciprocal, so draining and boosting are bounded
        // alike: skin of chroma 20 may end between 13.4 and 30.
        EXPECT_GE(skin.minChromaRatio, 0.67) << look.name << " drains the colour from skin";
        EXPECT_LE(skin.maxChromaRatio, 1.5) << look.name << " paints skin";
        EXPECT_LE(skin.maxLightnessMove, 12.0) << look.name << " blows out or darkens faces";
        worst.maxHueTurn = std::max(worst.maxHueTurn, skin.maxHueTurn);
        worst.minChromaRatio = std::min(worst.minChromaRatio, skin.minChromaRatio);
        worst.maxChromaRatio = std::max(worst.maxChromaRatio, skin.maxChromaRatio);
        worst.maxLightnessMove = std::max(worst.maxLightnessMove, skin.maxLightnessMove);
    }
    std::printf("skin in every colour look: hue %.1f to %.1f, chroma at least %.1f\n", worst.minHue, worst.maxHue,
                worst.minChroma);
    std::printf("skin in Selfie looks: hue turn at most %.1f, chroma x %.2f to %.2f, L* move at most %.1f\n", worst.maxHueTurn,
                worst.minChromaRatio, worst.maxChromaRatio, worst.maxLightnessMove);
}

TEST(ShippedLooks, NoLookStretchesNeighbouringColoursApart) {
    // Judged on each recipe's own values; LookupImagesAreExactlyWhatTheirRecipesMake
    // ties them to the shipped images.
    double worst = 0;
    std::string worstName;
    for (const LookCatalogEntry& entry : lookCatalog()) {
        auto recipe = loadCatalogLook(kAssetDir + "/looks", entry);
        ASSERT_TRUE(recipe.ok()) << recipe.error();
        const LookTransform look(*recipe);
        const LocalGain gain = localGain([&](const Rgb& c) { return look.apply(c); });
        // The limit is on the 99.9th percentile, not the maximum, so about one neighbour pair in a
        // thousand may stretch further without failing the look.
        EXPECT_LE(gain.p999, 4.0) << entry.name << " stretches neighbouring colours " << gain.p999 << " times (worst near "
                                  << 255 * gain.worstAt.r << "," << 255 * gain.worstAt.g << "," << 255 * gain.worstAt.b << ")";
        // The comma joins both assignments into the one statement the if controls, so the printed
        // name belongs to the printed gain.
        if (gain.p999 > worst) worst = gain.p999, worstName = entry.name;
    }
    std::printf("largest local gain (99.9th percentile): %.2f (%s)\n", worst, worstName.c_str());
}

TEST(ShippedLooks, SmoothGradientsGainNoEdge) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    double worst = 0;
    for (size_t i = 0; i < looks.cubes.size(); ++i) {
        const GradientEdge edge = worstGradientEdge(*looks.cubes[i]);
        // The ratio sets one step against the steps around it: where the neighbours move by 2, a
        // step of 7 is just allowed and a step of 8 fails.
        EXPECT_LE(edge.ratio, 3.5) << looks.responses[i].name << " puts an edge into the " << edge.gradient << " at " << edge.at
                                   << " (a step " << edge.ratio << " times its neighbours')";
        worst = std::max(worst, edge.ratio);
    }
    std::printf("largest step along a smooth gradient: %.2f times its neighbours'\n", worst);
}

// Covers a wider range of tones than SkinStaysSkin and so has looser common limits. Tones of very
// low chroma are judged by an absolute cap, because their hue and chroma ratio swing widely on
// tiny changes.
TEST(ShippedLooks, SkinFromFairToDeepStaysSkin) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    const auto tones = skinRange();
    ASSERT_EQ(tones.size(), 10u);
    int lowChromaTones = 0;
    // The comparison adds 1 for each tone below chroma 8, the same border that picks the branch
    // for Selfie looks further down. Keep the two equal, or this count no longer shows that the
    // low-chroma branch is exercised.
    for (const Rgb& tone : tones) lowChromaTones += lchFromLab(labFromRgb(tone)).C < 8;
    ASSERT_GE(lowChromaTones, 2) << "the range must reach the deep tones that carry almost no chroma";
    SkinRangeVerdict worst;
    worst.minChromaRatio = worst.maxChromaRatio = 1;
    for (size_t i = 0; i < looks.cubes.size(); ++i) {
        const std::string& name = looks.responses[i].name;
        if (isMonochrome(looks.responses[i])) continue;
        const auto answers = skinRangeAnswers(*looks.cubes[i]);
        const SkinRangeVerdict skin = skinRangeVerdict(answers);
        EXPECT_GE(skin.minHue, 20.0) << name << " turns a skin tone pink or red";
        EXPECT_LE(skin.maxHue, 100.0) << name << " turns a skin tone green or grey-blue";
        EXPECT_LE(skin.maxHueTurn, 25.0) << name << " turns a skin tone's hue";
        EXPECT_GE(skin.minChromaRatio, 0.5) << name << " greys a skin tone";
        EXPECT_LE(skin.maxChromaRatio, 2.0) << name << " paints a skin tone";
        EXPECT_LE(skin.maxLowChroma, 16.0) << name << " tints the deepest skin";
        if (looks.categories[i] == LookCategory::selfie) {
            // Selfie looks are checked tone by tone instead of through the verdict's extremes, so
            // a failure names the lightness of the tone that moved.
            for (const SkinToneAnswer& a : answers) {
                EXPECT_LE(std::abs(a.out.L - a.in.L), 12.0) << name << " moves skin of L* " << a.in.L;
                // Below chroma 8 a ratio misleads: going from 2 to 5 is a factor of 2.5 but a
                // barely visible change. Such tones get the cap of 12 in the else branch instead.
                if (a.in.C >= 8) {
                    EXPECT_GE(a.out.C / a.in.C, 0.67) << name << " drains skin of L* " << a.in.L;
                    EXPECT_LE(a.out.C / a.in.C, 1.5) << name << " paints skin of L* " << a.in.L;
                    // Hue means little close to grey. A tone of chroma 8 may drop to 5.4 and still
                    // pass the 0.67 floor, and its hue is then left unjudged.
                    if (a.out.C > 6) {
                        EXPECT_LE(std::abs(hueDifference(a.in.h, a.out.h)), 8.0) << name << " turns skin of L* " << a.in.L;
                    }
                } else {
                    EXPECT_LE(a.out.C, 12.0) << name << " tints deep skin of L* " << a.in.L;
                }
            }
        }
        worst.minHue = std::min(worst.minHue, skin.minHue);
        worst.maxHue = std::max(worst.maxHue, skin.maxHue);
        worst.maxHueTurn = std::max(worst.maxHueTurn, skin.maxHueTurn);
        worst.minChromaRatio = std::min(worst.minChromaRatio, skin.minChromaRatio);
        worst.maxChromaRatio = std::max(worst.maxChromaRatio, skin.maxChromaRatio);
        worst.maxLowChroma = std::max(worst.maxLowChroma, skin.maxLowChroma);
    }
    std::printf("skin fair to deep: hue %.1f to %.1f, turn at most %.1f, chroma x %.2f to %.2f, deepest C* at most %.1f\n",
                worst.minHue, worst.maxHue, worst.maxHueTurn, worst.minChromaRatio, worst.maxChromaRatio, worst.maxLowChroma);
}

TEST(ShippedLooks, SaturatedYellowsStayYellow) {
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    // Starts far above any real share so that the first colour look replaces it.
    double leastShare = 1e9;
    for (size_t i = 0; i < looks.cubes.size(); ++i) {
        const std::string& name = looks.responses[i].name;
        if (isMonochrome(looks.responses[i])) continue;
        // The look's own summary is passed in so that yellow is measured against how much chroma
        // the look keeps overall. A deliberately muted look is therefore not failed for muting
        // yellow equally.
        const YellowVerdict yellow = yellowVerdict(*looks.cubes[i], summarise(looks.responses[i]));
        EXPECT_GE(yellow.minHue, 60.0) << name << " turns yellow orange or salmon";
        EXPECT_LE(yellow.maxHue, 115.0) << name << " turns yellow green";
        EXPECT_LT(yellow.maxL, 97.0) << name << " bleaches yellow to white";
        EXPECT_GE(yellow.minShare, 0.6) << name << " mutes yellows more than the rest of its colour";
        leastShare = std::min(leastShare, yellow.minShare);
    }
    std::printf("least share of chroma kept by a saturated yellow, against the look's own: %.2f\n", leastShare);
}

TEST(ShippedLooks, EveryPairDiffersOnRealPhotographs) {
    auto colours = loadJudgingPhotoColours(kWallpaperFolder);
    // Skips before the looks are decoded, so a machine without the photographs reports a skip and
    // not a failure.
    if (!colours) GTEST_SKIP() << "Debian's wallpaper photographs are not installed (" << colours.error() << ")";
    const ShippedLooks& looks = shippedLooks();
    ASSERT_TRUE(looks.error.empty()) << looks.error;
    ASSERT_GE(judgingPhotos().size(), 8u);
    std::vector<std::string> names;
    std::vector<std::vector<Lab>> answers;
    for (size_t i = 0; i < looks.cubes.size(); ++i) {
        names.push_back(looks.responses[i].name);
        // Each look answers the same colours in the same order, which lets the answers be compared
        // entry by entry under one list of weights.
        answers.push_back(photoAnswers(*looks.cubes[i], *colours));
    }
    const auto pairs = photoPairsByDistance(names, answers, colours->weights);
    std::printf("smallest mean dE2000 between two looks on photographs: %.2f (%s, %s)\n", pairs.front().meanDeltaE,
                pairs.front().first.c_str(), pairs.front().second.c_str());
    for (const LookPair& pair : pairs)
        EXPECT_GE(pair.meanDeltaE, kPhotoDistance) << pair.first << " and " << pair.second << " look alike on photographs";
}

// Compares pixels first and encoded bytes second, which tells a changed recipe or transform apart
// from a changed encoder.
TEST(ShippedLooks, LookupImagesAreExactlyWhatTheirRecipesMake) {
    for (const LookCatalogEntry& entry : lookCatalog()) {
        auto recipe = loadCatalogLook(kAssetDir + "/looks", entry);
        ASSERT_TRUE(recipe.ok()) << recipe.error();
        const imaging::Bitmap regenerated = renderLutImage(LookTransform(*recipe));
        auto shipped = readAssetImage(lutPath(entry.name));
        ASSERT_TRUE(shipped.ok()) << shipped.error();
        // Has to stop the test on a mismatch: std::equal below is given no end for the shipped
        // pixels and would read past a smaller image.
        ASSERT_EQ((*shipped)->byteSize(), regenerated.byteSize());
        EXPECT_TRUE(std::equal(regenerated.data(), regenerated.data() + regenerated.byteSize(), (*shipped)->data()))
            << entry.name << ".png no longer matches " << entry.name
            << ".look: run brimlux-assetgen luts --looks assets/looks --out assets/luts";
        auto bytes = assetPngBytes(regenerated);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        // Reads the raw PNG without decoding it, since the decoded pixels cannot show a difference
        // in compression.
        auto file = imaging::readWholeFile(lutPath(entry.name));
        ASSERT_TRUE(file.ok()) << file.error();
        EXPECT_TRUE(sameBytes(*bytes, *file)) << entry.name << ".png: same pixels, different bytes (encoder settings changed?)";
    }
}

}  // namespace
}  // namespace brimlux::assetgen
