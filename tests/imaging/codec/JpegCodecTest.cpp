// SPDX-License-Identifier: MIT
#include <turbojpeg.h>

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/imaging/codec/DataBudget.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/StreamedJpeg.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/support/Fixtures.h"

namespace brimlux::imaging {
namespace {

using testing::asBytes;
using testing::compressRaw;
using testing::gradientBitmap;
using testing::meanAbsoluteError;

/// A valid progressive grey JPEG whose script sends the DC and AC bands 1 ..
/// `bands` by successive approximation from bit `al` down, one scan a step:
/// (bands + 1) * (al + 1) scans. The other AC bands stay zero.
std::vector<uint8_t> progressiveGreyJpeg(int width, int height, int bands, int al) {
    // Band 0, the DC, goes first because libjpeg refuses an AC scan of a component whose DC has
    // not been sent. Each band opens with a scan that stops at bit `al`, then each refinement scan
    // adds one lower bit: for `al` = 2 the (Ah, Al) pairs are (0, 2), (2, 1), (1, 0).
    std::vector<jpeg_scan_info> script;
    for (int band = 0; band <= bands; ++band) {
        script.push_back({1, {0}, band, band, 0, al});
        for (int bit = al; bit > 0; --bit) script.push_back({1, {0}, band, band, bit, bit - 1});
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which reports through it.
    // The standard one ends the process on a fatal error, so no failure path is needed below.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0 makes libjpeg allocate the output itself and grow it
    // as needed; the caller then owns it.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set before this call, and they clear
    // scan_info, so the script is attached after it.
    jpeg_set_defaults(&cinfo);
    // libjpeg keeps this pointer rather than a copy, so `script` must not grow or go away before
    // compression is finished. The script's split bands are also what makes the file progressive.
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[size_t(x)] = uint8_t((x * 5 + y * 3) & 255);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last data and stores the final pointer and length in `out` and `size`,
    // so the bytes can be copied only after it.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// Runs one file through the whole-image decoder and the streaming one, which must agree on both
// sides of the limit: 200 scans pass, 210 do not.
TEST(JpegCodec, JpegsOfTooManyScansAreRefusedByBothDecoders) {
    struct Case {
        int bands, al;
        bool decodes;
    };
    // The cases and the expected error text are built around this limit, so changing it breaks the
    // build here until they are adapted.
    static_assert(codec::maxJpegScans == 200);
    const Case cases[] = {
        {9, 9, true},     // 100 scans
        {19, 9, true},    // 200
        {20, 9, false},   // 210
        {63, 10, false},  // 704
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.bands + 1) * (c.al + 1));
        const std::vector<uint8_t> jpeg = progressiveGreyJpeg(48, 40, c.bands, c.al);
        auto decoded = decodeImageData(asBytes(jpeg), "bomb.jpg");
        EXPECT_EQ(decoded.ok(), c.decodes);
        if (!decoded.ok()) {
            EXPECT_NE(decoded.error().find("bomb.jpg"), std::string::npos) << decoded.error();
            // The message states the limit, not the file's own count, so the 210 and 704 scan
            // files share this text.
            EXPECT_NE(decoded.error().find("200 scans"), std::string::npos) << decoded.error();
        }
        auto shared = std::make_shared<const std::string>(jpeg.begin(), jpeg.end());
        EXPECT_EQ(StreamedJpeg::open(shared, "bomb.jpg", [](int, int) { return 48; }).has_value(), c.decodes);
    }
}

// The qualities must stay in ascending order, as each pass is compared with the one before: error
// has to fall and size has to grow. The starting values 1e9 and 0 let the first pass succeed.
TEST(JpegCodec, RoundTripStaysCloseAndHigherQualityIsCloser) {
    const Bitmap source = gradientBitmap(96, 64);
    double previousError = 1e9;
    size_t previousSize = 0;
    for (int quality : {50, 92, 100}) {
        SCOPED_TRACE(quality);
        JpegEncodeOptions options;
        options.quality = quality;
        const auto encoded = encodeJpeg(source, options);
        ASSERT_TRUE(encoded.ok()) << encoded.error();
        const auto decoded = decodeImageData(encoded.value(), "round-trip.jpg");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->format, ImageFormat::jpeg);
        EXPECT_EQ(decoded->storedWidth, 96);
        EXPECT_EQ(decoded->storedHeight, 64);
        EXPECT_TRUE(decoded->bitmap->isOpaque());
        const double error = meanAbsoluteError(*decoded->bitmap, source);
        EXPECT_LT(error, quality >= 92 ? 2.0 : 4.0);
        EXPECT_LT(error, previousError);
        EXPECT_GT(encoded->size(), previousSize);
        previousError = error;
        previousSize = encoded->size();
    }
}

// A partial pixel counts as a whole one: 1001 / 8 = 125.125 gives 126, 667 / 8 = 83.375 gives 84,
// and 5 x 3 at 1/8 still gives 1 x 1. The stored size keeps reporting the unscaled dimensions.
TEST(JpegCodec, ScaledDecodeSizesRoundUpLikeLibjpeg) {
    struct Case {
        int width, height, denominator, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {4032, 3024, 8, 504, 378}, {4032, 3024, 1, 4032, 3024}, {1001, 667, 2, 501, 334},
        {1001, 667, 4, 251, 167},  {1001, 667, 8, 126, 84},     {5, 3, 8, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " / " << c.denominator);
        const auto encoded = encodeJpeg(*test::solid(c.width, c.height, {200, 120, 40, 255}));
        ASSERT_TRUE(encoded.ok()) << encoded.error();
        DecodeOptions options;
        options.scaleDenominator = c.denominator;
        const auto decoded = decodeImageData(encoded.value(), "scaled.jpg", options);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->bitmap->width(), c.expectedWidth);
        EXPECT_EQ(decoded->bitmap->height(), c.expectedHeight);
        EXPECT_EQ(decoded->storedWidth, c.width);
        EXPECT_EQ(decoded->storedHeight, c.height);
        // A solid colour looks the same at every scale, so the expected picture needs no
        // resampling of its own; the tolerance leaves room for JPEG rounding.
        const Bitmap expected = *test::solid(c.expectedWidth, c.expectedHeight, {200, 120, 40, 255});
        EXPECT_LT(meanAbsoluteError(*decoded->bitmap, expected), 2.0);
    }
}

TEST(JpegCodec, GreyAndCmykJpegsDecodeToOpaqueRgb) {
    const int w = 16, h = 8;
    const std::vector<uint8_t> grey(size_t(w) * h, 90);
    // Inverted inks as CMYK JPEGs carry them: no cyan (255), full magenta and
    // yellow (0), no black (255) is red.
    std::vector<uint8_t> inks;
    for (int i = 0; i < w * h; ++i) inks.insert(inks.end(), {255, 0, 0, 255});
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
        Bitmap expected;
    };
    const Case cases[] = {
        {"grey", compressRaw(grey.data(), w, h, TJPF_GRAY, TJSAMP_GRAY), *test::solid(w, h, {90, 90, 90, 255})},
        {"cmyk", compressRaw(inks.data(), w, h, TJPF_CMYK, TJSAMP_444), *test::solid(w, h, {255, 0, 0, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means the fixture could not be compressed, so stop here rather than
        // blame the decoder.
        ASSERT_FALSE(c.jpeg.empty());
        const auto decoded = decodeImageData(c.jpeg, std::string(c.name) + ".jpg");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_LT(meanAbsoluteError(*decoded->bitmap, c.expected), 2.0);
    }
}

TEST(JpegCodec, RefusesWhatItCannotEncode) {
    EXPECT_FALSE(encodeJpeg(Bitmap()).ok());
    // JPEG stores each side in 16 bits, so 70000 cannot be written at all. A height of 1 keeps the
    // bitmap small.
    EXPECT_FALSE(encodeJpeg(Bitmap(70000, 1)).ok());
}

}  // namespace
}  // namespace brimlux::imaging
