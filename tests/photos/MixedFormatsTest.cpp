// SPDX-License-Identifier: MIT
// A Pictures folder as people have it: JPEG beside WebP, AVIF, JPEG XL and
// TIFF, and files that only look like photos by their names.
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"
#include "tests/support/FormatFixtures.h"

namespace brimlux::photos {
namespace {

using imaging::ImageFormat;

TEST(MixedFormats, EveryFormatIsInTheGridInDateOrderWithItsThumbnail) {
    test::LibrarySandbox box;
    box.addJpeg("camera.jpg", 64, 32, 1'600'000'000);
    struct Photo {
        const char* name;
        ImageFormat format;
        const char* date;
        int orientation;
    };
    const Photo photos[] = {
        {"download.webp", ImageFormat::webp, "2021:01:01 10:00:00", 6},
        {"phone.avif", ImageFormat::avif, "2021:01:02 10:00:00", 1},
        {"new-camera.jxl", ImageFormat::jxl, "2021:01:03 10:00:00", 1},
        {"scans/film.tif", ImageFormat::tiff, "2021:01:04 10:00:00", 1},
    };
    std::map<std::string, int64_t> expectedDates{{"camera.jpg", 1'600'000'000}};
    for (const Photo& photo : photos) {
        test::FormatFixture fixture;
        fixture.straight = test::quadrants(64, 32);
        fixture.dateTimeOriginal = photo.date;
        fixture.exifOrientation = photo.orientation;
        std::string whyNot;
        const auto bytes = test::encodeFixture(photo.format, fixture, whyNot);
        if (bytes.empty()) GTEST_SKIP() << whyNot;
        box.write(photo.name, std::string(bytes.begin(), bytes.end()));
        expectedDates[photo.name] = *imaging::codec::parseExifDateTime(photo.date);
    }
    // Named like photos, but not photos: no cell for them.
    box.write("notes.webp", "a text file, whatever its name says\n");
    box.write("clip.avif", std::string("\0\0\0\x18"
                                       "ftypisom\0\0\0\0isomavc1",
                                       24) +
                               std::string(400, 'x'));

    auto library = PhotoLibrary::open(box.libraryOptions());
    ASSERT_TRUE(library.ok()) << library.error();
    const FetchResult assets = (*library)->fetchAssets();
    ASSERT_EQ(assets.size(), 5u);
    const char* newestFirst[] = {"scans/film.tif", "new-camera.jxl", "phone.avif", "download.webp", "camera.jpg"};
    dispatch::RunLoop loop;
    ImageManager manager(**library, {nullptr, box.scratch("thumbnails")});
    for (size_t i = 0; i < assets.size(); ++i) {
        const Asset& asset = assets[i];
        SCOPED_TRACE(asset.relativePath);
        EXPECT_EQ(asset.relativePath, newestFirst[i]);
        EXPECT_EQ(asset.creationDate, expectedDates[asset.relativePath]);
        // The WebP is shown turned (EXIF 6); avifenc turned the AVIF's own pixels.
        const bool portrait = asset.relativePath == "download.webp";
        EXPECT_EQ(asset.pixelWidth, portrait ? 32 : 64);
        EXPECT_EQ(asset.pixelHeight, portrait ? 64 : 32);
        if (asset.relativePath == "camera.jpg") continue;  // photo-like, not quadrants

        std::optional<imaging::Picture> got;
        bool done = false;
        ImageRequestOptions request;
        request.deliveryMode = DeliveryMode::highQuality;
        request.resizeMode = ResizeMode::exact;
        manager.requestImage(asset, {32, 32}, ContentMode::aspectFit, request, [&](auto picture, const ImageResultInfo& info) {
            EXPECT_TRUE(info.error.empty()) << info.error;
            got = picture;
            done = true;
        });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->pixelWidth(), portrait ? 16 : 32);
        EXPECT_EQ(got->pixelHeight(), portrait ? 32 : 16);
        // Red is stored top left; turned clockwise it shows top right.
        const imaging::Bitmap& pixels = *got->bitmap();
        const auto red = test::at(pixels, portrait ? pixels.width() - 2 : 1, 1);
        EXPECT_GT(red.r, 180);
        EXPECT_LT(red.g, 80);
    }
}

/// `webp` with a chunk of `size` bytes no reader knows appended, as tools
/// that keep their own data in a file do: a large file whose pixels are few.
std::string withLargeChunk(const std::vector<uint8_t>& webp, size_t size) {
    std::string out(webp.begin(), webp.end());
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    out += "ZZZZ" + le32(uint32_t(size)) + std::string(size, 'z');
    out.replace(4, 4, le32(uint32_t(out.size() - 8)));
    return out;
}

/// `avif` with a top-level free box of `size` bytes after its boxes.
std::string withLargeBox(const std::vector<uint8_t>& avif, size_t size) {
    const uint64_t boxSize = size + 8;
    std::string out(avif.begin(), avif.end());
    out += std::string{char(boxSize >> 24), char(boxSize >> 16), char(boxSize >> 8), char(boxSize)} + "free" +
           std::string(size, 'f');
    return out;
}

// A scan learns a photo's size, orientation and date from its header and
// metadata: a large TIFF, WebP or AVIF is not read whole into memory for them
// (a TIFF's directory lies after its pixels, where libtiff writes it).
TEST(MixedFormats, ALargeScanWebpOrAvifIsScannedFromItsHeaderAndMetadata) {
    test::TiffFixture scan;
    scan.straight = test::quadrants(2400, 1800);
    scan.bits = 16;  // 26 MB of samples
    scan.orientation = 6;
    scan.dateTime = "2021:01:04 10:00:00";
    test::FormatFixture download;
    download.straight = test::quadrants(64, 48);
    download.exifOrientation = 6;
    download.dateTimeOriginal = "2021:01:05 10:00:00";
    std::string whyNot;
    const auto webp = test::encodeFixture(ImageFormat::webp, download, whyNot);
    if (webp.empty()) GTEST_SKIP() << whyNot;
    test::FormatFixture phone;
    phone.straight = test::quadrants(64, 48);
    phone.dateTimeOriginal = "2021:01:06 10:00:00";
    const auto avif = test::encodeFixture(ImageFormat::avif, phone, whyNot);
    if (avif.empty()) GTEST_SKIP() << whyNot;
    const auto tiff = test::writeTiff(scan);
    ASSERT_GT(tiff.size(), size_t(20) << 20);

    struct Case {
        const char* name;
        std::string bytes;
        const char* date;
        int width, height;  // upright
    };
    const Case cases[] = {
        {"scan.tif", std::string(tiff.begin(), tiff.end()), "2021:01:04 10:00:00", 1800, 2400},
        {"download.webp", withLargeChunk(webp, size_t(24) << 20), "2021:01:05 10:00:00", 48, 64},
        {"phone.avif", withLargeBox(avif, size_t(24) << 20), "2021:01:06 10:00:00", 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LibrarySandbox box;
        box.write(c.name, c.bytes);
        const int64_t before = test::bytesReadSoFar();
        auto library = PhotoLibrary::open(box.libraryOptions());
        ASSERT_TRUE(library.ok()) << library.error();
        EXPECT_LT(test::bytesReadSoFar() - before, int64_t(2) << 20);
        const FetchResult assets = (*library)->fetchAssets();
        ASSERT_EQ(assets.size(), 1u);
        EXPECT_EQ(assets[0].pixelWidth, c.width);
        EXPECT_EQ(assets[0].pixelHeight, c.height);
        EXPECT_EQ(assets[0].creationDate, *imaging::codec::parseExifDateTime(c.date));
    }
}

}  // namespace
}  // namespace brimlux::photos
