// SPDX-License-Identifier: MIT
// The per-pixel filters against hand-computed values.
#include <cstring>
#include <gtest/gtest.h>
#include <tuple>

#include "platform/imaging/CubeData.h"
#include "platform/imaging/render/CubeLookup.h"
#include "tests/imaging/render/RenderSupport.h"

namespace brimlux::test {
namespace {

using namespace imaging;

Image solidImage(int w, int h, Rgba c) { return Image::fromBitmap(solid(w, h, c)); }

TEST(ColorMatrix, IdentityIsBitExactAndAlphaVectorScalesOnlyAlpha) {
    const Image photo = Image::fromBitmap(photoLike(37, 23));
    const auto identity = render(deviceContext(), makeFilter("CIColorMatrix", photo)->outputImage());
    EXPECT_TRUE(sameBytes(*identity, *render(deviceContext(), photo)));

    // Halving alpha keeps the unpremultiplied colour: premultiplied values halve.
    const Image half =
        makeFilter("CIColorMatrix", solidImage(4, 4, {200, 100, 50, 255}), {{"inputAVector", Vector::of(0, 0, 0, 0.5)}})
            ->outputImage();
    EXPECT_EQ(at(*render(deviceContext(), half), 1, 1), (Rgba{100, 50, 25, 128}));
}

TEST(ColorMatrix, HalfRedMultipliesInTheWorkingSpace) {
    const Image red = solidImage(2, 2, {255, 0, 0, 255});
    const Image halfRed = makeFilter("CIColorMatrix", red, {{"inputRVector", Vector::of(0.5, 0, 0, 0)}})->outputImage();
    // Linear light: 0.5 encodes to 187.5; device values: 127.5.
    EXPECT_NEAR(at(*render(linearContext(), halfRed), 0, 0).r, 187.5, 0.6);
    EXPECT_NEAR(at(*render(deviceContext(), halfRed), 0, 0).r, 127.5, 0.6);
}

TEST(Compositing, SourceAtopAndLightenFollowTheirFormulas) {
    struct Case {
        const char* filter;
        Rgba source, backdrop, expected;
    };
    const Case cases[] = {
        // atop: transparent source leaves the backdrop; no backdrop, no output; opaque over opaque is the source
        {"CISourceAtopCompositing", {0, 0, 0, 0}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {"CISourceAtopCompositing", {200, 100, 50, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"CISourceAtopCompositing", {200, 100, 50, 255}, {10, 20, 30, 255}, {200, 100, 50, 255}},
        // 40 % white over black: the linear mix in device values
        {"CISourceAtopCompositing", {102, 102, 102, 102}, {0, 0, 0, 255}, {102, 102, 102, 255}},
        // lighten: both opaque is the per-channel maximum; a transparent source leaves the backdrop
        {"CILightenBlendMode", {200, 10, 50, 255}, {100, 20, 30, 255}, {200, 20, 50, 255}},
        {"CILightenBlendMode", {0, 0, 0, 0}, {100, 20, 30, 255}, {100, 20, 30, 255}},
        // 80 % white dust over grey brightens by 80 % of the difference
        {"CILightenBlendMode", {204, 204, 204, 204}, {100, 100, 100, 255}, {224, 224, 224, 255}},
    };
    for (const Case& c : cases) {
        auto f = makeFilter(c.filter, solidImage(3, 3, c.source));
        f->setValue(kInputBackgroundImageKey, solidImage(3, 3, c.backdrop));
        const auto out = render(deviceContext(), f->outputImage());
        ASSERT_TRUE(out) << c.filter;
        const Rgba got = at(*out, 1, 1);
        const uint8_t g[4] = {got.r, got.g, got.b, got.a}, e[4] = {c.expected.r, c.expected.g, c.expected.b, c.expected.a};
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(g[ch], e[ch], 1) << c.filter << " channel " << ch;
    }
}

std::shared_ptr<ByteBuffer> cubeBytes(int n, const std::function<std::array<float, 3>(float, float, float)>& f) {
    std::vector<float> v;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const auto o = f(r / float(n - 1), g / float(n - 1), b / float(n - 1));
                v.insert(v.end(), {o[0], o[1], o[2], 1.f});
            }
    auto s = std::make_shared<ByteBuffer>(v.size() * 4);
    std::memcpy(s->data(), v.data(), s->size());
    return s;
}

// The same table twice: entries of bytes, and entries of floats holding byte / 255.
struct CubePair {
    std::shared_ptr<ByteBuffer> bytes, floats;
};

CubePair cubePair(int n, const std::function<std::array<uint8_t, 4>(int, int, int)>& f) {
    const size_t entries = size_t(n) * n * n;
    CubePair pair{std::make_shared<ByteBuffer>(entries * 4), std::make_shared<ByteBuffer>(entries * 16)};
    float* floats = reinterpret_cast<float*>(pair.floats->data());
    size_t i = 0;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                for (uint8_t v : f(r, g, b)) pair.bytes->data()[i] = v, floats[i++] = float(v) / 255.f;
    return pair;
}

// A non-linear look with a translucent corner, so interpolation and alpha show.
std::array<uint8_t, 4> unevenEntry(int r, int g, int b) {
    const uint8_t a = r == 0 && g == 0 ? 128 : 255;
    return {uint8_t((r * r * 37 + b * 11) % a), uint8_t((g * 29 + r * b) % a), uint8_t((255 - b * 15 + g) % a), a};
}

TEST(ColorCube, IdentityAtAnySizeAndSwapAreExact) {
    const Image photo = Image::fromBitmap(photoLike(31, 17));
    const auto original = render(deviceContext(), photo);
    for (int n : {2, 17, 33, 64}) {
        auto cube =
            makeFilter("CIColorCube", photo,
                       {{"inputCubeDimension", double(n)}, {"inputCubeData", Data(cubeBytes(n, [](float r, float g, float b) {
                                                                return std::array<float, 3>{r, g, b};
                                                            }))}});
        const auto out = render(deviceContext(), cube->outputImage());
        EXPECT_LE(maxDifference(*out, *original), 0) << "dimension " << n;
    }
    auto swap = makeFilter("CIColorCube", Image::fromBitmap(solid(2, 2, {200, 100, 50, 255})),
                           {{"inputCubeDimension", 2.0}, {"inputCubeData", Data(cubeBytes(2, [](float r, float g, float b) {
                                                              return std::array<float, 3>{b, g, r};
                                                          }))}});
    EXPECT_EQ(at(*render(deviceContext(), swap->outputImage()), 0, 0), (Rgba{50, 100, 200, 255}));
}

TEST(ColorCube, OutOfRangeInputClampsAndWrongDataYieldsNoImage) {
    auto made = CubeData::make(
        2, std::vector<float>{0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(made);
    const CubeData& cube = **made;
    EXPECT_EQ(cube.sample(1.2f, 0.5f, -3.f), cube.sample(1.f, 0.5f, 0.f));
    EXPECT_EQ(cube.sample(std::nanf(""), 0.f, 0.f), cube.sample(0.f, 0.f, 0.f));

    // 64³ entries need 4 MiB; a byte short is refused rather than read past.
    auto bad =
        makeFilter("CIColorCube", Image::fromBitmap(solid(2, 2, {1, 2, 3, 255})),
                   {{"inputCubeDimension", 64.0}, {"inputCubeData", Data(std::make_shared<ByteBuffer>(64 * 64 * 64 * 16 - 1))}});
    EXPECT_TRUE(bad->outputImage().empty());
    EXPECT_FALSE(CubeData::make(129, std::vector<float>(size_t(129) * 129 * 129 * 4)));
    EXPECT_FALSE(CubeData::make(1, std::vector<float>(4)));
    // Only whole tables of floats or of bytes are taken.
    const size_t entries = 17 * 17 * 17;
    for (size_t size : {size_t(0), entries * 4 - 1, entries * 4 + 1, entries * 8, entries * 16 + 4}) {
        auto refused = CubeData::fromData(17, std::make_shared<ByteBuffer>(size));
        EXPECT_FALSE(refused) << size;
    }
    EXPECT_TRUE(CubeData::fromData(17, std::make_shared<ByteBuffer>(entries * 4)));
}

TEST(ColorCube, ByteEntriesRenderThePixelsOfFloatEntries) {
    const CubePair pair = cubePair(17, unevenEntry);
    // Opaque pixels take the vectorised path, translucent ones the scalar one.
    const Image opaque = Image::fromBitmap(photoLike(67, 29, 4));
    const Image translucent = Image::fromBitmap(makeBitmap(23, 19, [](int x, int y) {
        const uint8_t a = uint8_t(x * 11 + y * 3);
        return Rgba{uint8_t(x * 7 % (a + 1)), uint8_t(y * 13 % (a + 1)), uint8_t((x + y) * 5 % (a + 1)), a};
    }));
    for (const Image& photo : {opaque, translucent}) {
        auto rendered = [&](const std::shared_ptr<ByteBuffer>& table) {
            auto cube = makeFilter("CIColorCube", photo, {{"inputCubeDimension", 17.0}, {"inputCubeData", Data(table)}});
            return render(deviceContext(), cube->outputImage());
        };
        const auto fromBytes = rendered(pair.bytes), fromFloats = rendered(pair.floats);
        ASSERT_TRUE(fromBytes && fromFloats);
        EXPECT_TRUE(sameBytes(*fromBytes, *fromFloats)) << photo.extent().w;
    }
}

TEST(ColorCube, VectorisedLookupAgreesWithTheReference) {
    // A smooth but non-linear table, so interpolation errors would show.
    auto floats = CubeData::fromData(17, cubeBytes(17, [](float r, float g, float b) {
                                         return std::array<float, 3>{r * r, std::sqrt(g) * 0.9f + 0.05f * b, 1.f - b * g};
                                     }));
    auto bytes = CubeData::fromData(17, cubePair(17, unevenEntry).bytes);
    ASSERT_TRUE(floats && bytes);
    for (const CubeDataPtr& made : {floats.value(), bytes.value()}) {
        const int count = 1000 + 7;  // a partial vector at the end
        std::vector<float> r(count), g(count), b(count), out[4];
        for (auto& o : out) o.resize(count);
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24) * 1.4f - 0.2f;  // some outside [0, 1]
        };
        for (int i = 0; i < count; ++i) r[i] = next(), g[i] = next(), b[i] = next();
        r[3] = std::nanf("");
        lookUpOpaque(*made, r.data(), g.data(), b.data(), out[0].data(), out[1].data(), out[2].data(), out[3].data(), count);
        for (int i = 0; i < count; ++i) {
            const auto expected = made->sample(r[i], g[i], b[i]);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(out[c][i], expected[c], 2e-6f) << i << " channel " << c << (made->eightBit() ? " bytes" : "");
        }
    }
}

TEST(Vignette, DarkensOutwardsIndependentOfResolution) {
    auto vignette = [](int w, int h, double intensity, double radius) {
        return render(deviceContext(), makeFilter("CIVignette", Image::fromBitmap(solid(w, h, {200, 200, 200, 255})),
                                                  {{"inputIntensity", intensity}, {"inputRadius", radius}})
                                           ->outputImage());
    };
    const auto none = vignette(40, 30, 0.0, 1.0);
    EXPECT_EQ(at(*none, 0, 0), (Rgba{200, 200, 200, 255}));

    const auto dark = vignette(41, 31, 0.8, 1.0);
    EXPECT_EQ(at(*dark, 20, 15).r, 200);  // the centre pixel
    int previous = 256;
    for (int x = 20; x < 41; ++x) {  // along the middle row, towards the edge
        EXPECT_LE(at(*dark, x, 15).r, previous);
        previous = at(*dark, x, 15).r;
    }
    EXPECT_LT(at(*dark, 0, 0).r, 200);
    EXPECT_GT(at(*vignette(41, 31, -0.5, 1.0), 0, 0).r, 200);               // negative brightens
    EXPECT_GT(at(*vignette(41, 31, 0.8, 2.0), 0, 0).r, at(*dark, 0, 0).r);  // wider radius, lighter corners
    // The same relative position darkens the same at twice the size.
    EXPECT_NEAR(at(*vignette(400, 300, 0.8, 1.0), 50, 40).r, at(*vignette(800, 600, 0.8, 1.0), 100, 80).r, 1);
}

TEST(Vignette, FlatGreyBecomesASmoothFalloffWithoutRings) {
    // The chain's vignette over flat grey: a fall of about ten levels to the
    // corners, which rounding would draw as rings one level apart. Heights are
    // multiples of 8, so the cells below are the dither pattern's.
    for (const auto& [w, h, grey] : {std::tuple{256, 192, 130}, std::tuple{200, 304, 77}}) {
        const auto out =
            render(deviceContext(64),
                   makeFilter("CIVignette", Image::fromBitmap(solid(w, h, {uint8_t(grey), uint8_t(grey), uint8_t(grey), 255})),
                              {{"inputIntensity", 0.3}, {"inputRadius", 2.5}})
                       ->outputImage());
        auto expected = [&](int x, int y) { return grey * vignetteAt(x, y, w, h, 0.3, 2.5); };
        double worstPixel = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) worstPixel = std::max(worstPixel, std::abs(at(*out, x, y).r - expected(x, y)));
        EXPECT_LT(worstPixel, 1.0) << w << "x" << h;  // each byte one of the two levels around its value
        EXPECT_LE(worstCellGap(*out, 0, expected), 0.2) << w << "x" << h;
    }
}

TEST(ColorMatrix, FadingAnOpaqueImageScalesItAndLeavesItsOutsideClear) {
    // The fade of the intensity blend and of the dust overlay: alpha only.
    const auto photo = photoLike(40, 24);
    const Image faded =
        makeFilter("CIColorMatrix", Image::fromBitmap(photo), {{"inputAVector", Vector::of(0, 0, 0, 0.6)}})->outputImage();
    // A rectangle reaching past the image on every side, cut in tiles that straddle its edge.
    const auto out = deviceContext(16).createBitmap(faded, IRect{-5, -3, 50, 30});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            const Rgba got = at(*out, x, y);
            const int px = x - 5, py = y - 3;  // in the photo, rows from the top
            if (px < 0 || px >= 40 || py < 0 || py >= 24) {
                ASSERT_EQ(got, (Rgba{0, 0, 0, 0})) << x << "," << y;
                continue;
            }
            const Rgba p = at(*photo, px, py);
            ASSERT_EQ(got.a, 153);
            ASSERT_NEAR(got.r, p.r * 0.6, 1) << x << "," << y;
            ASSERT_NEAR(got.b, p.b * 0.6, 1) << x << "," << y;
        }
}

TEST(Context, FinalWriteIsDitheredByAFixedPatternThatKeepsLevels) {
    // Half of 129 is 64.5 everywhere: rounding gives 65 everywhere, the pattern half and half.
    const Image half = makeFilter("CIColorMatrix", Image::fromBitmap(solid(64, 32, {129, 129, 129, 255})),
                                  {{"inputRVector", Vector::of(0.5, 0, 0, 0)}})
                           ->outputImage();
    const auto out = render(deviceContext(), half);
    int low = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const int r = at(*out, x, y).r;
            ASSERT_TRUE(r == 64 || r == 65) << r;
            low += r == 64;
        }
    EXPECT_EQ(low, 64 * 32 / 2);
    // The pattern belongs to positions: a part renders as the whole has it there.
    const auto part = deviceContext().createBitmap(half, IRect{13, 5, 20, 17});
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(at(*part, x, y), at(*out, 13 + x, 32 - 5 - 17 + y));
    // Colour beyond its alpha or below 0 is held within them, whatever the threshold.
    const auto beyond = render(deviceContext(), makeFilter("CIColorMatrix", Image::fromBitmap(solid(16, 8, {100, 50, 25, 128})),
                                                           {{"inputBiasVector", Vector::of(0.6, -1, 0, 0)}})
                                                    ->outputImage());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(at(*beyond, x, y), (Rgba{128, 0, 25, 128})) << x << "," << y;
    // Values on a level stay there, in both working spaces.
    const auto photo = photoLike(61, 47);
    EXPECT_TRUE(sameBytes(*render(deviceContext(), Image::fromBitmap(photo)), *photo));
    EXPECT_TRUE(sameBytes(*render(linearContext(), Image::fromBitmap(photo)), *photo));
}

TEST(Context, LinearWorkingSpaceRoundTripsEveryByte) {
    const auto ramp = makeBitmap(256, 1, [](int x, int) { return Rgba{uint8_t(x), uint8_t(255 - x), uint8_t(x), 255}; });
    EXPECT_TRUE(sameBytes(*ramp, *render(linearContext(), Image::fromBitmap(ramp))));
    EXPECT_TRUE(sameBytes(*ramp, *render(deviceContext(), Image::fromBitmap(ramp))));
    EXPECT_EQ(deviceContext().createBitmap(Image(), IRect{0, 0, 4, 4}), nullptr);
}

}  // namespace
}  // namespace brimlux::test
