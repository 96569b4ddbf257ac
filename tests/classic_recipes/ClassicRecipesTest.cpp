// SPDX-License-Identifier: MIT
// The 30 classic recipes on small stand-in assets whose effect is known, so
// each chain can be checked against its steps written out here by hand.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "classic/filters/Filters.h"
#include "platform/imaging/AssetStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::classic {
namespace {

using imaging::Context;
using imaging::Image;
using imaging::IRect;
using test::Rgba;
using Colour = std::array<double, 3>;

// --- stand-in assets ------------------------------------------------------------

// Cubes of dimension 18: lattice value i / 17 is the byte 15 i, so affine
// stand-ins are stored exactly and the trilinear lookup reproduces them.
constexpr int kN = 18;

Colour clamp01(Colour c) {
    for (double& v : c) v = std::clamp(v, 0.0, 1.0);
    return c;
}
// The stand-in photo effects and strip look: channel moves that do not commute.
Colour chrome(Colour c) {
    c = clamp01(c);
    return {c[1], c[2], c[0]};
}
Colour instant(Colour c) {
    c = clamp01(c);
    return {1 - c[0], c[1], c[2]};
}
Colour fade(Colour c) {
    c = clamp01(c);
    return {c[2], c[1], c[0]};
}
Colour transfer(Colour c) {
    c = clamp01(c);
    return {c[0], 1 - c[1], c[2]};
}
Colour mono(Colour c) {
    c = clamp01(c);
    return {c[1], c[1], c[1]};
}
Colour stripLook(Colour c) {
    c = clamp01(c);
    return {c[2], c[0], c[1]};
}

test::BitmapPtr stripOf(const std::function<Colour(Colour)>& look) {
    return test::makeBitmap(kN * kN, kN, [&](int x, int y) {
        const Colour out = look({(x % kN) / double(kN - 1), y / double(kN - 1), (x / kN) / double(kN - 1)});
        const auto byte = [](double v) { return uint8_t(std::lround(v * 255)); };
        return Rgba{byte(out[0]), byte(out[1]), byte(out[2]), 255};
    });
}

void writeStrip(const std::string& folder, const std::string& name, const test::Bitmap& strip) {
    std::filesystem::create_directories(folder + "/strips");
    test::writeTestAsset("strips/" + name, strip);
}

/// Dust whose red and green tell the texture position: red = x, green = y from the top.
test::BitmapPtr positionDust(int w, int h) {
    return test::makeBitmap(w, h, [](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 0, 255}; });
}

class ClassicRecipes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string& folder = test::testAssetFolder();
        writeStrip(folder, "effect-chrome", *stripOf(chrome));
        writeStrip(folder, "effect-instant", *stripOf(instant));
        writeStrip(folder, "effect-fade", *stripOf(fade));
        writeStrip(folder, "effect-transfer", *stripOf(transfer));
        writeStrip(folder, "effect-mono", *stripOf(mono));
        writeStrip(folder, "colorLUT-2", *stripOf(stripLook));
        test::writeTestAsset("colorLUT-2", *test::identityLookupImage());
        // Raw dust smaller than the photos: a white block in the lower-left corner.
        test::writeTestAsset("dust-g", *test::solid(10, 8, {255, 255, 255, 255}));
        // Raw dust larger than the photos.
        test::writeTestAsset("dust-6", *test::solid(64, 64, {0, 0, 0, 255}));
        for (const char* name : {"dust-1", "dust-2", "dust-3", "dust-4", "dust-7", "dust-8", "dust-9"})
            test::writeTestAsset(name, *positionDust(200, 200));
    }
    void TearDown() override { Filters::setMainScreenScale(1.0); }

    static Image photo(int w, int h, Rgba c) { return Image::fromBitmap(test::solid(w, h, c)); }
    const Context context;  // the classic screens' context: linear light
};

// --- linear-light reference of the simple chains ----------------------------------

double decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encode(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }
double grey(const Colour& c) { return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2]; }

Colour hue(const Colour& v, double t) {
    const double k = 1 / std::sqrt(3.0), dot = k * (v[0] + v[1] + v[2]);
    const Colour cross = {k * (v[2] - v[1]), k * (v[0] - v[2]), k * (v[1] - v[0])};
    Colour out;
    for (int i = 0; i < 3; ++i) out[i] = v[i] * std::cos(t) + cross[i] * std::sin(t) + k * dot * (1 - std::cos(t));
    return out;
}
Colour sepia(const Colour& c, double t) {
    const Colour s = {0.393 * c[0] + 0.769 * c[1] + 0.189 * c[2], 0.349 * c[0] + 0.686 * c[1] + 0.168 * c[2],
                      0.272 * c[0] + 0.534 * c[1] + 0.131 * c[2]};
    return {(1 - t) * c[0] + t * s[0], (1 - t) * c[1] + t * s[1], (1 - t) * c[2] + t * s[2]};
}
Colour vibrance(const Colour& c, double amount) {
    const double k = 1 + amount * (1 - (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}))), g = grey(c);
    return {g + k * (c[0] - g), g + k * (c[1] - g), g + k * (c[2] - g)};
}
Colour controls(const Colour& c, double saturation, double brightness, double contrast) {
    const double g = grey(c);
    Colour out;
    for (int i = 0; i < 3; ++i) out[i] = (g + saturation * (c[i] - g) + brightness - 0.5) * contrast + 0.5;
    return out;
}
Colour monochrome(const Colour& c) {
    const double l = grey(c), tint[3] = {0.6, 0.45, 0.3};
    Colour out;
    for (int i = 0; i < 3; ++i) out[i] = l < 0.5 ? 2 * l * tint[i] : 1 - 2 * (1 - l) * (1 - tint[i]);
    return out;
}

TEST_F(ClassicRecipes, SimpleChainsFollowTheirStepsInOrder) {
    // On a flat photo the two sharpening steps change nothing and the aberration
    // has nothing to smear, so each chain is a formula of the colour.
    struct Case {
        FilterTypeO filter;
        std::function<Colour(const Colour&)> expected;
    };
    const Case cases[] = {
        {FilterTypeO::instantChrome, [](const Colour& c) { return instant(chrome(c)); }},
        {FilterTypeO::huePurpleAdjust, [](const Colour& c) { return hue(c, -0.4); }},
        {FilterTypeO::huePurpleChrome, [](const Colour& c) { return chrome(hue(c, -0.2)); }},
        {FilterTypeO::hueGreenSepia, [](const Colour& c) { return vibrance(sepia(c, 0.4), -0.36); }},
        {FilterTypeO::sharpenLuminanceFade, [](const Colour& c) { return fade(c); }},
        {FilterTypeO::transferFade, [](const Colour& c) { return fade(transfer(c)); }},
        {FilterTypeO::unsharpMaskMono, [](const Colour& c) { return mono(c); }},
        {FilterTypeO::unsharpMaskMonochrome, [](const Colour& c) { return monochrome(c); }},
        {FilterTypeO::gammaExposureColorControls,
         [](const Colour& c) {
             Colour e;
             for (int i = 0; i < 3; ++i) e[i] = std::pow(c[i], 1.2) * std::pow(2.0, -0.5);
             return controls(e, 1.2, 0.1, 1.2);
         }},
        {FilterTypeO::chromeFadeUnsharpMaskColorControls,
         [](const Colour& c) { return controls(fade(chrome(c)), 1.5, -0.05, 0.9); }},
        {FilterTypeO::sepiaColorControlsMatrix,
         [](const Colour& c) {
             const Colour s = controls(sepia(c, 0.302), 0.803, 0, 1.058);
             return Colour{1.1 * s[0], s[1], -s[0] - 10 * s[1]};
         }},
        {FilterTypeO::cubeFilter, [](const Colour& c) { return stripLook(c); }},
        {FilterTypeO::cubeFilter7, [](const Colour& c) { return c; }},
    };
    for (const Rgba in : {Rgba{180, 120, 70, 255}, Rgba{60, 140, 210, 255}}) {
        const Colour linear = {decode(in.r / 255.0), decode(in.g / 255.0), decode(in.b / 255.0)};
        for (const Case& c : cases) {
            const auto out = Filters::recipe(c.filter)(photo(6, 4, in), context);
            ASSERT_TRUE(out) << nameOf(c.filter) << ": " << out.error();
            const Rgba got = test::at(**out, 3, 2);
            const Colour want = c.expected(linear);
            const auto byte = [](double v) { return std::lround(std::clamp(encode(std::clamp(v, 0.0, 1.0)), 0.0, 1.0) * 255); };
            EXPECT_NEAR(got.r, byte(want[0]), 2) << nameOf(c.filter);
            EXPECT_NEAR(got.g, byte(want[1]), 2) << nameOf(c.filter);
            EXPECT_NEAR(got.b, byte(want[2]), 2) << nameOf(c.filter);
        }
    }
}

TEST_F(ClassicRecipes, InstantChromeIsNotTheSwappedOrder) {
    const Rgba in{200, 90, 40, 255};
    const auto out = Filters::instantChrome(photo(4, 4, in), context);
    ASSERT_TRUE(out);
    const Colour c = {decode(in.r / 255.0), decode(in.g / 255.0), decode(in.b / 255.0)};
    const Colour swapped = chrome(instant(c));
    // Chrome first takes green to red; Instant first would give green there.
    EXPECT_NEAR(test::at(**out, 1, 1).r, std::lround(encode(1 - c[1]) * 255), 2);
    EXPECT_GT(std::abs(test::at(**out, 1, 1).r - std::lround(encode(swapped[0]) * 255)), 40);
}

TEST_F(ClassicRecipes, EveryRecipeReturnsTheSourceSizeOrItsFinalExtent) {
    for (auto [w, h] : {std::pair{40, 30}, std::pair{30, 40}}) {
        for (FilterTypeO f : kAllFilterTypeO) {
            const auto out = Filters::recipe(f)(Image::fromBitmap(test::photoLike(w, h)), context);
            ASSERT_TRUE(out) << nameOf(f) << ": " << out.error();
            // No step of these chains changes the extent, so the final extent is the source's too.
            EXPECT_EQ((*out)->width(), w) << nameOf(f);
            EXPECT_EQ((*out)->height(), h) << nameOf(f);
        }
    }
    // Stretched dust drawn at scale 2 is twice the photo; only its lower-left part shows.
    Filters::setMainScreenScale(2);
    const auto stretched = Filters::stretchedDust("dust-g", 40, 30);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->extent(), (IRect{0, 0, 80, 60}));
    const auto out = Filters::cubeFilter1(photo(40, 30, {20, 20, 20, 255}), context);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)->width(), 40);
    EXPECT_EQ((*out)->height(), 30);
}

TEST_F(ClassicRecipes, RawDustCoversItsOwnPixelsOnlyFromTheLowerLeft) {
    // cubeFilter3: dust-g is a 10 x 8 white block; a dark photo of 40 x 30.
    const auto out = Filters::cubeFilter3(photo(40, 30, {30, 30, 30, 255}), context);
    ASSERT_TRUE(out);
    const Rgba outside = test::at(**out, 20, 10);
    EXPECT_LT(outside.r, 100);
    for (auto [x, y] : {std::pair{0, 29}, std::pair{9, 22}})  // inside the block (rows from the top)
        EXPECT_EQ(test::at(**out, x, y), (Rgba{255, 255, 255, 255})) << x << "," << y;
    for (auto [x, y] : {std::pair{10, 29}, std::pair{0, 21}, std::pair{39, 0}})  // just beside it: unchanged
        EXPECT_NEAR(test::at(**out, x, y).r, outside.r, 1) << x << "," << y;
}

TEST_F(ClassicRecipes, CubeFilter5SmearsNothingButStillVignettesAndDusts) {
    // A hard vertical edge in the corner where the aberration would smear most.
    const auto edge = test::makeBitmap(40, 30, [](int x, int) {
        return x < 34 ? Rgba{40, 40, 40, 255} : Rgba{230, 230, 230, 255};
    });
    const auto out = Filters::cubeFilter5(Image::fromBitmap(edge), context);
    ASSERT_TRUE(out);
    // No fringe: next to the edge both sides keep their own colour through the (stand-in) cube.
    const Rgba dark = test::at(**out, 20, 3), darkAtEdge = test::at(**out, 33, 3);
    const Rgba light = test::at(**out, 38, 3), lightAtEdge = test::at(**out, 34, 3);
    EXPECT_NEAR(darkAtEdge.r, dark.r, 1);
    EXPECT_NEAR(darkAtEdge.b, dark.b, 1);
    EXPECT_NEAR(lightAtEdge.g, light.g, 1);
    EXPECT_NEAR(lightAtEdge.b, light.b, 1);
    EXPECT_EQ(test::at(**out, 2, 27), (Rgba{255, 255, 255, 255}));  // the dust still lands
    // The same chain with blur 5 (cubeFilter4's) does smear there.
    const auto smeared = Filters::cubeFilter4(Image::fromBitmap(edge), context);
    ASSERT_TRUE(smeared);
    EXPECT_GT(std::abs(test::at(**smeared, 34, 3).b - light.b) + std::abs(test::at(**smeared, 33, 3).r - dark.r), 3);
}

TEST_F(ClassicRecipes, FittedDustIsCutCentredAcrossTheLongerSide) {
    struct Case {
        int w, h;
        DustCrop crop;
        int topLeftX, topLeftY;  // the texture pixel (of 200 x 200) at the overlay's top-left
    };
    const Case cases[] = {
        {50, 100, {100, 25, 0}, 50, 0},  // portrait: scale 0.5, cut across
        {100, 50, {100, 0, 25}, 0, 50},  // landscape: cut from top and bottom
        {80, 80, {80, 0, 0}, 0, 0},      // square: the whole texture
    };
    for (const Case& c : cases) {
        const DustCrop crop = Filters::classicDustCrop(c.w, c.h, 1.0);
        EXPECT_EQ(crop.side, c.crop.side);
        EXPECT_EQ(crop.offX, c.crop.offX) << c.w << "x" << c.h;
        EXPECT_EQ(crop.offY, c.crop.offY) << c.w << "x" << c.h;

        const auto overlay = Filters::classicDustOverlay("dust-1", c.w, c.h);
        ASSERT_TRUE(overlay) << overlay.error();
        EXPECT_EQ(overlay->extent(), (IRect{0, 0, c.w, c.h}));
        const auto bitmap = Context().createBitmap(*overlay, overlay->extent());
        const Rgba p = test::at(*bitmap, 0, 0);
        EXPECT_NEAR(p.a, 128, 1);
        // Colour of a half-opaque pixel: premultiplied / alpha. Resampling a ramp
        // in linear light shifts it a little, so the position is checked to a few pixels.
        EXPECT_NEAR(p.r * 255.0 / p.a, c.topLeftX, 4) << c.w << "x" << c.h;
        EXPECT_NEAR(p.g * 255.0 / p.a, c.topLeftY, 4) << c.w << "x" << c.h;
    }
    // Texture scale s moves the origin by s.
    EXPECT_EQ(Filters::classicDustCrop(100, 300, 2.0).offX, 200);
    EXPECT_EQ(Filters::classicDustCrop(300, 100, 3.0).offY, 300);
}

TEST_F(ClassicRecipes, TheStripCubeRefusesWhatIsNotAStrip) {
    const imaging::Picture square(test::solid(64, 64, {1, 2, 3, 255}));
    auto refused = Filters::colorCubeFilterFromStrip(square, "colorLUT-2");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("colorLUT-2"), std::string::npos);
    EXPECT_NE(refused.error().find("64 x 64"), std::string::npos);
    const imaging::Picture column(test::solid(kN, kN * kN, {0, 0, 0, 255}));
    auto accepted = Filters::colorCubeFilterFromStrip(column, "column");
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(std::get<double>((*accepted)->value("inputCubeDimension")), kN);
}

TEST(ClassicRecipeDispatch, EachCaseHasTheRecipeOfItsName) {
    const std::pair<FilterTypeO, FilterRecipe> some[] = {
        {FilterTypeO::instantChrome, &Filters::instantChrome},
        {FilterTypeO::cubeFilter, &Filters::cubeFilter},
        {FilterTypeO::cubeFilter7, &Filters::cubeFilter7},
        {FilterTypeO::filter1, &Filters::filter1},
        {FilterTypeO::filter11, &Filters::filter11},
        {FilterTypeO::sepiaColorControlsMatrix, &Filters::sepiaColorControlsMatrix},
    };
    for (auto [f, r] : some) EXPECT_EQ(Filters::recipe(f), r) << nameOf(f);
    std::set<FilterRecipe> recipes;
    std::set<std::string_view> names;
    for (size_t i = 0; i < kAllFilterTypeO.size(); ++i) {
        const FilterTypeO f = kAllFilterTypeO[i];
        EXPECT_EQ(size_t(f), i);  // declared in the list's order
        recipes.insert(Filters::recipe(f));
        names.insert(nameOf(f));
        EXPECT_EQ(filterTypeONamed(nameOf(f)), f);
    }
    EXPECT_EQ(recipes.size(), 30u);
    EXPECT_EQ(names.size(), 30u);
    EXPECT_FALSE(filterTypeONamed("filter12"));
}

TEST(ClassicRecipeFaults, MissingAssetsAreErrorsNamingRecipeAndAsset) {
    test::TempDir empty;
    const std::string saved = std::getenv("BRIMLUX_ASSETS") ? std::getenv("BRIMLUX_ASSETS") : "";
    setenv("BRIMLUX_ASSETS", empty.path().c_str(), 1);
    const Image source = Image::fromBitmap(test::photoLike(12, 9));
    for (FilterTypeO f : kAllFilterTypeO) {
        const auto out = Filters::recipe(f)(source, Context());
        if (f == FilterTypeO::cubeFilter7 || f == FilterTypeO::huePurpleAdjust || f == FilterTypeO::hueGreenSepia ||
            f == FilterTypeO::unsharpMaskMonochrome || f == FilterTypeO::gammaExposureColorControls ||
            f == FilterTypeO::sepiaColorControlsMatrix) {
            EXPECT_TRUE(out) << nameOf(f) << " needs no asset";
            continue;
        }
        ASSERT_FALSE(out) << nameOf(f);
        EXPECT_EQ(out.error().rfind(std::string(nameOf(f)) + ":", 0), 0u) << out.error();
        EXPECT_NE(out.error().find("not found"), std::string::npos) << out.error();
    }
    setenv("BRIMLUX_ASSETS", saved.c_str(), 1);
}

}  // namespace
}  // namespace brimlux::classic
