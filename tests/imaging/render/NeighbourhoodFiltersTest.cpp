// SPDX-License-Identifier: MIT
// Sharpening and resampling: edges, extents and conservation.
#include <gtest/gtest.h>

#include "tests/imaging/render/RenderSupport.h"

namespace brimlux::test {
namespace {

using namespace imaging;

TEST(UnsharpMask, FlatStaysFlatZeroIntensityIsIdentity) {
    const Image flat = Image::fromBitmap(solid(40, 30, {90, 140, 200, 255}));
    const auto sharpened = render(deviceContext(), makeFilter("CIUnsharpMask", flat)->outputImage());
    // No dark rim either: reads past the edge take the edge pixel.
    EXPECT_TRUE(sameBytes(*sharpened, *render(deviceContext(), flat)));

    const Image photo = Image::fromBitmap(photoLike(33, 21));
    const auto zero = render(deviceContext(), makeFilter("CIUnsharpMask", photo, {{"inputIntensity", 0.0}})->outputImage());
    EXPECT_TRUE(sameBytes(*zero, *render(deviceContext(), photo)));
}

TEST(UnsharpMask, StepEdgeOvershootIsSymmetricAndLinearInIntensity) {
    // Dark left half (64), light right half (192): the edge between columns 19 and 20.
    const Image step = Image::fromBitmap(makeBitmap(40, 8, [](int x, int) {
        const uint8_t v = x < 20 ? 64 : 192;
        return Rgba{v, v, v, 255};
    }));
    auto overshoot = [&](double intensity) {
        const auto out =
            render(deviceContext(), makeFilter("CIUnsharpMask", step, {{"inputIntensity", intensity}})->outputImage());
        return std::pair{64 - int(at(*out, 19, 4).r), int(at(*out, 20, 4).r) - 192};
    };
    const auto [under1, over1] = overshoot(0.25);
    const auto [under2, over2] = overshoot(0.5);
    EXPECT_GT(under1, 0);
    EXPECT_NEAR(under1, over1, 1);
    EXPECT_NEAR(under2, over2, 1);
    EXPECT_NEAR(under2, 2 * under1, 1);
}

TEST(LanczosScale, ExtentsFollowTheScale) {
    struct Case {
        int w, h;
        double scale, aspect;
        int ew, eh;
    };
    const Case cases[] = {
        {4032, 3024, 0.5, 1.0, 2016, 1512},
        {335, 100, 1.0 / 3.0, 1.0, 112, 33},
        {1000, 1000, 0.4, 1.0, 400, 400},
        {100, 50, 1.0, 2.0, 200, 50},
    };
    for (const Case& c : cases) {
        // Building the recipe reads no pixel, so a large source costs nothing here.
        const Image scaled = makeFilter("CILanczosScaleTransform", Image::fromBitmap(solid(c.w, c.h, {0, 0, 0, 255})),
                                        {{"inputScale", c.scale}, {"inputAspectRatio", c.aspect}})
                                 ->outputImage();
        EXPECT_EQ(scaled.extent().w, c.ew) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(scaled.extent().h, c.eh) << c.w << "x" << c.h << " at " << c.scale;
    }
}

TEST(LanczosScale, ConstantStaysConstantAndScaleOneIsIdentity) {
    for (double scale : {1.0 / 3.0, 0.25, 0.5, 1.7, 3.0}) {
        const Image flat = Image::fromBitmap(solid(335, 41, {30, 160, 240, 255}));
        const auto out =
            render(deviceContext(), makeFilter("CILanczosScaleTransform", flat, {{"inputScale", scale}})->outputImage());
        // The edge columns are opaque and unchanged too: the source is read clamped.
        for (int x : {0, out->width() / 2, out->width() - 1})
            for (int y : {0, out->height() - 1}) EXPECT_EQ(at(*out, x, y), (Rgba{30, 160, 240, 255})) << scale;
    }
    const Image photo = Image::fromBitmap(photoLike(64, 48));
    const auto same = render(deviceContext(), makeFilter("CILanczosScaleTransform", photo)->outputImage());
    EXPECT_LE(maxDifference(*same, *render(deviceContext(), photo)), 1);
}

TEST(LanczosScale, DownscaleAveragesFineDetail) {
    // One-pixel stripes of 0 and 255 shrink to an even grey, not to aliasing.
    const Image stripes = Image::fromBitmap(makeBitmap(400, 40, [](int x, int) {
        const uint8_t v = x % 2 ? 255 : 0;
        return Rgba{v, v, v, 255};
    }));
    const auto out =
        render(deviceContext(), makeFilter("CILanczosScaleTransform", stripes, {{"inputScale", 0.1}})->outputImage());
    for (int x = 2; x < out->width() - 2; ++x) EXPECT_NEAR(at(*out, x, 2).r, 127.5, 2) << x;
}

TEST(LanczosScale, FollowsTheWindowedSincAcrossEveryScale) {
    // Columns that differ, rows that do not: scaled across only, every output
    // pixel is the formula of one row, written out here in double.
    const int w = 97;
    const auto row = [](int x) { return uint8_t((x * 37 + (x % 5) * 60) % 256); };
    const Image source = Image::fromBitmap(makeBitmap(w, 4, [&](int x, int) {
        const uint8_t v = row(x);
        return Rgba{v, uint8_t(255 - v), v, 255};
    }));
    auto lanczos = [](double x) {
        x = std::abs(x);
        if (x < 1e-9) return 1.0;
        if (x >= 3) return 0.0;
        return 3 * std::sin(M_PI * x) * std::sin(M_PI * x / 3) / (M_PI * M_PI * x * x);
    };
    // Shrinking far (more taps than one vector pass takes), a little, not at all, and growing.
    for (double scale : {0.3, 0.45, 0.984, 1.0, 1.7}) {
        const auto out = render(
            deviceContext(32),
            makeFilter("CILanczosScaleTransform", source, {{"inputScale", 1.0}, {"inputAspectRatio", scale}})->outputImage());
        const double stretch = std::min(scale, 1.0);
        for (int i = 0; i < out->width(); ++i) {
            const double centre = (i + 0.5) / scale;
            double sum = 0, weights = 0;
            for (int j = int(std::ceil(centre - 3 / stretch - 0.5)); j <= int(std::floor(centre + 3 / stretch - 0.5)); ++j) {
                const double k = lanczos((j + 0.5 - centre) * stretch);
                sum += k * row(std::clamp(j, 0, w - 1));
                weights += k;
            }
            const double expected = std::clamp(sum / weights, 0.0, 255.0);
            ASSERT_NEAR(at(*out, i, 1).r, expected, 1.0) << "scale " << scale << ", pixel " << i;
            ASSERT_NEAR(at(*out, i, 1).g, 255 - expected, 1.0) << "scale " << scale << ", pixel " << i;
        }
    }
}

TEST(CompactPicture, OpaqueGreyKeepsEveryPixelOfTheBitmapThroughAScaledCrop) {
    // The full-size dust recipe: an upscaled texture, cut and moved, in both
    // working spaces. Specks of every level on black, a grey ramp, odd sizes.
    const auto grey = makeBitmap(67, 53, [](int x, int y) {
        const uint8_t v = uint8_t((x * 37 + y * 101) % 7 == 0 ? (x * 13 + y * 29) % 256 : 0);
        return Rgba{v, v, v, 255};
    });
    auto recipe = [](const Image& texture) {
        const Image scaled =
            makeFilter("CILanczosScaleTransform", texture, {{"inputScale", 1.9}, {"inputAspectRatio", 1.0}})->outputImage();
        return scaled.cropped(IRect{3, 11, 120, 90}).translated(-3, -11);
    };
    const Picture picture(grey, 1.0, Orientation::up);
    for (const Context& context : {deviceContext(32), linearContext()}) {
        const auto compact = render(context, recipe(Image::fromPictureCompact(picture)));
        const auto plain = render(context, recipe(Image::fromPicture(picture)));
        ASSERT_TRUE(compact && plain);
        EXPECT_TRUE(sameBytes(*compact, *plain));
    }
}

TEST(CompactPicture, GreyKeepsEveryPixelWhateverItsBlackStretches) {
    // Grey textures keep only their rows' stretches that are not black:
    // specks far apart and close together, a speck on each edge, gaps just
    // under and over what a stretch spans, rows all black, no black at all.
    struct Case {
        const char* name;
        uint8_t (*value)(int x, int y);
    };
    const Case cases[] = {
        {"specks far apart", [](int x, int y) { return uint8_t((x * 7 + y * 3) % 41 == 0 ? 200 : 0); }},
        {"specks close together", [](int x, int y) { return uint8_t((x + y) % 3 == 0 ? 1 + (x * y) % 255 : 0); }},
        {"edges only", [](int x, int) { return uint8_t(x == 0 || x == 66 ? 255 : 0); }},
        {"gaps of 15 and 16", [](int x, int y) { return uint8_t(x % (15 + y % 2 + 1) == 0 ? 90 : 0); }},
        {"black rows", [](int x, int y) { return uint8_t(y % 4 ? 0 : x * 3); }},
        {"all black", [](int, int) { return uint8_t(0); }},
        {"no black", [](int x, int y) { return uint8_t(1 + (x * 5 + y) % 255); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = makeBitmap(67, 53, [&](int x, int y) {
            const uint8_t v = c.value(x, y);
            return Rgba{v, v, v, 255};
        });
        std::vector<uint8_t> values;
        for (int y = 0; y < 53; ++y)
            for (int x = 0; x < 67; ++x) values.push_back(c.value(x, y));
        const Image grey = Image::fromGrey(67, 53, values), plain = Image::fromBitmap(bitmap);
        // Tiles of 16 read spans that start and end inside the rows and past their ends.
        for (const Context& context : {deviceContext(16), linearContext()}) {
            const IRect around = grey.extent().outset(5);
            const auto got = context.createBitmap(grey, around), expected = context.createBitmap(plain, around);
            ASSERT_TRUE(got && expected);
            EXPECT_TRUE(sameBytes(*got, *expected));
        }
    }
}

TEST(CompactPicture, ColourOrTransparencyKeepsTheBitmap) {
    const BitmapPtr pictures[] = {
        makeBitmap(9, 7,
                   [](int x, int) {
                       return Rgba{uint8_t(x * 20), uint8_t(x * 20), uint8_t(x * 20 + 1), 255};
                   }),
        makeBitmap(9, 7,
                   [](int x, int) {
                       return Rgba{uint8_t(x * 10), uint8_t(x * 10), uint8_t(x * 10), 200};
                   }),
    };
    for (const BitmapPtr& b : pictures) {
        const Picture picture(b, 1.0, Orientation::up);
        const Context context = deviceContext();
        EXPECT_TRUE(sameBytes(*render(context, Image::fromPictureCompact(picture)), *b));
    }
    // An orientation still applies.
    const Picture turned(pictures[0], 1.0, Orientation::left);
    EXPECT_EQ(Image::fromPictureCompact(turned).extent(), Image::fromPicture(turned).extent());
}

}  // namespace
}  // namespace brimlux::test
