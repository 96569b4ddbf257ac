// SPDX-License-Identifier: MIT
#include <png.h>

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PngCodec.h"
#include "tests/imaging/codec/PngFixtures.h"

namespace brimlux::imaging {
namespace {

using Rgba = std::array<uint8_t, 4>;
using testing::RawPng;

// Checks PNG encoding and decoding against exact pixel values. Bitmaps take a round trip through
// encodePng and the decoder, while layouts such as palettes, key colours or 16-bit samples are
// described as RawPng and written by writeRawPng. Decoded bitmaps are flattened row by row into a
// list of pixels, so that whole pictures can be compared in one expectation. Expected colours are
// premultiplied by alpha, as the decoder delivers them.
std::vector<Rgba> pixelsOf(const Bitmap& bitmap) {
    std::vector<Rgba> pixels;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const uint8_t* p = bitmap.pixel(x, y);
            pixels.push_back({p[0], p[1], p[2], p[3]});
        }
    return pixels;
}

// An ASSERT would not compile in a function that returns a value, so a failure is recorded with
// EXPECT and an empty DecodedImage is returned. Its bitmap is unset, which is why callers check
// the bitmap before they use it.
DecodedImage decodeOrFail(const std::vector<uint8_t>& bytes, const DecodeOptions& options = {}) {
    auto decoded = decodeImageData(bytes, "fixture.png", options);
    EXPECT_TRUE(decoded.ok()) << decoded.error();
    return decoded.ok() ? decoded.value() : DecodedImage{};
}

/// Premultiplied pixels covering opaque, translucent and fully transparent
/// values, colour never above alpha.
Bitmap translucentFixture() {
    Bitmap bitmap(7, 5);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            // The factors spread alpha over many levels, and the divisors below are the largest
            // values of x, y and (x + y) % 3, so no colour exceeds alpha. At (3, 2) alpha is 353 %
            // 256 = 97, and the colours become 48, 48 and 97. At (3, 1) the sum is exactly 256,
            // which gives a fully transparent pixel.
            const int a = (x * 53 + y * 97) % 256;
            p[3] = uint8_t(a);
            p[0] = uint8_t(a * x / 6);
            p[1] = uint8_t(a * y / 4);
            p[2] = uint8_t(a * ((x + y) % 3) / 2);
        }
    // The formula gives alpha 0 at (0, 0), so the opaque pixel is set by hand. The faint one is
    // the extreme case for undoing the premultiplication: a colour of 1 under alpha 1 stands for a
    // straight 255.
    const uint8_t opaque[4] = {10, 20, 30, 255}, faint[4] = {1, 0, 1, 1};
    std::copy(opaque, opaque + 4, bitmap.pixel(0, 0));
    std::copy(faint, faint + 4, bitmap.pixel(1, 0));
    return bitmap;
}

// The colour type is at offset 25: 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 of
// width, 4 of height and 1 of bit depth come before it. Shorter input gives -1, which matches no
// PNG colour type.
int pngColourTypeOf(const std::vector<uint8_t>& png) { return png.size() > 25 ? png[25] : -1; }

TEST(PngCodec, TranslucentRoundTripIsExact) {
    const Bitmap source = translucentFixture();
    // Guards the fixture itself: a fully opaque bitmap would be written as RGB and would not
    // exercise the alpha path.
    ASSERT_FALSE(source.isOpaque());
    const auto encoded = encodePng(source);
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    EXPECT_EQ(pngColourTypeOf(encoded.value()), PNG_COLOR_TYPE_RGB_ALPHA);
    const DecodedImage decoded = decodeOrFail(encoded.value());
    ASSERT_TRUE(decoded.bitmap);
    EXPECT_EQ(decoded.format, ImageFormat::png);
    // PNG stores straight colours, so the encoder divides by alpha and the decoder multiplies
    // again. The comparison is exact, so the rounding in the two steps must cancel out for every
    // pixel.
    EXPECT_EQ(pixelsOf(*decoded.bitmap), pixelsOf(source));
}

TEST(PngCodec, OpaqueBitmapIsWrittenAsRgbAndRoundTripsExactly) {
    Bitmap source(5, 4);
    // Every fourth byte is alpha and set to 255. The others step by 37 and wrap at 256, so
    // neighbouring samples differ and a swapped channel or shifted row would show.
    for (size_t i = 0; i < source.byteSize(); ++i) source.data()[i] = (i % 4 == 3) ? 255 : uint8_t(i * 37);
    const auto encoded = encodePng(source);
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    EXPECT_EQ(pngColourTypeOf(encoded.value()), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(pixelsOf(*decodeOrFail(encoded.value()).bitmap), pixelsOf(source));
}

// PNG does not allow a width or height of zero, so there is no valid file to write for a bitmap
// without pixels.
TEST(PngCodec, EmptyBitmapIsRefused) { EXPECT_FALSE(encodePng(Bitmap()).ok()); }

// One row of the layout table: the file to write and the pixels it must decode to, in row order.
// The name appears in the trace when a case fails.
struct LayoutCase {
    const char* name;
    RawPng png;
    std::vector<Rgba> expected;  // premultiplied
};

// The colour type comes before the bit depth, and both are plain ints, so swapping them would
// compile. A key colour is the last argument, so cases that use one pass two empty lists for the
// palette and its alpha.
RawPng makePng(int width, int height, int colourType, int bitDepth, std::vector<uint8_t> rows, std::vector<uint8_t> palette = {},
               std::vector<uint8_t> paletteAlpha = {}, std::vector<uint16_t> transparentColour = {}) {
    RawPng png;
    png.width = width;
    png.height = height;
    png.colourType = colourType;
    png.bitDepth = bitDepth;
    png.rows = std::move(rows);
    png.palette = std::move(palette);
    png.paletteAlpha = std::move(paletteAlpha);
    png.transparentColour = std::move(transparentColour);
    return png;
}

// Expected values follow from c * alpha / 255, rounded. Grey 200 under alpha 51 gives 40, and 128
// under alpha 102 gives 51. A 16-bit sample such as 0x8080 is 128 * 257 and reduces to exactly
// 128. Pixels that match the key colour become all zeros, because premultiplying by alpha 0
// removes the colour too.
std::vector<LayoutCase> layoutCases() {
    using T = std::vector<uint8_t>;
    // Samples below 8 bits are packed from the high bit down: 0b00011011 holds the palette indices
    // 0, 1, 2, 3, and in the 1-bit case only the top three bits count. The palette case gives
    // alpha for two of its three colours, and the third one is opaque by default.
    return {
        {"grey 8-bit", makePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, T{0, 200}), {{0, 0, 0, 255}, {200, 200, 200, 255}}},
        {"grey 1-bit",
         makePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, T{0b10100000}),
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey 16-bit",
         makePng(2, 1, PNG_COLOR_TYPE_GRAY, 16, T{0xff, 0xff, 0x80, 0x80}),
         {{255, 255, 255, 255}, {128, 128, 128, 255}}},
        {"grey with alpha",
         makePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, T{200, 51, 10, 255}),
         {{40, 40, 40, 51}, {10, 10, 10, 255}}},
        {"grey with key colour", makePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, T{7, 8}, {}, {}, {7}), {{0, 0, 0, 0}, {8, 8, 8, 255}}},
        {"rgb 8-bit", makePng(1, 2, PNG_COLOR_TYPE_RGB, 8, T{1, 2, 3, 250, 251, 252}), {{1, 2, 3, 255}, {250, 251, 252, 255}}},
        {"rgb with key colour",
         makePng(2, 1, PNG_COLOR_TYPE_RGB, 8, T{10, 20, 30, 10, 20, 31}, {}, {}, {10, 20, 30}),
         {{0, 0, 0, 0}, {10, 20, 31, 255}}},
        {"rgb 16-bit", makePng(1, 1, PNG_COLOR_TYPE_RGB, 16, T{0x01, 0x01, 0x80, 0x80, 0xfe, 0xfe}), {{1, 128, 254, 255}}},
        {"rgba 8-bit",
         makePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, T{255, 128, 0, 102, 9, 8, 7, 0}),
         {{102, 51, 0, 102}, {0, 0, 0, 0}}},
        {"rgba 16-bit",
         makePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, T{0xff, 0xff, 0x00, 0x00, 0x33, 0x33, 0x66, 0x66}),
         {{102, 0, 20, 102}}},
        {"palette with alpha",
         makePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, T{0, 1, 2}, T{255, 0, 0, 0, 0, 255, 0, 255, 0}, T{128, 255}),
         {{128, 0, 0, 128}, {0, 0, 255, 255}, {0, 255, 0, 255}}},
        {"palette 2-bit",
         makePng(4, 1, PNG_COLOR_TYPE_PALETTE, 2, T{0b00011011}, T{0, 0, 0, 50, 60, 70, 80, 90, 100, 255, 255, 255}),
         {{0, 0, 0, 255}, {50, 60, 70, 255}, {80, 90, 100, 255}, {255, 255, 255, 255}}},
    };
}

TEST(PngCodec, GreyPlanesRoundTripAndOtherLayoutsAreLeftToTheFullDecoder) {
    // Odd width, every level: rows must not be padded or filtered wrongly.
    const int w = 37, h = 9;
    std::vector<uint8_t> values(size_t(w) * h);
    // 333 values in steps of 7 reach all 256 grey levels, since 7 is odd and there are more values
    // than levels.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 7);
    auto bytes = encodeGreyPng(w, h, values);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto plane = codec::decodeGreyPng(*bytes, "grey.png", 1 << 20);
    ASSERT_TRUE(plane.ok()) << plane.error();
    EXPECT_EQ(plane->width, w);
    EXPECT_EQ(plane->height, h);
    EXPECT_EQ(plane->values, values);
    // The full decoder reads the same file as (v, v, v, 255).
    auto rgba = codec::decodePng(*bytes, "grey.png", 1 << 20);
    ASSERT_TRUE(rgba.ok());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored without padding, so pixel (x, y) is at y * w + x.
            const uint8_t v = values[size_t(y) * w + size_t(x)];
            ASSERT_EQ((Rgba{rgba->pixel(x, y)[0], rgba->pixel(x, y)[1], rgba->pixel(x, y)[2], rgba->pixel(x, y)[3]}),
                      (Rgba{v, v, v, 255}));
        }
    // Five values cannot fill 37 x 9 pixels, and the encoder has to notice that before it reads
    // past the end of them.
    EXPECT_FALSE(encodeGreyPng(w, h, std::vector<uint8_t>(5)).ok());

    // What is not plain 8-bit grey is refused with a reason, never misread.
    auto raw = [](int colourType, int bitDepth, size_t bytes) {
        RawPng png;
        png.width = png.height = 2;
        png.colourType = colourType;
        png.bitDepth = bitDepth;
        // The byte count is for both rows of the 2 x 2 picture: 12 for RGB, 8 for grey with alpha
        // or 16-bit grey, and 2 for 4-bit grey, where a row fits in one byte.
        png.rows = std::vector<uint8_t>(bytes, 9);
        return png;
    };
    // This one is 8-bit grey, but its key colour makes the samples of value 9 transparent. A plane
    // of grey values has no place for that, so it must be refused as well.
    RawPng keyed = raw(PNG_COLOR_TYPE_GRAY, 8, 4);
    keyed.transparentColour = {9};
    const RawPng others[] = {raw(PNG_COLOR_TYPE_RGB, 8, 12), raw(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 8),
                             raw(PNG_COLOR_TYPE_GRAY, 16, 8), raw(PNG_COLOR_TYPE_GRAY, 4, 2), keyed};
    for (const RawPng& other : others) {
        const auto file = testing::writeRawPng(other);
        auto refused = codec::decodeGreyPng(file, "other.png", 1 << 20);
        EXPECT_FALSE(refused.ok()) << other.colourType << "/" << other.bitDepth;
        // The full decoder accepts the same bytes, which shows that the refusal was about the
        // layout and not about a broken fixture.
        EXPECT_TRUE(codec::decodePng(file, "other.png", 1 << 20).ok());
    }
}

TEST(PngCodec, DecodesEveryLayoutToPremultipliedRgba) {
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        const DecodedImage decoded = decodeOrFail(testing::writeRawPng(c.png));
        ASSERT_TRUE(decoded.bitmap);
        EXPECT_EQ(decoded.bitmap->width(), c.png.width);
        EXPECT_EQ(decoded.bitmap->height(), c.png.height);
        EXPECT_EQ(pixelsOf(*decoded.bitmap), c.expected);
    }
}

TEST(PngCodec, InterlacedDecodesLikeProgressive) {
    // Nine columns go one past the 8 x 8 block of Adam7 interlacing, so the passes also have to
    // handle a second, incomplete block.
    RawPng png = makePng(9, 7, PNG_COLOR_TYPE_RGB, 8, {});
    for (int i = 0; i < 9 * 7 * 3; ++i) png.rows.push_back(uint8_t(i * 11));
    const DecodedImage plain = decodeOrFail(testing::writeRawPng(png));
    // The samples stay the same and only the storage order changes, so both decodes must agree
    // pixel for pixel.
    png.interlaced = true;
    const DecodedImage interlaced = decodeOrFail(testing::writeRawPng(png));
    ASSERT_TRUE(plain.bitmap && interlaced.bitmap);
    EXPECT_EQ(pixelsOf(*interlaced.bitmap), pixelsOf(*plain.bitmap));
}

TEST(PngCodec, ScaledDecodeAveragesBoxesAndKeepsStoredSize) {
    // 5 x 3 grey ramp at 1/2: boxes of 2 x 2, with the last column and row
    // averaging only the pixels they cover.
    const RawPng png = makePng(5, 3, PNG_COLOR_TYPE_GRAY, 8, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140});
    DecodeOptions half;
    half.scaleDenominator = 2;
    const DecodedImage decoded = decodeOrFail(testing::writeRawPng(png), half);
    ASSERT_TRUE(decoded.bitmap);
    EXPECT_EQ(decoded.storedWidth, 5);
    EXPECT_EQ(decoded.storedHeight, 3);
    // The first box is (0 + 10 + 50 + 60) / 4 = 30. The last column has two pixels per box, (40 +
    // 90) / 2 = 65, the last row gives (100 + 110) / 2 = 105, and the corner is the single pixel
    // 140. Dividing by four throughout would darken the edges.
    const std::vector<uint8_t> expectedGrey = {30, 50, 65, 105, 125, 140};
    std::vector<uint8_t> grey;
    // Red alone is enough here, because the source is grey.
    for (const Rgba& p : pixelsOf(*decoded.bitmap)) grey.push_back(p[0]);
    EXPECT_EQ(decoded.bitmap->width(), 3);
    EXPECT_EQ(decoded.bitmap->height(), 2);
    EXPECT_EQ(grey, expectedGrey);
}

}  // namespace
}  // namespace brimlux::imaging
