// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <optional>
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

using testing::meanAbsoluteError;

// Builds HEIC files in memory and checks that they decode to upright, premultiplied sRGB pixels,
// and that oversized or damaged ones are refused with a clear message. Tests that need a valid
// file fill a HeicRequest; encodeHeic encodes it with libheif, which hands the bytes to this
// callback, and decodeImageData or readImageInfo reads them back. An empty result means the
// fixture could not be made, and the test then skips itself with the reason. The damaged files
// come from stored bytes, so that test needs no encoder.
heif_error appendToVector(heif_context*, const void* data, size_t size, void* userData) {
    auto* out = static_cast<std::vector<uint8_t>*>(userData);
    // Adds to what is already there, so the file is complete even when libheif hands it over in
    // several pieces.
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// What encodeHeic puts into the file. The size is that of the bitmap. Without withAlpha the fourth
// byte of each pixel is dropped, and an empty block or unset primaries leave that part out. No
// test gives both a profile and primaries.
struct HeicRequest {
    Bitmap straightRgba;  // colour not premultiplied, as libheif takes it
    bool withAlpha = false;
    heif_orientation orientation = heif_orientation_normal;
    std::vector<uint8_t> exif;
    std::vector<uint8_t> iccProfile;
    std::optional<heif_color_primaries> nclxPrimaries;  // colour given by numbers instead
};

/// A HEIC file made with libheif's own HEVC encoder, or empty with `whyNot`
/// set when this machine has no such encoder.
std::vector<uint8_t> encodeHeic(const HeicRequest& request, std::string& whyNot) {
    const int w = request.straightRgba.width(), h = request.straightRgba.height();
    heif_context* context = heif_context_alloc();
    // Both start as null because the path without an encoder goes straight to the shared cleanup
    // at the end.
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    std::vector<uint8_t> out;
    heif_error error = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    if (error.code != heif_error_Ok) {
        whyNot = std::string("no HEVC encoder in libheif here: ") + error.message;
    } else {
        heif_encoder_set_lossy_quality(encoder, 95);
        const heif_chroma chroma = request.withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
        heif_image_create(w, h, heif_colorspace_RGB, chroma, &image);
        heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
        int stride = 0;
        // Rows may be padded, so the distance between them comes from libheif and is not taken to
        // be width times channels.
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int channels = request.withAlpha ? 4 : 3;
        // Copied pixel by pixel, as the bitmap has four bytes for each and the plane may have
        // three. With three channels and a stride of 192, pixel (2, 1) goes to byte 192 + 2 * 3 =
        // 198.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(plane + size_t(y) * size_t(stride) + size_t(x) * channels, request.straightRgba.pixel(x, y),
                            size_t(channels));
        if (!request.iccProfile.empty())
            heif_image_set_raw_color_profile(image, "prof", request.iccProfile.data(), request.iccProfile.size());
        // Allocated for every request but used only when primaries are given. The options then
        // point to it, so it must live until the picture is encoded.
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        if (request.nclxPrimaries) {
            heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(*request.nclxPrimaries));
            // The transfer curve is sRGB's in every case, so only the primaries can change the
            // colours.
            heif_nclx_color_profile_set_transfer_characteristics(nclx, heif_transfer_characteristic_IEC_61966_2_1);
            heif_image_set_nclx_color_profile(image, nclx);
            // Without these the encoder leaves the numbers out of the file.
            options->output_nclx_profile = nclx;
            options->macOS_compatibility_workaround_no_nclx_profile = 0;
        }
        // The pixels are handed over unturned; the rotation is recorded in the file for the reader
        // to apply.
        options->image_orientation = request.orientation;
        heif_image_handle* handle = nullptr;
        // EXIF is attached to an encoded picture through its handle, so it can be added only after
        // this call and before the file is written.
        error = heif_context_encode_image(context, image, encoder, options, &handle);
        if (error.code == heif_error_Ok && !request.exif.empty())
            error = heif_context_add_exif_metadata(context, handle, request.exif.data(), int(request.exif.size()));
        // The context keeps the encoded picture, so the handle is not needed for writing.
        heif_image_handle_release(handle);
        heif_nclx_color_profile_free(nclx);
        // The 1 is the version of the writer structure. The address of out, passed to the write
        // call, comes back to the callback as its userData.
        heif_writer writer{1, appendToVector};
        if (error.code == heif_error_Ok) error = heif_context_write(context, &writer, &out);
        if (error.code != heif_error_Ok) {
            whyNot = std::string("libheif could not encode the fixture: ") + error.message;
            // A write that failed halfway may have left some bytes in out. Callers take an empty
            // vector as the sign of failure, so they must go.
            out.clear();
        }
    }
    // Every path ends here, with or without an encoder, so each object is released in one place.
    heif_encoding_options_free(options);
    heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

// Makes a bare little-endian TIFF block. The orientation is a 16-bit value, the type EXIF gives
// that tag.
std::vector<uint8_t> exifWithOrientationAndDate(int orientation, const char* dateTimeOriginal) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = dateTimeOriginal;
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return {blob.begin(), blob.end()};
}

// A 64 x 32 picture with a clockwise quarter turn must come out as 32 x 64. Since the pixels are
// already turned, the orientation is reported as up, and a caller that applies it does not turn
// them again.
TEST(HeifCodec, DecodesUprightWithTheFilesOwnRotationAndReportsOrientationUp) {
    HeicRequest request;
    request.straightRgba = test::quadrants(64, 32);
    request.orientation = heif_orientation_rotate_90_cw;
    // Cameras repeat the rotation in EXIF; it must not be applied a second time.
    request.exif = exifWithOrientationAndDate(6, "2023:07:14 09:30:05");
    std::string whyNot;
    const auto heic = encodeHeic(request, whyNot);
    if (heic.empty()) GTEST_SKIP() << whyNot;
    // Confirms that the fixture is recognised as HEIC before anything is concluded from decoding
    // it.
    ASSERT_EQ(sniffFormat(heic), ImageFormat::heic);

    const auto decoded = decodeImageData(heic, "rotated.heic");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->format, ImageFormat::heic);
    EXPECT_EQ(decoded->storedWidth, 32);
    EXPECT_EQ(decoded->storedHeight, 64);
    EXPECT_EQ(decoded->metadata.orientation, Orientation::up);
    EXPECT_EQ(decoded->metadata.captureTime, 1689327005);
    // The expected picture is the source turned the same way by our own code. The error limit
    // leaves room for lossy coding.
    const Bitmap upright = applyOrientation(request.straightRgba, Orientation::right);
    EXPECT_LT(meanAbsoluteError(*decoded->bitmap, upright), 6.0);

    // readImageInfo takes a path, so the same bytes go to disk. Its size, orientation and time
    // must agree with the full decode.
    test::TempDir folder;
    testing::writeFile(folder.file("rotated.heic"), heic);
    const auto info = readImageInfo(folder.file("rotated.heic"));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->format, ImageFormat::heic);
    EXPECT_EQ(info->storedWidth, 32);
    EXPECT_EQ(info->storedHeight, 64);
    EXPECT_EQ(info->metadata.orientation, Orientation::up);
    EXPECT_EQ(info->metadata.captureTime, 1689327005);
}

// With alpha 128, the colour 200, 100, 50 becomes 100, 50, 25: for example 200 * 128 / 255 is
// about 100.4. A denominator of 4 turns 64 x 48 into 16 x 12.
TEST(HeifCodec, TranslucentHeicIsPremultipliedAndScaledByBoxes) {
    HeicRequest request;
    request.straightRgba = *test::solid(64, 48, {200, 100, 50, 128});
    request.withAlpha = true;
    std::string whyNot;
    const auto heic = encodeHeic(request, whyNot);
    if (heic.empty()) GTEST_SKIP() << whyNot;
    DecodeOptions quarter;
    quarter.scaleDenominator = 4;
    const auto decoded = decodeImageData(heic, "translucent.heic", quarter);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // The stored size stays that of the file, although the pixels come back at a quarter of it.
    EXPECT_EQ(decoded->storedWidth, 64);
    EXPECT_EQ(decoded->storedHeight, 48);
    // The error is infinite when sizes differ, so this also checks that the bitmap is 16 x 12.
    EXPECT_LT(meanAbsoluteError(*decoded->bitmap, *test::solid(16, 12, {100, 50, 25, 128})), 3.0);
}

TEST(HeifCodec, ColoursOfItsProfileOrItsNumbersComeOutInSrgb) {
    const std::array<uint8_t, 3> saturated = {190, 90, 70};
    const auto p3 = testing::rgbProfile(testing::displayP3);
    struct Case {
        const char* name;
        std::vector<uint8_t> profile;
        std::optional<heif_color_primaries> primaries;
        std::array<uint8_t, 3> expected;
    };
    // The first two cases describe the same P3 primaries, once by an ICC profile and once by a
    // number, so they share one expected colour. BT.709 has the same primaries as sRGB, so there
    // the numbers must stay as they were.
    const Case cases[] = {
        {"Display P3 profile", p3, std::nullopt, testing::inSrgb(p3, saturated)},
        {"Display P3 primaries", {}, heif_color_primaries_SMPTE_EG_432_1, testing::inSrgb(p3, saturated)},
        {"sRGB primaries", {}, heif_color_primaries_ITU_R_BT_709_5, saturated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeicRequest request;
        request.straightRgba = testing::flat(saturated);
        request.iccProfile = c.profile;
        request.nclxPrimaries = c.primaries;
        std::string whyNot;
        const auto heic = encodeHeic(request, whyNot);
        // Skipping leaves the whole test and not just this case; the cases that follow do not run.
        if (heic.empty()) GTEST_SKIP() << whyNot;
        auto decoded = decodeImageData(heic, "wide.heic");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // A point in the middle of the 16 x 16 picture stands for the whole, which is one flat
        // colour.
        const uint8_t* pixel = decoded->bitmap->pixel(8, 8);
        for (int channel = 0; channel < 3; ++channel)  // lossy coding of a flat colour
            EXPECT_NEAR(pixel[channel], c.expected[size_t(channel)], 4) << "channel " << channel;
    }
}

TEST(HeifCodec, OversizedHeicIsRefusedBeforeDecoding) {
    HeicRequest request;
    request.straightRgba = test::quadrants(64, 32);
    std::string whyNot;
    const auto heic = encodeHeic(request, whyNot);
    if (heic.empty()) GTEST_SKIP() << whyNot;
    DecodeOptions cap;
    // The picture has 64 * 32 = 2048 pixels and the cap is 2047, so it is refused for a single
    // pixel too many.
    cap.maxPixels = 64 * 32 - 1;
    const auto decoded = decodeImageData(heic, "capped.heic", cap);
    ASSERT_FALSE(decoded.ok());
    // The message must name the file and give the full size, so the user can tell which picture
    // was refused and why.
    EXPECT_NE(decoded.error().find("capped.heic: too large: 64 x 32 pixels"), std::string::npos) << decoded.error();
}

TEST(HeifCodec, ADerivedPictureOfAnItemThatIsNoPictureIsRefusedNotAnAbort) {
    // What the fuzzer made of small.heic: the primary item is an identity
    // derivation of item 1, whose type is no longer a picture's ("hvc0").
    // libheif 1.15 took the process down with an assertion on it.
    static const char file[] =
        "\x00\x00\x00\x1c\x66\x74\x79\x70\x68\x65\x69\x63\x00\x00\x00\x00\x6d\x69\x66\x31\x68\x65\x69\x63\x6d\x69\x61\x66\x00\x00"
        "\x01\xe4"
        "\x6d\x65\x74\x61\x00\x00\x00\x00\x00\x00\x00\x21\x68\x64\x6c\x72\x00\x00\x00\x00\x00\x00\x00\x00\x70\x69\x63\x74\x00\x00"
        "\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0e\x70\x69\x74\x6d\x00\x00\x00\x00\x00\x02\x00\x00\x00\x10\x69\x64\x61"
        "\x74\x00"
        "\x00\x00\x00\x00\x08\x00\x18\x00\x00\x00\x4c\x69\x6c\x6f\x63\x01\x00\x00\x00\x44\x40\x00\x03\x00\x01\x07\x00\x00\x00\x00"
        "\x00\x02"
        "\x08\x00\x01\x00\x00\x00\x00\x00\x00\x00\x34\x00\x02\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00"
        "\x08\x00"
        "\x03\x00\x00\x00\x00\x00\x00\x02\x3c\x00\x01\x00\x00\x00\x00\x00\x00\x00\x4c\x00\x00\x00\x4d\x69\x69\x6e\x66\x00\x00\x00"
        "\x00\x00"
        "\x03\x00\x00\x00\x15\x69\x6e\x66\x65\x02\x00\x00\x01\x00\x01\x00\x00\x68\x76\x63\x30\x00\x00\x00\x00\x15\x69\x6e\x66\x65"
        "\x02\x00"
        "\x00\x00\x00\x02\x00\x00\x69\x64\x65\x6e\x00\x00\x00\x00\x15\x69\x6e\x66\x65\x02\x00\x00\x01\x00\x03\x00\x00\x45\x78\x69"
        "\x66\x00"
        "\x00\x00\x00\xd8\x69\x70\x72\x70\x00\x00\x00\xb6\x69\x70\x63\x6f\x00\x00\x00\x76\x68\x76\x63\x43\x01\x03\x70\x00\x00\x00"
        "\x00\x00"
        "\x00\x00\x00\x00\x1e\xf0\x00\xfc\xfd\xf8\xf8\x00\x00\x0f\x03\x20\x00\x01\x00\x18\x40\x01\x0c\x01\xff\xff\x03\x70\x00\x00"
        "\x03\x00"
        "\x90\x00\x00\x03\x00\x00\x03\x00\x1e\xba\x02\x40\x21\x00\x01\x00\x2a\x42\x01\x01\x03\x70\x00\x00\x03\x00\x90\x00\x00\x03"
        "\x00\x00"
        "\x03\x00\x1e\xa0\x20\x81\x05\x96\xea\xae\x9a\xe6\xe0\x40\x40\xc0\x80\x00\x00\x03\x00\x80\x00\x00\x03\x00\x84\x22\x00\x01"
        "\x00\x06"
        "\x44\x01\xc1\x73\xc1\x89\x00\x00\x00\x14\x69\x73\x70\x65\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x00\x14"
        "\x69\x73"
        "\x70\x65\x00\x00\x00\x00\x00\x00\x00\x7a\x00\x00\x0f\x00\x00\x00\x00\x10\x70\x69\x78\x69\x00\x00\x00\x00\x03\x08\x08\x08"
        "\x00\x00"
        "\x00\x1a\x69\x70\x6d\x61\x00\x00\x00\x00\x00\x00\x00\x02\x00\x01\x02\x81\x02\x00\x02\x02\x03\x84\x00\x00\x00\x28\x69\x72"
        "\x65\x66"
        "\x00\x00\x00\x00\x00\x00\x00\x0e\x64\x69\x6d\x67\x00\x02\x00\x01\x00\x01\x00\x00\x00\x0e\x63\x64\x73\x63\x00\x03\x00\x01"
        "\x00\x02"
        "\x00\x00\x00\x88\x6d\x64\x61\x74\x00\x00\x00\x30\x00\x28\x01\xaf\xf8\x21\x32\xa6\xef\x5b\xe5\x40\xe1\x6d\xc5\x13\x7d\xd7"
        "\x16\xfe"
        "\xda\xbb\xed\x47\x86\x60\x48\x94\x58\xc3\x03\x04\xb0\x57\x13\x24\xfd\xfb\xd3\xc2\x45\x40\x05\x9b\xec\x52\x7f\x35\x5c\x00"
        "\x00\x00"
        "\x04\x00\x00\x00\x00\x49\x49\x2a\x00\x08\x00\x00\x00\x02\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x69\x87\x04"
        "\x00\x01"
        "\x00\x00\x00\x26\x00\x00\x00\x00\x00\x00\x00\x02\x00\x02\xa0\x04\x01\x00\x00\x00\x18\x00\x00\x00\x03\xa0\x04\x00\x01\x00"
        "\x00\x00"
        "\x08\x00\x00\x00\x00\x00\x00\x00";
    // The length is given explicitly because the data is full of zero bytes, the very first
    // included. The 1 taken off is the zero that ends the string literal.
    const std::vector<uint8_t> changedType(file, file + sizeof file - 1);
    // The same with its 'dimg' reference box three bytes short of what it
    // holds: libheif reads on past its end and meets the same assertion.
    std::vector<uint8_t> cutReference = changedType;
    // Finds the four letters of the box type. The length of a box stands in the four bytes before
    // its type, highest byte first, so the byte just before the match is the lowest one.
    const auto dimg = std::search(cutReference.begin(), cutReference.end(), std::begin("dimg"), std::end("dimg") - 1);
    // Without a match the write below would land in the last byte of the file and change something
    // else.
    ASSERT_NE(dimg, cutReference.end());
    // 0x0b is 11, three less than the 14 bytes the box really takes up.
    dimg[-1] = 0x0b;
    struct Case {
        const char* name;
        // Held by reference, so both vectors have to outlive the cases.
        const std::vector<uint8_t>& bytes;
        const char* why;
    };
    // Each case expects its own reason, so the test shows which check refused the file and not
    // merely that it was refused.
    const Case cases[] = {
        {"type.heic", changedType, "damaged HEIF (a derived picture is made of item 1, which is not a picture)"},
        {"reference.heic", cutReference, "damaged HEIF (its item references cannot be read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged bytes must still be taken for HEIC; otherwise they would be turned away as
        // another format without reaching the HEIF checks.
        ASSERT_EQ(sniffFormat(c.bytes), ImageFormat::heic);
        const auto decoded = decodeImageData(c.bytes, c.name);
        ASSERT_FALSE(decoded.ok());
        EXPECT_NE(decoded.error().find(std::string(c.name) + ": " + c.why), std::string::npos) << decoded.error();
    }
}

}  // namespace
}  // namespace brimlux::imaging
