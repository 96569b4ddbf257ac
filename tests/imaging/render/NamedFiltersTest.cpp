// SPDX-License-Identifier: MIT
// The colour adjustments, sharpening and photo effects of the classic looks,
// against their formulas written out here independently of the filters.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/imaging/CubeStrip.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/imaging/render/RenderSupport.h"
#include "tests/support/TempDir.h"

namespace brimlux::test {
namespace {

using namespace imaging;
using Colour = std::array<double, 3>;

// The three weights add up to exactly 1, so a grey colour comes back as its own value and white
// gives 1. The saturation, monochrome and sharpening expectations lean on that.
double greyOf(const Colour& c) { return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2]; }

// Rotation of a vector about the unit grey axis k: v cos t + (k × v) sin t + k (k · v)(1 − cos t).
Colour rotateAboutGrey(const Colour& v, double t) {
    // Each component of the unit vector along (1, 1, 1).
    const double k = 1 / std::sqrt(3.0);
    const Colour cross = {k * (v[2] - v[1]), k * (v[0] - v[2]), k * (v[1] - v[0])};
    const double dot = k * (v[0] + v[1] + v[2]);
    Colour out;
    // For a grey input the cross product vanishes and k * dot equals the channel value, so the
    // cosine terms cancel and the colour returns unchanged at any angle.
    for (int i = 0; i < 3; ++i) out[i] = v[i] * std::cos(t) + cross[i] * std::sin(t) + k * dot * (1 - std::cos(t));
    return out;
}

struct FormulaCase {
    const char* filter;
    FilterParameters parameters;
    Colour input;  // device values 0..1
    // Receives the input after rounding to bytes, not the literal in the table, so the rounding of
    // the source bitmap does not eat into the tolerance.
    std::function<Colour(const Colour&)> expected;
};

TEST(NamedColourFilters, FollowTheirFormulas) {
    const FormulaCase cases[] = {
        {"CIHueAdjust", {{"inputAngle", -0.4}}, {0.8, 0.3, 0.1}, [](const Colour& c) { return rotateAboutGrey(c, -0.4); }},
        {"CIHueAdjust",
         {{"inputAngle", 2 * std::numbers::pi / 3}},
         {0.9, 0.2, 0.1},
         [](const Colour& c) {
             // The rotation reduces to a cyclic shift here: (0.9, 0.2, 0.1) becomes (0.1, 0.9,
             // 0.2). This pins the direction of the turn without going through rotateAboutGrey.
             return Colour{c[2], c[0], c[1]};
         }},  // a third of a turn moves red to green
        {"CIHueAdjust", {{"inputAngle", 1.0}}, {0.4, 0.4, 0.4}, [](const Colour& c) { return c; }},  // grey stays
        {"CISepiaTone",
         {{"inputIntensity", 0.4}},
         {0.8, 0.3, 0.1},
         [](const Colour& c) {
             const Colour s = {0.393 * c[0] + 0.769 * c[1] + 0.189 * c[2], 0.349 * c[0] + 0.686 * c[1] + 0.168 * c[2],
                               0.272 * c[0] + 0.534 * c[1] + 0.131 * c[2]};
             // Intensity mixes the toned colour with the original, and 0.6 is 1 - 0.4. Red 0.8 has
             // the toned value 0.564 and ends near 0.706.
             return Colour{0.6 * c[0] + 0.4 * s[0], 0.6 * c[1] + 0.4 * s[1], 0.6 * c[2] + 0.4 * s[2]};
         }},
        {"CIVibrance",
         {{"inputAmount", -0.36}},
         {0.7, 0.5, 0.3},
         [](const Colour& c) {
             // The strength depends on the spread between the largest and smallest channel,
             // written in from this row's input: 1 - 0.36 * (1 - 0.4) = 0.784. Another input
             // colour needs another spread here. A factor below 1 pulls the channels towards grey.
             const double k = 1 - 0.36 * (1 - (0.7 - 0.3)), g = greyOf(c);
             return Colour{g + k * (c[0] - g), g + k * (c[1] - g), g + k * (c[2] - g)};
         }},
        {"CIGammaAdjust",
         {{"inputPower", 1.2}},
         {0.8, 0.3, 0.1},
         [](const Colour& c) {
             return Colour{std::pow(c[0], 1.2), std::pow(c[1], 1.2), std::pow(c[2], 1.2)};
         }},
        {"CIExposureAdjust",
         {{"inputEV", -0.5}},
         {0.8, 0.3, 0.1},
         [](const Colour& c) {
             // Half a stop down is a factor of 2^-0.5. It applies to the device values directly,
             // because this table renders in the device context.
             return Colour{c[0] / std::sqrt(2.0), c[1] / std::sqrt(2.0), c[2] / std::sqrt(2.0)};
         }},
        {"CIColorControls",
         {{"inputSaturation", 1.2}, {"inputBrightness", 0.1}, {"inputContrast", 1.2}},
         {0.6, 0.4, 0.2},
         [](const Colour& c) {
             Colour out;
             const double g = greyOf(c);
             // The order is saturation about the grey, then brightness, then contrast about one
             // half. Red 0.6 with grey 0.428 goes to 0.634, then 0.734, then 0.781. Adding
             // brightness after contrast would give 0.761, about five byte levels lower, which the
             // tolerance of 1 catches.
             for (int i = 0; i < 3; ++i) out[i] = ((g + 1.2 * (c[i] - g)) + 0.1 - 0.5) * 1.2 + 0.5;
             return out;
         }},
        {"CIColorControls",
         {{"inputSaturation", 0.0}},
         {0.9, 0.2, 0.4},
         [](const Colour& c) {
             return Colour{greyOf(c), greyOf(c), greyOf(c)};
         }},
        {"CIColorMonochrome",
         {},
         {0.8, 0.5, 0.2},
         [](const Colour& c) {
             const double l = greyOf(c);  // above one half: the screen half of the overlay
             // This row passes no parameters, so it also pins the filter's defaults: this tint, at
             // full intensity.
             const Colour tint = {0.6, 0.45, 0.3};
             // With a grey of 0.542 the red channel is 1 - 2 * 0.458 * 0.4, about 0.634.
             return Colour{1 - 2 * (1 - l) * (1 - tint[0]), 1 - 2 * (1 - l) * (1 - tint[1]), 1 - 2 * (1 - l) * (1 - tint[2])};
         }},
        {"CIColorMonochrome",
         {{"inputColor", Vector::of(0.2, 0.4, 0.9, 1)}, {"inputIntensity", 0.5}},
         {0.3, 0.2, 0.1},
         [](const Colour& c) {
             const double l = greyOf(c);  // below one half: the multiply half
             const Colour tint = {0.2, 0.4, 0.9};
             // Half the original plus half the overlay. With a grey of 0.214, red is 0.15 + 0.5 *
             // 2 * 0.214 * 0.2, about 0.193.
             return Colour{0.5 * c[0] + 0.5 * 2 * l * tint[0], 0.5 * c[1] + 0.5 * 2 * l * tint[1],
                           0.5 * c[2] + 0.5 * 2 * l * tint[2]};
         }},
    };
    for (const FormulaCase& c : cases) {
        // Clamps before narrowing, since a formula result outside 0..1 would otherwise wrap around
        // in the byte.
        const auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        const Rgba in{byte(c.input[0]), byte(c.input[1]), byte(c.input[2]), 255};
        // The colour the filter really sees. An input of 0.5 is stored as byte 128, which reads
        // back as 0.502.
        const Colour exact = {in.r / 255.0, in.g / 255.0, in.b / 255.0};
        auto out = applyingFilter(Image::fromBitmap(solid(3, 3, in)), c.filter, c.parameters);
        ASSERT_TRUE(out) << c.filter << ": " << out.error();
        const auto bitmap = render(deviceContext(), *out);
        ASSERT_TRUE(bitmap);
        const Rgba got = at(*bitmap, 1, 1);
        const Colour want = c.expected(exact);
        EXPECT_NEAR(got.r, byte(want[0]), 1) << c.filter;
        EXPECT_NEAR(got.g, byte(want[1]), 1) << c.filter;
        EXPECT_NEAR(got.b, byte(want[2]), 1) << c.filter;
        EXPECT_EQ(got.a, 255) << c.filter;
    }
}

TEST(NamedColourFilters, ExposureActsInLinearLightInALinearContext) {
    const Image grey = Image::fromBitmap(solid(2, 2, {128, 128, 128, 255}));
    // By the sRGB curve 128 is about 0.216 in linear light. Doubled to 0.432 it encodes as 176,
    // halved to 0.108 as 92. Scaling the encoded value instead would give 255 and 64.
    for (auto [ev, expected] : {std::pair{1.0, 176}, std::pair{-1.0, 92}}) {
        auto out = applyingFilter(grey, "CIExposureAdjust", {{"inputEV", ev}});
        ASSERT_TRUE(out);
        EXPECT_NEAR(at(*render(linearContext(), *out), 0, 0).r, expected, 1) << ev;
    }
}

TEST(NamedColourFilters, TranslucentPixelsKeepTheirAlphaAndAdjustTheirColour) {
    // Premultiplied (100, 50, 25, 128) is the colour (200, 100, 50) at half opacity.
    auto out = applyingFilter(Image::fromBitmap(solid(2, 2, {100, 50, 25, 128})), "CIGammaAdjust", {{"inputPower", 2.0}});
    ASSERT_TRUE(out);
    const Rgba got = at(*render(deviceContext(), *out), 0, 0);
    EXPECT_EQ(got.a, 128);
    // The power acts on the unpremultiplied 200 / 255 and the result is multiplied by alpha again,
    // about 79. Squaring the premultiplied 100 / 255 directly would give about 39.
    EXPECT_NEAR(got.r, std::pow(200 / 255.0, 2) * 128, 1);
    EXPECT_NEAR(got.g, std::pow(100 / 255.0, 2) * 128, 1);
}

TEST(ColorClamp, HoldsValuesBeyondTheRangeAndPassesTheRest) {
    // Values out of range exist only inside a render: a colour matrix makes them,
    // the clamp holds them, a second matrix brings the result back into bytes.
    auto through = [](Rgba in, double gain, double bias, FilterParameters clamp) {
        auto push = makeFilter("CIColorMatrix", Image::fromBitmap(solid(2, 2, in)),
                               {{"inputRVector", Vector::of(gain, 0, 0, 0)},
                                {"inputGVector", Vector::of(0, gain, 0, 0)},
                                {"inputBVector", Vector::of(0, 0, gain, 0)},
                                {"inputBiasVector", Vector::of(bias, bias, bias, 0)}});
        // An empty parameter set leaves the clamp at its default bounds, which the first two
        // checks below show to be 0 and 1.
        auto held = applyingFilter(push->outputImage(), "CIColorClamp", clamp);
        // The exact inverse of the first matrix, (x - bias) / gain, so a value the clamp left
        // alone returns to its original byte. The gain must not be zero. With gain 2, 200 becomes
        // 1.57, is held at 1 and returns as 128, while 40 comes back as 40.
        auto back = makeFilter("CIColorMatrix", *held,
                               {{"inputRVector", Vector::of(1 / gain, 0, 0, 0)},
                                {"inputGVector", Vector::of(0, 1 / gain, 0, 0)},
                                {"inputBVector", Vector::of(0, 0, 1 / gain, 0)},
                                {"inputBiasVector", Vector::of(-bias / gain, -bias / gain, -bias / gain, 0)}});
        return at(*render(deviceContext(), back->outputImage()), 0, 0);
    };
    // Doubled: whatever went past 1 comes back as 1 / 2.
    EXPECT_EQ(through({200, 40, 100, 255}, 2, 0, {}), (Rgba{128, 40, 100, 255}));
    // Lowered by a half: whatever went below 0 comes back as a half.
    EXPECT_EQ(through({200, 40, 100, 255}, 1, -0.5, {}), (Rgba{200, 128, 128, 255}));
    // Bounds of its own, per component.
    EXPECT_EQ(through({200, 40, 100, 255}, 1, 0,
                      {{"inputMinComponents", Vector::of(0, 0.2, 0, 0)}, {"inputMaxComponents", Vector::of(1, 1, 0.3, 1)}}),
              (Rgba{200, 51, 77, 255}));
    // Colour of a translucent pixel is clamped unpremultiplied.
    const Rgba half =
        at(*render(deviceContext(), *applyingFilter(Image::fromBitmap(solid(2, 2, {100, 50, 25, 128})), "CIColorClamp",
                                                    {{"inputMaxComponents", Vector::of(0.5, 1, 1, 1)}})),
           0, 0);
    EXPECT_EQ(half.a, 128);
    // Unpremultiplied red is 100 / 128 = 0.78, held at 0.5 and multiplied by alpha again to 64.
    // Clamping the stored 100 / 255 = 0.39 would have changed nothing.
    EXPECT_NEAR(half.r, 64, 1);
    EXPECT_EQ(half.g, 50);
}

TEST(SharpenLuminance, SharpensLuminanceOnlyByTheMaskFormula) {
    // A coloured step across x: every row the same, so the 2-D Gaussian reduces
    // to a 1-D one along x with the edge pixels repeated outward.
    const int w = 40, h = 6;
    const Rgba left{60, 90, 40, 255}, right{200, 150, 220, 255};
    const auto src = makeBitmap(w, h, [&](int x, int) { return x < w / 2 ? left : right; });
    const double sharpness = 0.8, sigma = 2.0;
    auto out =
        applyingFilter(Image::fromBitmap(src), "CISharpenLuminance", {{"inputSharpness", sharpness}, {"inputRadius", sigma}});
    ASSERT_TRUE(out) << out.error();
    const auto got = render(deviceContext(), *out);

    // Row 0 stands for all rows, and clamping x repeats the edge pixels outward as the filter is
    // expected to do.
    const auto luma = [&](int x) {
        const Rgba p = at(*src, std::clamp(x, 0, w - 1), 0);
        return greyOf({p.r / 255.0, p.g / 255.0, p.b / 255.0});
    };
    // The kernel reaches three sigma, six pixels to either side here. Dividing by the sum of the
    // weights makes up for the cut-off tails.
    const int k = int(std::ceil(3 * sigma));
    // Columns on both sides of the step, plus column 2, whose kernel reaches past the left edge to
    // column -4.
    for (int x : {w / 2 - 3, w / 2 - 1, w / 2, w / 2 + 2, 2}) {
        double blurred = 0, sum = 0;
        for (int i = -k; i <= k; ++i) {
            const double g = std::exp(-0.5 * i * i / (sigma * sigma));
            blurred += g * luma(x + i);
            sum += g;
        }
        // One offset, taken from luminance alone, is added to all three channels, so their
        // differences survive unless a channel clips. Beside the step it is about 27 levels, down
        // on the dark side and up on the light one.
        const double delta = sharpness * (luma(x) - blurred / sum);
        const Rgba in = at(*src, x, 3), o = at(*got, x, 3);
        EXPECT_NEAR(o.r, std::clamp(in.r + 255 * delta, 0.0, 255.0), 1) << x;
        EXPECT_NEAR(o.g, std::clamp(in.g + 255 * delta, 0.0, 255.0), 1) << x;
        EXPECT_NEAR(o.b, std::clamp(in.b + 255 * delta, 0.0, 255.0), 1) << x;
    }
    // The far edge sees only its own colour: unchanged, no dark rim.
    EXPECT_EQ(at(*got, 0, 0), left);
    EXPECT_EQ(at(*got, w - 1, h - 1), right);
}

TEST(ApplyingFilter, UnknownNamesAndKeysAreErrorsNamingThem) {
    const Image img = Image::fromBitmap(solid(2, 2, {1, 2, 3, 255}));
    auto noFilter = applyingFilter(img, "CIPhotoEffectSparkle");
    ASSERT_FALSE(noFilter);
    EXPECT_NE(noFilter.error().find("CIPhotoEffectSparkle"), std::string::npos);

    // A misspelt key must not pass as a no-op.
    auto noKey = applyingFilter(img, "CIHueAdjust", {{"inputAngel", 1.0}});
    ASSERT_FALSE(noKey);
    EXPECT_NE(noKey.error().find("inputAngel"), std::string::npos);

    // Keys without defaults are still keys of their filters.
    EXPECT_TRUE(applyingFilter(img, "CILightenBlendMode", {{kInputBackgroundImageKey, img}}));
    EXPECT_TRUE(Filter::named("CIColorCube")->knowsKey("inputCubeData"));
}

// --- photo effects: the cube of their strip asset ---------------------------

/// A strip of dimension n whose entry at (r, g, b) is `f` of the lattice colour.
BitmapPtr stripOf(int n, bool row, const std::function<Rgba(int, int, int)>& f) {
    // A row strip is n * n wide with its tiles side by side, a column strip n * n high with them
    // stacked. The tile index is blue; inside a tile x is red and y is green. For n = 4, pixel
    // (11, 1) of a row and pixel (3, 9) of a column are both entry (3, 1, 2).
    return makeBitmap(row ? n * n : n, row ? n : n * n, [=](int x, int y) {
        const int tile = row ? x / n : y / n;
        return f(row ? x % n : x, row ? y : y % n, tile);
    });
}

// Points BRIMLUX_ASSETS at a temporary directory, so that the effects find just the strips a test
// has written. The variable belongs to the whole process, so TearDown has to put it back for later
// tests.
class PhotoEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("BRIMLUX_ASSETS")) saved_ = old;
        // An ofstream does not create directories, so this one must exist before writeStrip runs.
        std::filesystem::create_directories(dir_.path() / "strips");
        setenv("BRIMLUX_ASSETS", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("BRIMLUX_ASSETS");
        else
            setenv("BRIMLUX_ASSETS", saved_.c_str(), 1);
    }
    void writeStrip(const std::string& name, const Bitmap& strip) {
        auto png = encodePng(strip);
        ASSERT_TRUE(png);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a filter reads it. Binary mode keeps the PNG bytes untranslated.
        std::ofstream(dir_.file("strips/" + name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    TempDir dir_;
    std::string saved_;
};

TEST_F(PhotoEffects, EachAppliesTheCubeOfItsOwnStrip) {
    const int n = 9;
    // Spreads the lattice indices over 0..255: index 2 of 9 is 63.75, stored as 64.
    const auto level = [n](int i) { return uint8_t(std::lround(i * 255.0 / (n - 1))); };
    // Each effect its own permutation of the channels, so a mixed-up name shows.
    struct Effect {
        const char* filter;
        const char* strip;
        // order[i] is the input channel that output channel i takes.
        int order[3];
    };
    const Effect effects[] = {
        {"CIPhotoEffectChrome", "effect-chrome", {1, 2, 0}}, {"CIPhotoEffectInstant", "effect-instant", {2, 0, 1}},
        {"CIPhotoEffectFade", "effect-fade", {0, 2, 1}},     {"CIPhotoEffectTransfer", "effect-transfer", {2, 1, 0}},
        {"CIPhotoEffectMono", "effect-mono", {1, 0, 2}},
    };
    // All strips are written before any effect is applied, so an effect reading another's strip
    // yields wrong colours, not a missing file. The pointer difference is the index in the table:
    // the first three strips are rows, the last two columns.
    for (const Effect& e : effects)
        writeStrip(e.strip, *stripOf(n, &e - effects < 3, [&](int r, int g, int b) {
                       const int v[3] = {r, g, b};
                       return Rgba{level(v[e.order[0]]), level(v[e.order[1]]), level(v[e.order[2]]), 255};
                   }));
    const Rgba in{255, 64, 0, 255};  // 64 lies between lattice points: the lookup interpolates
    for (const Effect& e : effects) {
        auto out = applyingFilter(Image::fromBitmap(solid(2, 2, in)), e.filter);
        ASSERT_TRUE(out) << e.filter << ": " << out.error();
        const Rgba got = at(*render(deviceContext(), *out), 0, 0);
        const uint8_t v[3] = {in.r, in.g, in.b};
        // The three input channels differ widely, so no two orders give the same result. Chrome,
        // with order {1, 2, 0}, turns (255, 64, 0) into (64, 0, 255).
        EXPECT_NEAR(got.r, v[e.order[0]], 1) << e.filter;
        EXPECT_NEAR(got.g, v[e.order[1]], 1) << e.filter;
        EXPECT_NEAR(got.b, v[e.order[2]], 1) << e.filter;
    }
}

// The fixture starts with an empty strips directory and this test writes nothing into it.
TEST_F(PhotoEffects, AMissingStripIsAnErrorNamingIt) {
    auto out = applyingFilter(Image::fromBitmap(solid(2, 2, {1, 2, 3, 255})), "CIPhotoEffectTransfer");
    ASSERT_FALSE(out);
    EXPECT_NE(out.error().find("effect-transfer"), std::string::npos) << out.error();
}

TEST(CubeStrip, ReadsRowsAndColumnsAndRefusesWhatIsNoStrip) {
    // A different step per channel makes swapped coordinates visible.
    const auto entry = [](int r, int g, int b) { return Rgba{uint8_t(r * 10), uint8_t(g * 20), uint8_t(b * 30), 255}; };
    for (bool row : {true, false}) {
        auto strip = cubeFromStrip(*stripOf(4, row, entry), "strip");
        ASSERT_TRUE(strip) << strip.error();
        ASSERT_EQ(strip->dimension, 4);
        ASSERT_EQ(strip->data->size(), 4u * 4 * 4 * 4);
        // Entry r + 4g + 16b holds the strip's pixel for (r, g, b).
        const uint8_t* e = strip->data->data() + (3 + 4 * 1 + 16 * 2) * 4;
        // Entry 3 + 4 + 32 = 39 starts at byte 156 and must read (30, 20, 60, 255) from either
        // layout.
        EXPECT_EQ((Rgba{e[0], e[1], e[2], e[3]}), entry(3, 1, 2)) << (row ? "row" : "column");
    }
    // A square, two strips one pixel too high for their width, and two sizes that do fit n * n by
    // n but are refused for their dimension, 1 and 81.
    for (auto [w, h] : {std::pair{64, 64}, std::pair{4096, 65}, std::pair{100, 11}, std::pair{1, 1}, std::pair{81 * 81, 81}}) {
        auto refused = cubeFromStrip(*solid(w, h, {0, 0, 0, 255}), "colorLUT-2");
        ASSERT_FALSE(refused) << w << " x " << h;
        EXPECT_NE(refused.error().find("colorLUT-2"), std::string::npos);
    }
}

}  // namespace
}  // namespace brimlux::test
