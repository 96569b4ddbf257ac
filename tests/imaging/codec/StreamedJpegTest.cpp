// SPDX-License-Identifier: MIT
// A JPEG decoded row by row as a render walks down it.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/codec/StreamedJpeg.h"
#include "platform/imaging/render/Evaluator.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/imaging/codec/ColourFixtures.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using namespace testing;

// Makes the callback that StreamedJpeg::open takes for its window size. It ignores both arguments,
// so a test pins the window at n rows whatever open passes in.
auto rows(int n) {
    return [n](int, int) { return n; };
}

/// The image rendered in bands, top first, as a full-size export reads it.
Bitmap renderedInBands(const Image& image, WorkingSpace space) {
    ContextOptions options;
    options.workingSpace = space;
    const Context context(options);
    const IRect e = image.extent();
    Bitmap out(e.w, e.h);
    EXPECT_TRUE(context.renderBands(image, e, 16, [&](const Bitmap& band, int top) {
        // One copy moves all the rows of a band, which works because the band and `out` share the
        // width of the extent; `top` is the row of `out` where the band starts.
        std::memcpy(out.row(top), band.data(), band.byteSize());
        return true;
    }));
    return out;
}

// The sizes are compared first, so memcmp never reads past the end of `b`, and 203 x 151 cannot
// pass for 151 x 203 on an equal byte count.
bool sameBytes(const Bitmap& a, const Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() && std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

TEST(StreamedJpeg, GivesTheDecodedPhotosPixelsThroughAWindowOfRows) {
    test::TempDir dir;
    const Bitmap colour = gradientBitmap(203, 151);
    std::vector<uint8_t> grey(size_t(203) * 151);
    // Each row starts 203 * 7 % 251 = 166 levels further round the cycle than the one above, so a
    // row delivered in the wrong place changes the bytes.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 7 % 251);
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
    };
    const Case cases[] = {
        {"our own export (4:2:0, tagged sRGB)", encodeJpeg(colour, {92}).value()},
        {"4:4:4", compressRaw(colour.data(), 203, 151, TJPF_RGBA, TJSAMP_444)},
        {"4:2:2", compressRaw(colour.data(), 203, 151, TJPF_RGBA, TJSAMP_422)},
        {"grey", compressRaw(grey.data(), 203, 151, TJPF_GRAY, TJSAMP_GRAY)},
        {"progressive", compressRaw(colour.data(), 203, 151, TJPF_RGBA, TJSAMP_420, TJFLAG_PROGRESSIVE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("photo.jpg");
        writeFile(path, c.jpeg);
        const auto decoded = decodeImageFile(path);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // The reference goes through the same band renderer as the streamed photo, so a differing
        // byte can only come from how the rows were decoded.
        const Image whole = Image::fromBitmap(decoded->bitmap);
        for (WorkingSpace space : {WorkingSpace::deviceRGB, WorkingSpace::linearSRGB}) {
            // 100 rows: enough for bands of two stripes, fewer than the photo's.
            auto streamed = StreamedJpeg::open(path, rows(100));
            ASSERT_TRUE(streamed);
            EXPECT_EQ(streamed->image().extent(), whole.extent());
            EXPECT_TRUE(sameBytes(renderedInBands(streamed->image(), space), renderedInBands(whole, space)));
            // Rows are decoded while the render asks for them, so a successful open says nothing
            // about the scan; the status has to be read after the render.
            EXPECT_TRUE(streamed->status().ok()) << streamed->status().error();
        }
    }
}

TEST(StreamedJpeg, ARowThatLeftTheWindowIsReportedNotGuessed) {
    test::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    writeFile(path, encodeJpeg(gradientBitmap(64, 120), {92}).value());
    // With 20 rows for a photo of 120, the window cannot still hold the top row once the bottom
    // one has been decoded.
    auto streamed = StreamedJpeg::open(path, rows(20));
    ASSERT_TRUE(streamed);
    // The evaluator is driven directly because the test needs the rows out of order; a band render
    // asks for them from the top down.
    Evaluator ev(WorkingSpace::deviceRGB);
    // The bottom row (y = 0) first, then the top one, long decoded and dropped.
    ev.evaluate(streamed->image().node(), IRect{0, 0, 64, 1});
    EXPECT_TRUE(streamed->status().ok());
    const Tile top = ev.evaluate(streamed->image().node(), IRect{0, 119, 64, 1});
    EXPECT_FALSE(streamed->status().ok());
    // Tells a window that was too short from a damaged file, for which the status fails too but
    // outOfRing stays false.
    EXPECT_TRUE(streamed->outOfRing());
    EXPECT_NE(streamed->status().error().find(path), std::string::npos);
    EXPECT_EQ(top.row(3, 119)[0], 0.f);  // transparent, not some other row
}

// Sized from what the band renderer says it keeps in flight, the window serves
// a render whose kernels read around their rows (two sharpenings, one reading
// the other) in one pass, however many stripes walk down the photo.
TEST(StreamedJpeg, AWindowOfTheRowsInFlightServesABandRender) {
    test::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    writeFile(path, encodeJpeg(gradientBitmap(640, 480), {92}).value());
    constexpr double radius = 4;
    // Each pass is taken to read 3 * 4 = 12 rows beyond its own, and since the second pass reads
    // the first the distances add up to 24.
    const int reach = 2 * int(std::ceil(3 * radius));
    auto sharpened = [&](const Image& photo) {
        Image image = photo;
        for (int pass = 0; pass < 2; ++pass) {
            auto sharpen = Filter::named("CIUnsharpMask");
            sharpen->setValue(kInputImageKey, image);
            sharpen->setValue("inputRadius", radius);
            image = sharpen->outputImage();
        }
        return image;
    };
    const Image whole = sharpened(Image::fromBitmap(decodeImageFile(path)->bitmap));
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        ContextOptions options;
        options.maxThreads = threads;
        const Context context(options);
        // The 16 must match the band height given to renderBands below, or the window would be
        // sized for a different render.
        auto streamed = StreamedJpeg::open(path, [&](int, int) { return Context::rowsInFlight(16, reach); });
        ASSERT_TRUE(streamed);
        std::vector<uint8_t> got, expected;
        for (auto [image, into] : {std::pair{sharpened(streamed->image()), &got}, std::pair{whole, &expected}})
            ASSERT_TRUE(context.renderBands(image, image.extent(), 16, [into = into](const Bitmap& band, int) {
                // Bands are appended in the order they arrive, so the comparison at the end checks
                // their order as well as their pixels.
                into->insert(into->end(), band.data(), band.data() + band.byteSize());
                return true;
            }));
        EXPECT_TRUE(streamed->status().ok()) << streamed->status().error();
        // The rows the render turned out to need must fit the window chosen beforehand, which
        // checks the estimate itself and not just the pixels it led to.
        EXPECT_LE(streamed->rowsNeeded(), streamed->windowRows());
        EXPECT_TRUE(got == expected);
    }
}

TEST(StreamedJpeg, ADamagedFileFailsWithItsNameAndWhy) {
    test::TempDir dir;
    const std::string path = dir.file("cut.jpg");
    const auto jpeg = encodeJpeg(gradientBitmap(160, 240), {92}).value();
    // Cut inside the scan: the header is whole, the rows run out.
    writeFile(path, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() * 2 / 3)));
    // The window of 400 rows exceeds the photo's 240, so no row can drop out of it and the failure
    // must come from the file.
    auto streamed = StreamedJpeg::open(path, rows(400));
    ASSERT_TRUE(streamed);
    // The pixels are ignored, but the helper still expects renderBands to succeed: missing rows do
    // not stop the render and show only in the status.
    renderedInBands(streamed->image(), WorkingSpace::deviceRGB);
    EXPECT_FALSE(streamed->status().ok());
    EXPECT_FALSE(streamed->outOfRing());
    EXPECT_EQ(streamed->status().error(), path + ": truncated JPEG");
}

TEST(StreamedJpeg, LeavesToTheFullDecoderWhatItWouldChange) {
    test::TempDir dir;
    const Bitmap colour = gradientBitmap(40, 30);
    std::vector<uint8_t> inks(size_t(40) * 30 * 4, 200);
    PhotoMetadata turned;
    turned.orientation = Orientation::right;
    JpegEncodeOptions turnedOptions;
    turnedOptions.metadata = &turned;
    turnedOptions.orientation = Orientation::right;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a PNG", encodePng(colour).value()},
        {"CMYK", compressRaw(inks.data(), 40, 30, TJPF_CMYK, TJSAMP_444)},
        {"an orientation to apply", encodeJpeg(colour, turnedOptions).value()},
        {"a wide-gamut profile", jpegTagged(colour, rgbProfile(displayP3))},
        {"not an image", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension, so what open decides here has to come from the bytes.
        const std::string path = dir.file("input");
        writeFile(path, c.bytes);
        // A file left to the full decoder gives an empty result from open, not a stream with a
        // failed status; a missing file is answered the same way.
        EXPECT_FALSE(StreamedJpeg::open(path, rows(100)));
    }
    EXPECT_FALSE(StreamedJpeg::open(dir.file("missing.jpg"), rows(100)));
}

}  // namespace
}  // namespace brimlux::imaging
