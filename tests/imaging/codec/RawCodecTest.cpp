// SPDX-License-Identifier: MIT
// Camera raw files: known by their content, developed with the camera's white
// balance, turned by their own orientation, their embedded preview served
// when asked, and damaged or lying files refused with the file's name.
#include <tiffio.h>

#include <array>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/Orientation.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/support/DngFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using test::DngLayout;

// Tests how camera raw files are recognised, developed, turned, previewed and refused. A test
// describes a synthetic DNG in a DngLayout, with its scene, neutral, orientation, preview and
// claimed size, gets its bytes from the fixture, and decodes them with decodeImageData or from a
// file. Colours are judged by averages or wide margins, because developing changes brightness,
// while sizes, metadata and the file-against-memory comparisons are exact. The default layout is
// 64 x 48 pixels.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> solidJpeg(int width, int height, test::Rgba colour) {
    return encodeJpeg(*test::solid(width, height, colour)).value();
}

struct AverageColour {
    double r = 0, g = 0, b = 0;
};
// Averages the half-open area from (x0, y0) up to but not including (x1, y1). The area must not be
// empty, because its size is the divisor.
AverageColour average(const Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    AverageColour sum;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const test::Rgba p = test::at(bitmap, x, y);
            sum.r += p.r, sum.g += p.g, sum.b += p.b;
        }
    const double n = double(x1 - x0) * (y1 - y0);
    return {sum.r / n, sum.g / n, sum.b / n};
}

class RawCodec : public ::testing::Test {
protected:
    // EXPECT is used because a function that returns a value cannot hold an ASSERT. After a failed
    // write the test goes on with empty bytes and this message explains the errors that follow.
    std::vector<uint8_t> dng(const DngLayout& layout) {
        auto bytes = test::dngBytes(dir_.path().string(), layout);
        EXPECT_FALSE(bytes.empty()) << "libtiff did not write the DNG";
        return bytes;
    }
    test::TempDir dir_;
};

TEST_F(RawCodec, IsKnownByItsContent) {
    test::TempDir dir;
    DngLayout makerTiff;
    // Without the DNG version tag, the file has to be recognised by the colour filter array in its
    // sub-directory instead.
    makerTiff.dngVersion = false;
    // A scan: an RGB TIFF with a camera-like maker tag, and no raw directory.
    const std::string scanPath = dir.file("scan.tif");
    {
        // The block ends with TIFFClose, which writes out the directory, so the file is complete
        // when it is read for the table below.
        TIFF* tiff = TIFFOpen(scanPath.c_str(), "w");
        ASSERT_TRUE(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_MAKE, "Scanner Maker");
        uint8_t row[6] = {1, 2, 3, 4, 5, 6};
        TIFFWriteScanline(tiff, row, 0, 0);
        TIFFClose(tiff);
    }
    // The length is given explicitly because the text contains zero bytes, at the first of which a
    // plain conversion would stop. CR stands at offset 8, right after the 8-byte TIFF header.
    const std::string cr2 = std::string("II*\0\x10\0\0\0CR\x02\0", 13) + std::string(64, '\0');
    // Some rows guard the walk through TIFF directories. One header points to offset 65535 in an
    // 8-byte input. Another has a directory at offset 8 with no entries whose next offset is 8
    // again, so a walk that does not detect loops would never end. CR3 and MP4 both start with an
    // ftyp box, and only the brand, crx or isom, tells them apart.
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        bool raw;
    } cases[] = {
        {"DNG", dng({}), true},
        {"TIFF raw with its colour filter array in a sub-directory", dng(makerTiff), true},
        {"CR2", bytesOf(cr2), true},
        {"CR3",
         bytesOf(std::string("\0\0\0\x18"
                             "ftypcrx \0\0\0\x01"
                             "crx isom",
                             24)),
         true},
        {"RAF", bytesOf("FUJIFILMCCD-RAW 0201FF383501"), true},
        {"ORF", bytesOf(std::string("IIRO\x08\0\0\0", 8)), true},
        {"ORF, other kind", bytesOf(std::string("IIRS\x08\0\0\0", 8)), true},
        {"ORF, big-endian", bytesOf(std::string("MMOR\0\0\0\x08", 8)), true},
        {"RW2", bytesOf(std::string("IIU\0\x08\0\0\0", 8)), true},
        {"a scanned TIFF", bytesOf(testing::readFile(scanPath)), false},
        {"a TIFF whose directory lies past the bytes", bytesOf(std::string("II*\0\xff\xff\0\0", 8)), false},
        {"a TIFF whose directory chain loops", bytesOf(std::string("II*\0\x08\0\0\0\x00\x00\x08\0\0\0", 14)), false},
        {"MP4",
         bytesOf(std::string("\0\0\0\x18"
                             "ftypisom\0\0\0\x01",
                             16)),
         false},
        {"JPEG", solidJpeg(8, 8, {1, 2, 3, 255}), false},
    };
    for (const Case& c : cases) {
        // Comparing the two answers catches both a raw file that is missed and an ordinary file
        // that is taken for raw.
        EXPECT_EQ(sniffFormat(c.head) == ImageFormat::raw, c.raw) << c.what;
        // A DNG is never taken for what its first directory shows.
        if (c.raw) {
            // Compares the format itself, so a failure message also shows what the file was taken
            // for.
            EXPECT_EQ(sniffFormat(c.head), ImageFormat::raw) << c.what;
        }
    }
}

TEST_F(RawCodec, DevelopsWithTheCameraWhiteBalance) {
    // Light that was grey reaches the sensor in the proportions of the
    // neutral the camera read; developed, it is grey again. Equal sensor
    // values under an uneven neutral were not grey light, and stay coloured.
    // A brighter surround of the same colour keeps the patch below white
    // once the brightness is set from the histogram.
    struct Case {
        const char* what;
        std::array<float, 3> neutral;
        std::array<double, 3> sensor;
        bool grey;
    } cases[] = {
        {"daylight", {0.5f, 1.0f, 0.7f}, {0.2, 0.4, 0.28}, true},
        {"tungsten", {0.8f, 1.0f, 0.35f}, {0.32, 0.4, 0.14}, true},
        {"even neutral", {1.0f, 1.0f, 1.0f}, {0.3, 0.3, 0.3}, true},
        {"equal values under daylight", {0.5f, 1.0f, 0.7f}, {0.3, 0.3, 0.3}, false},
    };
    for (const Case& c : cases) {
        DngLayout layout;
        layout.asShotNeutral = c.neutral;
        layout.scene = [&](int x, int y) {
            const bool patch = x >= 16 && x < 48 && y >= 12 && y < 36;
            // The surround stays within the sensor's range: the largest channel is 0.4 * 2.2 =
            // 0.88. Clipping would change its colour proportions.
            const double gain = patch ? 1.0 : 2.2;
            return std::array<double, 3>{c.sensor[0] * gain, c.sensor[1] * gain, c.sensor[2] * gain};
        };
        auto decoded = decodeImageData(dng(layout), "grey.dng");
        ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.error();
        const Bitmap& pixels = *decoded->bitmap;
        ASSERT_EQ(pixels.width(), 64) << c.what;
        ASSERT_EQ(pixels.height(), 48) << c.what;
        // The area measured lies 4 pixels inside the patch on every side, so interpolation at its
        // border does not mix in the brighter surround.
        const AverageColour mean = average(pixels, 20, 16, 44, 32);
        // The patch must be neither nearly black nor nearly white, because at either end the
        // channels meet and any colour would pass for grey.
        EXPECT_GT(mean.g, 30) << c.what;
        EXPECT_LT(mean.g, 250) << c.what;
        // The larger distance of red or blue from green. It has to be below 4 for grey and above
        // 20 for coloured, and the gap keeps borderline results from passing as either.
        const double spread = std::max(std::abs(mean.r - mean.g), std::abs(mean.b - mean.g));
        if (c.grey) {
            EXPECT_LT(spread, 4) << c.what << ": " << mean.r << " " << mean.g << " " << mean.b;
        } else {
            EXPECT_GT(spread, 20) << c.what << ": " << mean.r << " " << mean.g << " " << mean.b;
        }
    }
}

TEST_F(RawCodec, ReportsItsOrientationAndKeepsThePixelsAsStored) {
    // A bright block in the stored top-left corner; the rest is dark grey.
    DngLayout base;
    base.scene = [&](int x, int y) {
        const double level = x < 16 && y < 12 ? 0.9 : 0.1;
        // The channels keep the proportions 0.5, 1 and 0.7, and only the level differs, so green
        // serves as the brightness in the checks below.
        return std::array<double, 3>{level * 0.5, level, level * 0.7};
    };
    // The flags say where the stored top-left corner ends up in the upright picture. Orientation 6
    // is a quarter turn clockwise and takes it to the top right, 3 is a half turn to the bottom
    // right, and 8 takes it to the bottom left.
    struct Case {
        int exif;
        Orientation orientation;
        bool blockOnRight, blockAtBottom;
    } cases[] = {
        {1, Orientation::up, false, false},
        {3, Orientation::down, true, true},
        {6, Orientation::right, true, false},
        {8, Orientation::left, false, true},
    };
    for (const Case& c : cases) {
        DngLayout layout = base;
        layout.orientation = c.exif;
        const auto bytes = dng(layout);
        auto info = readImageInfoData(bytes, "turned.dng");
        ASSERT_TRUE(info.ok()) << info.error();
        EXPECT_EQ(info->format, ImageFormat::raw);
        // The size is the stored one, 64 x 48, also for quarter turns, after which the upright
        // picture is 48 x 64.
        EXPECT_EQ(info->storedWidth, 64);
        EXPECT_EQ(info->storedHeight, 48);
        EXPECT_EQ(info->metadata.orientation, c.orientation) << c.exif;
        auto decoded = decodeImageData(bytes, "turned.dng");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->metadata.orientation, c.orientation) << c.exif;
        ASSERT_EQ(decoded->bitmap->width(), 64) << "pixels stay as stored";
        // The block is looked for in the top-left corner for every orientation. If the decoder
        // turned the pixels itself, the turn applied below would come on top of it.
        EXPECT_GT(test::at(*decoded->bitmap, 4, 4).g, test::at(*decoded->bitmap, 60, 44).g + 60) << c.exif;
        const Bitmap upright = applyOrientation(*decoded->bitmap, decoded->metadata.orientation);
        // For orientation 6 the upright picture is 48 x 64, so the block is probed at (44, 4) and
        // the opposite corner at (3, 59).
        const int x = c.blockOnRight ? upright.width() - 4 : 4, y = c.blockAtBottom ? upright.height() - 4 : 4;
        EXPECT_GT(test::at(upright, x, y).g, 150) << c.exif;
        EXPECT_LT(test::at(upright, upright.width() - 1 - x, upright.height() - 1 - y).g, 100) << c.exif;
    }
}

TEST_F(RawCodec, ServesItsEmbeddedPreviewOnlyWhenAskedAndLargeEnough) {
    // The preview is blue; the raw data is grey: which one answered shows.
    DngLayout layout;
    layout.width = 128;
    // The raw picture is twice as wide and high as its preview and has the same 4:3 shape, so size
    // alone decides whether the preview may be used.
    layout.height = 96;
    layout.previewJpeg = solidJpeg(64, 48, {20, 40, 230, 255});
    layout.previewWidth = 64;
    layout.previewHeight = 48;
    layout.orientation = 6;
    const auto bytes = dng(layout);
    // The side asked for is compared with the longer side. The 64 x 48 preview can shrink to 16 x
    // 12 for 16, but half of it would be 32 for 40, so it stays whole. 64 is just enough and 65 is
    // one too many. That last case develops the raw data to 64 x 48, the same size as the preview,
    // so only the colour tells them apart.
    struct Case {
        int minSide;
        int scale;
        bool preview;
        int width, height;
    } cases[] = {
        {0, 1, false, 128, 96},                           // edits and exports develop the raw data
        {16, 1, true, 16, 12},                            // as small as the DCT allows, still covering 16
        {40, 2, true, 64, 48},                            // the scale does not shrink a preview below the side asked
        {64, 1, true, 64, 48},   {65, 2, false, 64, 48},  // too small: the raw data is developed at half size
        {500, 4, false, 32, 24},
    };
    for (const Case& c : cases) {
        DecodeOptions options;
        options.rawPreviewMinSide = c.minSide;
        options.scaleDenominator = c.scale;
        auto decoded = decodeImageData(bytes, "preview.dng", options);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // The stored size is that of the raw picture even when the pixels came from the smaller
        // preview.
        EXPECT_EQ(decoded->storedWidth, 128);
        EXPECT_EQ(decoded->storedHeight, 96);
        EXPECT_EQ(decoded->metadata.orientation, Orientation::right) << "the raw's orientation holds for its preview";
        ASSERT_EQ(decoded->bitmap->width(), c.width) << c.minSide;
        ASSERT_EQ(decoded->bitmap->height(), c.height) << c.minSide;
        // The centre pixel shows the source: clearly blue for the preview, and nearly equal red
        // and blue for the developed scene.
        const test::Rgba centre = test::at(*decoded->bitmap, c.width / 2, c.height / 2);
        if (c.preview) {
            EXPECT_TRUE(centre.b > 200 && centre.r < 60) << c.minSide << ": not the preview";
        } else {
            EXPECT_LT(std::abs(int(centre.b) - int(centre.r)), 8) << c.minSide << ": not the developed grey";
        }
    }
}

TEST_F(RawCodec, AFileIsReadAsItsBytesAre) {
    // Files past the first read of a header are read in their parts (LibRaw
    // and Exiv2 on the open file): they must say what their bytes say, also
    // when the first directory lies far into the file, after a large preview.
    struct Case {
        int width;
        int previewWidth;
        bool directoryPastTheHead;
    } cases[] = {{64, 64, false}, {512, 64, false}, {2048, 1024, true}};
    for (const Case& c : cases) {
        const int width = c.width;
        DngLayout layout;
        layout.width = width;
        layout.height = width * 3 / 4;
        layout.orientation = 8;
        layout.previewWidth = c.previewWidth;
        layout.previewHeight = c.previewWidth * 3 / 4;
        JpegEncodeOptions fine;
        // Top quality and a photo-like picture keep the JPEG large. A flat colour would compress
        // so well that the directory would still lie near the start.
        fine.quality = 100;
        layout.previewJpeg = encodeJpeg(*test::photoLike(layout.previewWidth, layout.previewHeight), fine).value();
        const std::string path = dir_.file("IMG_" + std::to_string(width) + ".DNG");
        // Written directly to a named file, because this test needs the path as well as the bytes.
        // The bytes are then read from that file, so the two routes differ only in how the data is
        // reached.
        ASSERT_TRUE(test::writeDng(path, layout));
        const auto bytes = bytesOf(testing::readFile(path));
        // A TIFF header keeps the offset of its first directory in bytes 4 to 7. They are put
        // together here with the lowest byte first.
        const uint32_t firstDirectory =
            uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
        // Checks the fixture and not the decoder: if the directory did not lie beyond 262144 bytes
        // in the large case, the test would pass without trying what it is meant for.
        ASSERT_EQ(firstDirectory > 256 * 1024, c.directoryPastTheHead) << firstDirectory;
        auto fromFile = readImageInfo(path);
        auto fromBytes = readImageInfoData(bytes, path);
        ASSERT_TRUE(fromFile.ok()) << fromFile.error();
        ASSERT_TRUE(fromBytes.ok()) << fromBytes.error();
        EXPECT_EQ(fromFile->format, ImageFormat::raw);
        EXPECT_EQ(fromFile->storedWidth, width);
        EXPECT_EQ(fromFile->storedHeight, fromBytes->storedHeight);
        EXPECT_EQ(fromFile->metadata.orientation, Orientation::left);
        EXPECT_EQ(fromFile->metadata.captureTime, fromBytes->metadata.captureTime);
        EXPECT_EQ(fromFile->metadata.exif, fromBytes->metadata.exif) << width;
        DecodeOptions preview;
        // Each preview is at least 64 pixels wide, so a side of 48 can be served from it, and
        // embeddedPreview has to confirm below that it was.
        preview.rawPreviewMinSide = 48;
        auto decodedFile = decodeImageFile(path, preview);
        auto decodedBytes = decodeImageData(bytes, path, preview);
        ASSERT_TRUE(decodedFile.ok()) << decodedFile.error();
        ASSERT_TRUE(decodedBytes.ok()) << decodedBytes.error();
        EXPECT_TRUE(decodedFile->embeddedPreview) << width;
        EXPECT_EQ(decodedFile->storedWidth, width);
        EXPECT_EQ(decodedFile->metadata.orientation, Orientation::left);
        EXPECT_EQ(decodedFile->metadata.exif, decodedBytes->metadata.exif) << width;
        // The sizes must be equal before memcmp runs, because it reads the same number of bytes
        // from both bitmaps.
        ASSERT_EQ(decodedFile->bitmap->byteSize(), decodedBytes->bitmap->byteSize());
        EXPECT_EQ(std::memcmp(decodedFile->bitmap->data(), decodedBytes->bitmap->data(), decodedFile->bitmap->byteSize()), 0);
        // Developed from the file, as from its bytes.
        auto developedFile = decodeImageFile(path);
        auto developedBytes = decodeImageData(bytes, path);
        ASSERT_TRUE(developedFile.ok()) << developedFile.error();
        ASSERT_TRUE(developedBytes.ok()) << developedBytes.error();
        // With default options no preview may be used, so this pair compares the developed raw
        // data and not the embedded JPEG a second time.
        EXPECT_FALSE(developedFile->embeddedPreview);
        EXPECT_EQ(developedFile->metadata.orientation, Orientation::left);
        EXPECT_EQ(developedFile->metadata.captureTime, developedBytes->metadata.captureTime);
        ASSERT_EQ(developedFile->bitmap->byteSize(), developedBytes->bitmap->byteSize());
        EXPECT_EQ(std::memcmp(developedFile->bitmap->data(), developedBytes->bitmap->data(), developedFile->bitmap->byteSize()),
                  0)
            << width;
    }
}

TEST_F(RawCodec, APreviewShapedOtherwiseThanThePhotoIsNotUsed) {
    DngLayout layout;
    layout.previewJpeg = solidJpeg(64, 64, {20, 40, 230, 255});  // square, the photo is 4:3
    layout.previewWidth = 64;
    layout.previewHeight = 64;
    DecodeOptions options;
    // The preview's side of 64 is more than the 32 asked for, so its shape is the only reason left
    // to reject it.
    options.rawPreviewMinSide = 32;
    auto decoded = decodeImageData(dng(layout), "square.dng", options);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->bitmap->width(), 64);
    // The height decides: 48 is the raw picture's, while the square preview would have as many
    // rows as columns.
    EXPECT_EQ(decoded->bitmap->height(), 48);
}

TEST_F(RawCodec, CarriesTheCameraTagsAndNotTheRawLayoutToAnExport) {
    DngLayout layout;
    layout.model = "Model Seven";
    auto decoded = decodeImageData(dng(layout), "tagged.dng");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // 19849 whole days of 86400 seconds, plus 25689 seconds for 07:08:09, make this value, with
    // the camera's time read as UTC.
    EXPECT_EQ(decoded->metadata.captureTime, 1714979289);  // 2024-05-06 07:08:09
    JpegEncodeOptions options;
    options.metadata = &decoded->metadata;
    auto jpeg = encodeJpeg(*decoded->bitmap, options);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error();
    // Exiv2 reads the exported JPEG directly, so the check does not depend on the metadata reader
    // of the code under test.
    auto image = Exiv2::ImageFactory::open(jpeg->data(), long(jpeg->size()));
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    // Gives an empty text for a tag that is not there, so one helper serves both the tags that
    // must be present and those that must be absent.
    const auto text = [&](const char* key) {
        auto found = exif.findKey(Exiv2::ExifKey(key));
        return found == exif.end() ? std::string() : found->toString();
    };
    EXPECT_EQ(text("Exif.Image.Model"), "Model Seven");
    EXPECT_EQ(text("Exif.Image.Make"), "Brimlux");
    EXPECT_EQ(text("Exif.Image.DateTime"), "2024:05:06 07:08:09");
    // These tags describe how the raw file stores its samples. In a JPEG they would be wrong:
    // strip offsets, for example, would point to places in another file.
    for (const char* layout : {"Exif.Image.DNGVersion", "Exif.Image.ColorMatrix1", "Exif.Image.AsShotNeutral",
                               "Exif.Image.SubIFDs", "Exif.Image.CFAPattern", "Exif.Image.StripOffsets"})
        EXPECT_EQ(text(layout), "") << layout;
}

TEST_F(RawCodec, ScaledDevelopsCoverTheirShare) {
    const auto bytes = dng({});
    for (int n : {1, 2, 4, 8}) {
        DecodeOptions options;
        options.scaleDenominator = n;
        auto decoded = decodeImageData(bytes, "scaled.dng", options);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // The expected size is rounded up, so a partly covered block still counts. For n = 8 this
        // is (64 + 7) / 8 = 8 wide and (48 + 7) / 8 = 6 high.
        EXPECT_EQ(decoded->bitmap->width(), (64 + n - 1) / n) << n;
        EXPECT_EQ(decoded->bitmap->height(), (48 + n - 1) / n) << n;
        EXPECT_EQ(decoded->storedWidth, 64);
    }
}

TEST_F(RawCodec, DamagedOrLyingFilesAreRefusedNamingThem) {
    const auto whole = dng({});
    DngLayout huge;
    // 60000 x 40000 is 2.4 billion pixels, far above the limit of 200 million used below.
    huge.claimedWidth = 60000;
    huge.claimedHeight = 40000;
    DngLayout lying;  // within the pixel limit, far beyond what its bytes hold
    // 12 million pixels pass that limit, so only a comparison with the data really present can
    // expose the claim.
    lying.claimedWidth = 4000;
    lying.claimedHeight = 3000;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The last case uses an intact file of 64 x 48 = 3072 pixels and lowers the limit to 1000,
        // so the limit alone has to cause its refusal.
        uint64_t maxPixels;
        const char* says;
    } cases[] = {
        {"cut short", {whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)}, 200'000'000, "camera raw"},
        {"a header and nothing after", {whole.begin(), whole.begin() + 600}, 200'000'000, ""},
        {"a RAF signature and zeros", bytesOf("FUJIFILMCCD-RAW " + std::string(2000, '\0')), 200'000'000, "camera raw"},
        {"an absurd size", dng(huge), 200'000'000, "too large"},
        {"more pixels than its bytes hold", dng(lying), 200'000'000, "damaged"},
        {"more pixels than allowed", whole, 1000, "too large"},
    };
    for (const Case& c : cases) {
        DecodeOptions options;
        options.maxPixels = c.maxPixels;
        auto decoded = decodeImageData(c.bytes, "bad.dng", options);
        ASSERT_FALSE(decoded.ok()) << c.what;
        // rfind with position 0 matches only at the very start, so the message must begin with the
        // file's name and not just contain it.
        EXPECT_EQ(decoded.error().rfind("bad.dng: ", 0), 0u) << c.what << ": " << decoded.error();
        EXPECT_NE(decoded.error().find(c.says), std::string::npos) << c.what << ": " << decoded.error();
        // Asks for a preview of any size. That route must refuse the file as well, instead of
        // getting around the size and damage checks.
        options.rawPreviewMinSide = 1;
        EXPECT_FALSE(decodeImageData(c.bytes, "bad.dng", options).ok()) << c.what;
        // Read from the file, the same refusal, naming it.
        const std::string path = dir_.file("bad.dng");
        // The same path is written anew for each case, so every file is judged under the same
        // name.
        testing::writeFile(path, c.bytes);
        // 0 develops the raw data and 1 allows the preview, so both routes are tried from the file
        // as they were from memory.
        for (int minSide : {0, 1}) {
            options.rawPreviewMinSide = minSide;
            auto fromFile = decodeImageFile(path, options);
            ASSERT_FALSE(fromFile.ok()) << c.what;
            EXPECT_EQ(fromFile.error().rfind(path + ": ", 0), 0u) << c.what << ": " << fromFile.error();
        }
    }
}

}  // namespace
}  // namespace brimlux::imaging
