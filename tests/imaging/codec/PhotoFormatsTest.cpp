// SPDX-License-Identifier: MIT
// WebP, AVIF, JPEG XL and TIFF photos, each made by its format's own encoder,
// read with the same care as JPEG: orientation, capture time, alpha, 16-bit
// samples, colour profiles, scaled decodes and damaged files.
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/Orientation.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/imaging/codec/ColourFixtures.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using test::FormatFixture;
using testing::meanAbsoluteError;

// Runs one set of decode checks over several photo formats, then checks layouts that concern only
// some of them. A test fills a FormatFixture with known pixels and metadata, has it encoded, and
// compares what decodeImageData, decodeImageFile or readImageInfo returns with the source. The
// parameter supplies the expected format, the name looked for in error messages and the tolerance
// for pixel differences. A missing encoder leads to a skip, so a machine without the tools does
// not report failures.
struct Format {
    ImageFormat format;
    const char* name;
    const char* extension;
    double lossyError;  // the mean error its encoder leaves on flat quadrants
};

// TIFF has a tolerance of 0.0, so its pixels must come back exactly wherever lossyError alone is
// the limit. The name must match the text the decoder puts in its errors, because the damaged-file
// test searches for it.
const Format kFormats[] = {
    {ImageFormat::webp, "WebP", "webp", 6.0},
    {ImageFormat::avif, "AVIF", "avif", 6.0},
    {ImageFormat::jxl, "JPEG XL", "jxl", 4.0},
    {ImageFormat::tiff, "TIFF", "tif", 0.0},
};

// Every TEST_P below runs once for each entry of kFormats, with GetParam() giving the current
// entry.
class PhotoFormats : public ::testing::TestWithParam<Format> {
protected:
    /// The fixture in this test's format, or skips the test when its encoder is missing.
    std::vector<uint8_t> make(const FormatFixture& fixture) {
        // GTEST_SKIP returns from the function it stands in, so a skip here would not end the
        // test. The reason is stored instead and empty bytes are returned, which MAKE_OR_SKIP
        // turns into a skip.
        std::string whyNot;
        auto bytes = test::encodeFixture(GetParam().format, fixture, whyNot);
        if (bytes.empty()) skipped = whyNot;
        return bytes;
    }
    std::string skipped;  // why the fixture could not be made
};

// A macro rather than a function, because GTEST_SKIP has to expand inside the test body to leave
// it. It also declares the bytes as a constant in the caller's scope, so it needs to stand as a
// statement of its own, not as the body of an if.
#define MAKE_OR_SKIP(bytes, fixture)  \
    const auto bytes = make(fixture); \
    if (bytes.empty()) GTEST_SKIP() << skipped;

TEST_P(PhotoFormats, IsSniffedByContentAndDecodedAtFullAndScaledSize) {
    FormatFixture fixture;
    fixture.straight = test::quadrants(64, 32);
    MAKE_OR_SKIP(file, fixture);
    EXPECT_EQ(sniffFormat(file), GetParam().format);

    const auto decoded = decodeImageData(file, "photo");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->format, GetParam().format);
    EXPECT_EQ(decoded->storedWidth, 64);
    EXPECT_EQ(decoded->storedHeight, 32);
    // The comparison has to allow equality: with TIFF's tolerance of 0.0, a strict less-than would
    // fail even on a perfect decode.
    EXPECT_LE(meanAbsoluteError(*decoded->bitmap, fixture.straight), GetParam().lossyError);

    // Both sides divide evenly by each n, giving 32 x 16, 16 x 8 and 8 x 4, so rounding plays no
    // part here.
    for (int n : {2, 4, 8}) {
        SCOPED_TRACE(n);
        DecodeOptions scaled;
        scaled.scaleDenominator = n;
        const auto small = decodeImageData(file, "photo", scaled);
        ASSERT_TRUE(small.ok()) << small.error();
        // The stored size describes the file and must not shrink with the scaled bitmap.
        EXPECT_EQ(small->storedWidth, 64);
        EXPECT_EQ(small->bitmap->width(), 64 / n);
        EXPECT_EQ(small->bitmap->height(), 32 / n);
        // The quadrants' colours survive the reduction (one from each corner).
        EXPECT_NEAR(small->bitmap->pixel(0, 0)[0], 220, 10);
        // The last pixel of the reduced picture, for example (15, 7) at n = 4, lies in the
        // quadrant opposite to (0, 0). Checking both corners shows that the whole picture was
        // reduced and not just cropped.
        EXPECT_NEAR(small->bitmap->pixel(64 / n - 1, 32 / n - 1)[2], 240, 10);
    }

    // Named as something else, it is still what its bytes say.
    test::TempDir folder;
    // The .jpg name contradicts the content on purpose: a reader that trusted the extension would
    // report JPEG or fail.
    testing::writeFile(folder.file("misnamed.jpg"), file);
    const auto info = readImageInfo(folder.file("misnamed.jpg"));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->format, GetParam().format);
    EXPECT_EQ(info->storedWidth, 64);
    EXPECT_EQ(info->storedHeight, 32);
}

TEST_P(PhotoFormats, OrientationAndCaptureTimeComeFromItsMetadata) {
    FormatFixture fixture;
    fixture.straight = test::quadrants(64, 32);
    // EXIF orientation 6 asks for a quarter turn clockwise, which is Orientation::right in the
    // expectations below.
    fixture.exifOrientation = 6;
    fixture.dateTimeOriginal = "2023:07:14 09:30:05";
    MAKE_OR_SKIP(file, fixture);
    test::TempDir folder;
    // The file has no extension at all, so the format can only come from its bytes.
    testing::writeFile(folder.file("turned"), file);
    const auto decoded = decodeImageFile(folder.file("turned"));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const auto info = readImageInfo(folder.file("turned"));
    ASSERT_TRUE(info.ok()) << info.error();
    // libheif turns an AVIF by its own rotation boxes and ignores the EXIF
    // tag, as for HEIC; JPEG XL keeps the orientation in its codestream.
    const Orientation expected = GetParam().format == ImageFormat::avif ? Orientation::up : Orientation::right;
    // Reporting the turn for AVIF as well would make a caller apply it twice, since those pixels
    // arrive already turned.
    EXPECT_EQ(decoded->metadata.orientation, expected);
    EXPECT_EQ(info->metadata.orientation, expected);
    // 2023:07:14 09:30:05 taken as if it were UTC: 19552 whole days of 86400 seconds, plus 34205
    // seconds, make 1689327005. The camera's clock time is kept without any local time zone shift.
    EXPECT_EQ(decoded->metadata.captureTime, 1689327005);
    EXPECT_EQ(info->metadata.captureTime, 1689327005);
    EXPECT_FALSE(decoded->metadata.exif.empty());
    // Pixels come as stored, except that avifenc turns the EXIF tag into the
    // file's rotation box, which libheif applies.
    const Bitmap stored =
        GetParam().format == ImageFormat::avif ? applyOrientation(fixture.straight, Orientation::right) : fixture.straight;
    // The limit is 2 above the usual one, so in this test even TIFF is allowed a small difference.
    EXPECT_LE(meanAbsoluteError(*decoded->bitmap, stored), GetParam().lossyError + 2);

    // An export carries the camera's EXIF, its orientation reset.
    JpegEncodeOptions options;
    // The options hold a pointer to the metadata, so the decoded image has to stay alive until
    // encodeJpeg has run.
    options.metadata = &decoded->metadata;
    const auto exported = decodeImageData(encodeJpeg(*decoded->bitmap, options).value(), "exported.jpg");
    ASSERT_TRUE(exported.ok()) << exported.error();
    EXPECT_EQ(exported->metadata.captureTime, 1689327005);
    EXPECT_EQ(exported->metadata.orientation, Orientation::up);
}

TEST_P(PhotoFormats, AlphaIsKeptAndPremultiplied) {
    FormatFixture fixture;
    // With alpha 128, a red of 200 premultiplies to 200 * 128 / 255, about 100. A decoder that
    // left the colours straight would be off by about 100 in red, far outside the limit below.
    fixture.straight = *test::solid(64, 48, {200, 100, 50, 128});
    fixture.alpha = true;
    MAKE_OR_SKIP(file, fixture);
    const auto decoded = decodeImageData(file, "translucent");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // Alpha has one limit of 3.0 for all formats instead of the lossyError of each.
    EXPECT_LT(meanAbsoluteError(*decoded->bitmap, testing::premultipliedCopy(fixture.straight)), 3.0);
    EXPECT_NEAR(decoded->bitmap->pixel(10, 10)[3], 128, 2);
}

TEST_P(PhotoFormats, SixteenBitSamplesAreRoundedToEight) {
    FormatFixture fixture;
    fixture.straight = test::quadrants(64, 32);
    // The expectation is still the 8-bit source. For TIFF, with no tolerance, each deeper sample
    // has to reduce to exactly the value it came from.
    fixture.sixteenBits = true;
    MAKE_OR_SKIP(file, fixture);
    const auto decoded = decodeImageData(file, "deep");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_LE(meanAbsoluteError(*decoded->bitmap, fixture.straight), GetParam().lossyError);
}

TEST_P(PhotoFormats, ColoursOfItsProfileComeOutInSrgb) {
    // A strong colour is chosen because its numbers differ between Display P3 and sRGB. A decoder
    // that ignored the profile would return 190, 90, 70 unchanged.
    const std::array<uint8_t, 3> saturated = {190, 90, 70};
    FormatFixture fixture;
    fixture.straight = testing::flat(saturated);
    fixture.iccProfile = testing::rgbProfile(testing::displayP3);
    MAKE_OR_SKIP(file, fixture);
    const auto decoded = decodeImageData(file, "wide");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // The expected colour is computed from the same profile bytes that were embedded, so both
    // sides of the comparison start from one definition.
    const auto expected = testing::inSrgb(fixture.iccProfile, saturated);
    const uint8_t* pixel = decoded->bitmap->pixel(8, 8);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], expected[size_t(channel)], 4) << "channel " << channel;
}

TEST_P(PhotoFormats, DamagedFilesAreErrorsNamingTheFile) {
    FormatFixture fixture;
    fixture.straight = testing::gradientBitmap(96, 64);
    MAKE_OR_SKIP(file, fixture);
    const std::vector<uint8_t> half(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2));
    // Sixteen bytes must still be enough to recognise the format, because the error checked below
    // has to name it.
    const std::vector<uint8_t> head(file.begin(), file.begin() + 16);
    test::TempDir folder;
    for (const auto& [name, bytes] : {std::pair{"half", half}, std::pair{"head", head}}) {
        SCOPED_TRACE(name);
        // The path carries the right extension, and the error has to contain both this path and
        // the format's name.
        const std::string path = folder.file(std::string(name) + "." + GetParam().extension);
        testing::writeFile(path, bytes);
        const auto decoded = decodeImageFile(path);
        ASSERT_FALSE(decoded.ok());
        EXPECT_NE(decoded.error().find(path + ": "), std::string::npos) << decoded.error();
        EXPECT_NE(decoded.error().find(GetParam().name), std::string::npos) << decoded.error();
    }
    // Every cut is refused or decodes; none crashes.
    for (size_t length = 0; length < file.size(); length += 1 + length / 8) {
        // The step is 1 + length / 8: lengths 0 to 8 are all tried, then 10, 12, 14, 16, 19 and so
        // on. The start of the file, where the headers lie, is cut finely while the number of
        // decodes stays small for large files.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(length));
        const auto decoded = decodeImageData(cut, "cut");
        // A cut may leave enough data for a decoder to succeed. Such a result must still have the
        // full width, not a size made up from the part that was there.
        if (decoded.ok()) {
            EXPECT_EQ(decoded->bitmap->width(), 96);
        }
    }
}

TEST_P(PhotoFormats, AHeaderBeyondTheLimitIsRefusedBeforeDecoding) {
    FormatFixture fixture;
    fixture.straight = test::quadrants(64, 32);
    MAKE_OR_SKIP(file, fixture);
    DecodeOptions cap;
    // 2047 pixels, one fewer than the picture's 64 * 32 = 2048, so a limit that is off by one
    // would let the file through.
    cap.maxPixels = 64 * 32 - 1;
    const auto decoded = decodeImageData(file, "capped", cap);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("capped: too large: 64 x 32 pixels"), std::string::npos) << decoded.error();
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// The extension fits, while a name such as "JPEG XL" contains a space.
INSTANTIATE_TEST_SUITE_P(EachFormat, PhotoFormats, ::testing::ValuesIn(kFormats), [](const auto& info) {
    std::string name = info.param.extension;
    return name;
});

}  // namespace
}  // namespace brimlux::imaging

namespace brimlux::imaging {
namespace {

/// An animation made by `tool` from frames of flat colours, or empty when the tool is missing.
std::vector<uint8_t> animation(const char* tool, const std::string& options, const std::vector<test::Rgba>& colours) {
    if (!test::haveTool(tool)) return {};
    test::TempDir dir;
    std::string frames;
    for (size_t i = 0; i < colours.size(); ++i) {
        // The index keeps the frame names distinct, and the loop appends them to the command in
        // the order in which they are to play.
        const std::string frame = dir.file("frame" + std::to_string(i) + ".png");
        testing::writeFile(frame, encodePng(*test::solid(40, 24, colours[i])).value());
        frames += " '" + frame + "'";
    }
    const std::string out = dir.file("animation");
    // A failing command gives the same empty result as a missing tool, so the caller skips in both
    // cases.
    if (std::system((std::string(tool) + " " + options + frames + " -o '" + out + "' >/dev/null 2>&1").c_str()) != 0) return {};
    // The output has to be read into memory while dir is still in scope, because the file lives in
    // that temporary folder.
    const std::string bytes = testing::readFile(out);
    return {bytes.begin(), bytes.end()};
}

TEST(PhotoFormatLayouts, XmpComesWithTheAvifOrTiffPhotoAndItsExport) {
    const std::string packet =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    for (ImageFormat format : {ImageFormat::avif, ImageFormat::tiff}) {
        SCOPED_TRACE(int(format));
        FormatFixture fixture;
        fixture.straight = test::quadrants(64, 32);
        fixture.xmp = packet;
        std::string whyNot;
        const auto file = test::encodeFixture(format, fixture, whyNot);
        if (file.empty()) GTEST_SKIP() << whyNot;
        const auto decoded = decodeImageData(file, "rated");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // Only the property's name is searched for, so a packet that was rewritten on the way
        // still passes as long as the rating is in it.
        EXPECT_NE(decoded->metadata.xmp.find("Rating"), std::string::npos) << decoded->metadata.xmp;
        JpegEncodeOptions options;
        options.metadata = &decoded->metadata;
        const auto exported = decodeImageData(encodeJpeg(*decoded->bitmap, options).value(), "exported.jpg");
        ASSERT_TRUE(exported.ok()) << exported.error();
        EXPECT_NE(exported->metadata.xmp.find("Rating"), std::string::npos) << exported->metadata.xmp;
    }
}

// A grid of tiles is what phones write for large photos; each tile is a
// picture of its own that the derived grid names.
TEST(PhotoFormatLayouts, AnAvifGridIsOnePicture) {
    if (!test::haveTool("avifenc")) GTEST_SKIP() << "avifenc is not installed";
    test::TempDir dir;
    testing::writeFile(dir.file("in.png"), encodePng(test::quadrants(256, 128)).value());
    // Each of the 2 x 2 tiles is 128 x 64 pixels. The command's exit status is asserted, so a
    // failed encode is not mistaken for a decoder fault.
    ASSERT_EQ(std::system(("avifenc --speed 9 --min 0 --max 4 --grid 2x2 '" + dir.file("in.png") + "' '" + dir.file("grid.avif") +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    const auto decoded = decodeImageFile(dir.file("grid.avif"));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->format, ImageFormat::avif);
    // The comparison is with the whole 256 x 128 picture. A decoder that returned a single tile
    // would deliver only a quarter of it.
    EXPECT_LT(meanAbsoluteError(*decoded->bitmap, test::quadrants(256, 128)), 6.0);
}

TEST(PhotoFormatLayouts, AWebpAnimationIsItsFirstFrame) {
    // The frames differ clearly, red first and then blue, and the encoding is lossless, so the
    // exact colour below tells which frame was returned.
    const auto webp = animation("img2webp", "-lossless", {{230, 20, 20, 255}, {20, 20, 230, 255}});
    if (webp.empty()) GTEST_SKIP() << "img2webp is not installed";
    // The scaled decode is tried too, as it must pick the same frame and still report the unscaled
    // stored width.
    for (int n : {1, 2}) {
        DecodeOptions options;
        options.scaleDenominator = n;
        const auto decoded = decodeImageData(webp, "animated.webp", options);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->storedWidth, 40);
        EXPECT_EQ(decoded->bitmap->width(), 40 / n);
        EXPECT_EQ(test::at(*decoded->bitmap, 3, 3), (test::Rgba{230, 20, 20, 255}));
    }
}

}  // namespace
}  // namespace brimlux::imaging
