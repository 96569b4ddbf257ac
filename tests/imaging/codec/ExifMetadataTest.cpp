// SPDX-License-Identifier: MIT
#include <atomic>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using testing::gradientBitmap;

// Follows EXIF and XMP metadata through JPEG encoding and decoding: orientation, capture time,
// picture size, camera tags and thumbnail. Metadata is made by cameraExif or directly with Exiv2,
// goes through encodeJpeg, and is read back by decodeImageData or readImageInfo. Some tests also
// read the file with Exiv2 alone, so a mistake shared by our writer and reader still shows.
// Capture times count seconds since 1970 as if the camera's clock showed UTC, and most checks use
// this one moment.
constexpr int64_t julyMorning = 1689327005;  // 2023:07:14 09:30:05 on the wall clock

/// The EXIF tags of a JPEG, read independently of the code under test.
Exiv2::ExifData exifOfJpeg(const std::vector<uint8_t>& jpeg) {
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    // Opening alone reads no tags; they are there only after this call. The result is returned by
    // value, so it outlives the image it came from.
    image->readMetadata();
    return image->exifData();
}

// A missing tag gives -1, which none of the expected values equals, so a lost tag fails the
// comparison instead of passing as some number.
long tagValue(const Exiv2::ExifData& exif, const char* key) {
    const auto tag = exif.findKey(Exiv2::ExifKey(key));
    return tag == exif.end() ? -1 : tag->toLong();
}

/// A camera-like EXIF block: maker, capture time, orientation and a thumbnail.
std::vector<uint8_t> cameraExif(const char* dateTimeOriginal, const char* dateTime) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "TestCam";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    // No picture encoded in these tests is 4032 x 3024, so a size left over from the camera cannot
    // be mistaken for the exported one.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4032);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(3024);
    // A null pointer leaves the tag out altogether. That lets a test force the fallback from the
    // original time to DateTime, or give the original time alone.
    if (dateTimeOriginal) exif["Exif.Photo.DateTimeOriginal"] = dateTimeOriginal;
    if (dateTime) exif["Exif.Image.DateTime"] = dateTime;
    const auto thumbnail = encodeJpeg(gradientBitmap(16, 12));
    // ExifThumb works on a reference to exif, so the thumbnail joins the other tags. It has to be
    // set before the block is encoded below.
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail->data(), long(thumbnail->size()));
    Exiv2::Blob blob;
    // Produces the bare TIFF structure, big-endian here, without the JPEG segment around it.
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
    return {blob.begin(), blob.end()};
}

// The metadata holds a capture time but no EXIF block, so the encoder has to build one from the
// time and the orientation. Running through all eight values catches mirrored orientations mixed
// up with plain turns.
TEST(ExifMetadata, EveryOrientationAndTheCaptureTimeSurviveARoundTrip) {
    const Bitmap pixels = gradientBitmap(40, 30);
    PhotoMetadata camera;
    camera.captureTime = julyMorning;
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        JpegEncodeOptions options;
        options.metadata = &camera;
        options.orientation = orientationFromExif(value);
        const auto jpeg = encodeJpeg(pixels, options);
        ASSERT_TRUE(jpeg.ok()) << jpeg.error();
        const auto decoded = decodeImageData(jpeg.value(), "oriented.jpg");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(int(decoded->metadata.orientation), value);
        EXPECT_EQ(decoded->metadata.captureTime, julyMorning);
        EXPECT_FALSE(decoded->metadata.exif.empty());
        // Stored pixels are not turned upright by decoding.
        EXPECT_EQ(decoded->bitmap->width(), 40);
        EXPECT_EQ(decoded->bitmap->height(), 30);
    }
}

TEST(ExifMetadata, ExportKeepsCameraTagsUpdatesSizeAndOrientationAndDropsThumbnail) {
    PhotoMetadata camera;
    camera.exif = cameraExif("2023:07:14 09:30:05", "2024:01:01 00:00:00");
    JpegEncodeOptions options;
    options.metadata = &camera;
    // Left is EXIF value 8, while the camera's block says 6. The value in the options must win
    // over the one in the block.
    options.orientation = Orientation::left;
    const auto jpeg = encodeJpeg(gradientBitmap(48, 36), options);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error();

    const Exiv2::ExifData exif = exifOfJpeg(jpeg.value());
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "TestCam");
    EXPECT_EQ(tagValue(exif, "Exif.Image.Orientation"), 8);
    // The size is that of the exported pixels, 48 x 36, and not the 4032 x 3024 the camera wrote.
    EXPECT_EQ(tagValue(exif, "Exif.Photo.PixelXDimension"), 48);
    EXPECT_EQ(tagValue(exif, "Exif.Photo.PixelYDimension"), 36);
    // Size 0 means there is no thumbnail. One that was kept would still show the camera's 16 x 12
    // picture and not the exported one.
    EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0);

    // Read back through our own reader too: the original capture time wins
    // over the later modification time.
    const auto decoded = decodeImageData(jpeg.value(), "export.jpg");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->metadata.orientation, Orientation::left);
    EXPECT_EQ(decoded->metadata.captureTime, julyMorning);
}

/// The XMP of a JPEG, read independently of the code under test.
Exiv2::XmpData xmpOfJpeg(const std::vector<uint8_t>& jpeg) {
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    image->readMetadata();
    return image->xmpData();
}

// A missing key gives the text "(none)", so a test can expect a tag to be gone in the same way as
// it expects a value.
std::string xmpText(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? "(none)" : found->toString();
}

// Tags are planted in a JPEG with Exiv2 alone, read by our decoder, and exported again with
// another size and orientation. Descriptive tags must pass through unchanged, while those that
// speak of the stored pixels must not contradict the new file.
TEST(ExifMetadata, ExportKeepsTheXmpWithItsOrientationAndSizeBroughtInLine) {
    Exiv2::XmpParser::initialize();
    Exiv2::XmpData tagged;
    tagged["Xmp.xmp.Rating"] = "4";
    tagged["Xmp.dc.subject"] = "holiday";
    tagged["Xmp.tiff.Orientation"] = "6";
    tagged["Xmp.exif.PixelXDimension"] = "4032";
    tagged["Xmp.xmp.CreateDate"] = "2019-05-01T10:00:00+02:00";
    std::string packet;
    // Exiv2's XMP parser returns 0 for success, both here and when decoding further down.
    ASSERT_EQ(Exiv2::XmpParser::encode(packet, tagged), 0);
    auto original = encodeJpeg(gradientBitmap(64, 48)).value();
    {
        // Exiv2 edits its own in-memory file, so the changed JPEG has to be copied back into
        // original afterwards.
        auto image = Exiv2::ImageFactory::open(original.data(), long(original.size()));
        image->readMetadata();
        image->setXmpPacket(packet);
        // Has the packet written as it was given. Otherwise Exiv2 would encode a new one from its
        // parsed tags.
        image->writeXmpFromPacket(true);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        ASSERT_EQ(io.open(), 0);
        // The file has grown by the packet, so the buffer takes the new size before the bytes are
        // read into it.
        original.resize(io.size());
        io.read(original.data(), long(original.size()));
        io.close();
    }
    const auto decoded = decodeImageData(original, "tagged.jpg");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // Makes sure the packet reached our reader at all; the cases below start from this text.
    ASSERT_NE(decoded->metadata.xmp.find("holiday"), std::string::npos);

    struct Case {
        const char* name;
        std::string xmp;
        bool kept;
    };
    // XMP that cannot be parsed must not make the export fail, nor be copied into the new file as
    // it is. The JPEG is then written without XMP.
    const Case cases[] = {
        {"as read", decoded->metadata.xmp, true},
        {"unparsable", "<x:xmpmeta><rdf:RDF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the same decoded metadata, so only the XMP differs
        // between them.
        PhotoMetadata metadata = decoded->metadata;
        metadata.xmp = c.xmp;
        JpegEncodeOptions options;
        options.metadata = &metadata;
        options.orientation = Orientation::left;
        const auto exported = encodeJpeg(gradientBitmap(48, 36), options);
        ASSERT_TRUE(exported.ok()) << exported.error();
        const Exiv2::XmpData xmp = xmpOfJpeg(exported.value());
        if (!c.kept) {
            EXPECT_TRUE(xmp.empty());
            continue;
        }
        EXPECT_EQ(xmpText(xmp, "Xmp.xmp.Rating"), "4");
        EXPECT_EQ(xmpText(xmp, "Xmp.dc.subject"), "holiday");
        EXPECT_EQ(xmpText(xmp, "Xmp.tiff.Orientation"), "8");
        // The planted width of 4032 would be wrong for a picture 48 pixels wide. The tag is
        // removed, not rewritten.
        EXPECT_EQ(xmpText(xmp, "Xmp.exif.PixelXDimension"), "(none)");
    }

    // A new photo's XMP says when it was modified; when it was taken stays.
    Exiv2::XmpData dated;
    // The seconds are written out with a zero offset, so julyMorning reads 09:30:05+00:00. The
    // creation date keeps its own +02:00 offset untouched.
    ASSERT_EQ(Exiv2::XmpParser::decode(dated, codec::xmpModifiedAt(decoded->metadata.xmp, julyMorning)), 0);
    EXPECT_EQ(xmpText(dated, "Xmp.xmp.ModifyDate"), "2023-07-14T09:30:05+00:00");
    EXPECT_EQ(xmpText(dated, "Xmp.xmp.MetadataDate"), "2023-07-14T09:30:05+00:00");
    EXPECT_EQ(xmpText(dated, "Xmp.xmp.CreateDate"), "2019-05-01T10:00:00+02:00");
    EXPECT_EQ(xmpText(dated, "Xmp.xmp.Rating"), "4");
    // Unparsable XMP gives an empty text, not the damaged input back.
    EXPECT_EQ(codec::xmpModifiedAt("<x:xmpmeta><rdf:RDF", julyMorning), "");
}

// No metadata is set here, so the orientation is the sole reason for an EXIF block. Right is
// written as value 6.
TEST(ExifMetadata, OrientationAloneIsWrittenWithoutCameraMetadata) {
    JpegEncodeOptions options;
    options.orientation = Orientation::right;
    const auto jpeg = encodeJpeg(gradientBitmap(8, 8), options);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error();
    EXPECT_EQ(tagValue(exifOfJpeg(jpeg.value()), "Exif.Image.Orientation"), 6);
    // Without either, no EXIF at all.
    const auto plain = encodeJpeg(gradientBitmap(8, 8));
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(exifOfJpeg(plain.value()).empty());
}

// Small files are read whole; large JPEGs are answered from their first bytes.
TEST(ExifMetadata, ReadImageInfoReportsSizeOrientationAndModificationTimeFallback) {
    PhotoMetadata camera;
    // Without an original time, the capture time can come only from the modification time.
    camera.exif = cameraExif(nullptr, "2023:07:14 09:30:05");
    JpegEncodeOptions options;
    options.metadata = &camera;
    options.orientation = Orientation::right;
    options.quality = 100;
    // Noise does not compress: 640 x 480 of it makes a JPEG of several hundred KB.
    const Bitmap noise = *test::makeBitmap(640, 480, [](int x, int y) {
        // Multiplying by large odd numbers and keeping the upper bytes makes neighbouring pixels
        // unrelated, yet the same on every run. The arithmetic is unsigned, so overflow simply
        // wraps around.
        const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u * 2246822519u);
        return test::Rgba{uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), 255};
    });
    const Bitmap small = gradientBitmap(50, 20);
    test::TempDir folder;
    for (const Bitmap* pixels : {&noise, &small}) {
        const auto jpeg = encodeJpeg(*pixels, options);
        ASSERT_TRUE(jpeg.ok()) << jpeg.error();
        SCOPED_TRACE(jpeg->size());
        // Both pictures go to the same name. Opening the stream empties the file first, so nothing
        // of the large one is left behind the small one.
        testing::writeFile(folder.file("info.jpg"), jpeg.value());
        const auto info = readImageInfo(folder.file("info.jpg"));
        ASSERT_TRUE(info.ok()) << info.error();
        EXPECT_EQ(info->format, ImageFormat::jpeg);
        // Width and height are those stored in the file: 640 x 480 stays so although the
        // orientation asks for a quarter turn.
        EXPECT_EQ(info->storedWidth, pixels->width());
        EXPECT_EQ(info->storedHeight, pixels->height());
        EXPECT_EQ(info->metadata.orientation, Orientation::right);
        EXPECT_EQ(info->metadata.captureTime, julyMorning);
    }
}

TEST(ExifMetadata, FilesWithoutMetadataAreUprightAndUndated) {
    const auto png = encodePng(gradientBitmap(4, 4));
    const auto jpeg = encodeJpeg(gradientBitmap(4, 4));
    for (const auto* bytes : {&png.value(), &jpeg.value()}) {
        const auto decoded = decodeImageData(*bytes, "plain");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->metadata.orientation, Orientation::up);
        // A missing time is an empty optional and not 0, because 0 is a real moment, the start of
        // 1970.
        EXPECT_FALSE(decoded->metadata.captureTime.has_value());
        EXPECT_TRUE(decoded->metadata.exif.empty());
    }
}

// Four threads run ten rounds each, all reading the same camera metadata through a pointer. It is
// not changed while they run.
TEST(ExifMetadata, ConcurrentExportsAndDecodesAllSucceed) {
    PhotoMetadata camera;
    camera.exif = cameraExif("2023:07:14 09:30:05", nullptr);
    // The workers only count failures; the check itself is made on the main thread after they have
    // finished.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                JpegEncodeOptions options;
                options.metadata = &camera;
                // Worker 0 starts at orientation 1 and worker 3 at 4, wrapping from 8 back to 1.
                // In the same round the workers all use different values, so metadata mixed up
                // between threads would show.
                options.orientation = orientationFromExif(1 + (t + i) % 8);
                const auto jpeg = encodeJpeg(gradientBitmap(24, 16), options);
                // A failed export is turned into a failed decode, so the one check below covers
                // both steps.
                const auto decoded =
                    jpeg.ok() ? decodeImageData(jpeg.value(), "thread.jpg") : Result<DecodedImage>::failure(jpeg.error());
                if (!decoded.ok() || decoded->metadata.orientation != options.orientation ||
                    decoded->metadata.captureTime != julyMorning)
                    ++failures;
            }
        });
    // The threads hold references to camera and failures, so they must end before those go out of
    // scope.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ExifDateTime, ParsesCameraTextAsWallClockSeconds) {
    struct Case {
        std::string text;
        std::optional<int64_t> seconds;
    };
    // The second text is given its length of 20 so that it keeps the closing zero EXIF strings
    // carry. One second before 1970 is -1, a valid result, which is why failure has to be an empty
    // optional. 29 February exists in 2024 but not in 2023, and hour 24 is refused.
    const Case cases[] = {
        {"2023:07:14 09:30:05", julyMorning},
        {std::string("2023:07:14 09:30:05\0", 20), julyMorning},
        {"1970:01:01 00:00:00", 0},
        {"1969:12:31 23:59:59", -1},
        {"2024:02:29 12:00:00", 1709208000},
        {"2023:02:29 12:00:00", std::nullopt},
        {"0000:00:00 00:00:00", std::nullopt},
        {"                   ", std::nullopt},
        {"2023-07-14 09:30:05", std::nullopt},
        {"2023:07:14 24:00:00", std::nullopt},
        {"2023:07:14", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codec::parseExifDateTime(c.text), c.seconds) << c.text;
        if (c.seconds) {
            // Goes by the seconds and not the text, since the text with the closing zero need not
            // come back in the same form.
            EXPECT_EQ(codec::parseExifDateTime(codec::formatExifDateTime(*c.seconds)), c.seconds);
        }
    }
    EXPECT_EQ(codec::formatExifDateTime(julyMorning), "2023:07:14 09:30:05");
}

}  // namespace
}  // namespace brimlux::imaging
