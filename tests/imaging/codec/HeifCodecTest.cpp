// SPDX-License-Identifier: MIT
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <optional>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "ColourFixtures.h"
#include "FileContents.h"
#include "platform/imaging/Orientation.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using testing::meanAbsoluteError;

heif_error appendToVector(heif_context*, const void* data, size_t size, void* userData) {
    auto* out = static_cast<std::vector<uint8_t>*>(userData);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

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
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int channels = request.withAlpha ? 4 : 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(plane + size_t(y) * size_t(stride) + size_t(x) * channels, request.straightRgba.pixel(x, y),
                            size_t(channels));
        if (!request.iccProfile.empty())
            heif_image_set_raw_color_profile(image, "prof", request.iccProfile.data(), request.iccProfile.size());
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        if (request.nclxPrimaries) {
            heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(*request.nclxPrimaries));
            heif_nclx_color_profile_set_transfer_characteristics(nclx, heif_transfer_characteristic_IEC_61966_2_1);
            heif_image_set_nclx_color_profile(image, nclx);
            // Without these the encoder leaves the numbers out of the file.
            options->output_nclx_profile = nclx;
            options->macOS_compatibility_workaround_no_nclx_profile = 0;
        }
        options->image_orientation = request.orientation;
        heif_image_handle* handle = nullptr;
        error = heif_context_encode_image(context, image, encoder, options, &handle);
        if (error.code == heif_error_Ok && !request.exif.empty())
            error = heif_context_add_exif_metadata(context, handle, request.exif.data(), int(request.exif.size()));
        heif_image_handle_release(handle);
        heif_nclx_color_profile_free(nclx);
        heif_writer writer{1, appendToVector};
        if (error.code == heif_error_Ok) error = heif_context_write(context, &writer, &out);
        if (error.code != heif_error_Ok) {
            whyNot = std::string("libheif could not encode the fixture: ") + error.message;
            out.clear();
        }
    }
    heif_encoding_options_free(options);
    heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

std::vector<uint8_t> exifWithOrientationAndDate(int orientation, const char* dateTimeOriginal) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = dateTimeOriginal;
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return {blob.begin(), blob.end()};
}

TEST(HeifCodec, DecodesUprightWithTheFilesOwnRotationAndReportsOrientationUp) {
    HeicRequest request;
    request.straightRgba = test::quadrants(64, 32);
    request.orientation = heif_orientation_rotate_90_cw;
    // Cameras repeat the rotation in EXIF; it must not be applied a second time.
    request.exif = exifWithOrientationAndDate(6, "2023:07:14 09:30:05");
    std::string whyNot;
    const auto heic = encodeHeic(request, whyNot);
    if (heic.empty()) GTEST_SKIP() << whyNot;
    ASSERT_EQ(sniffFormat(heic), ImageFormat::heic);

    const auto decoded = decodeImageData(heic, "rotated.heic");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->format, ImageFormat::heic);
    EXPECT_EQ(decoded->storedWidth, 32);
    EXPECT_EQ(decoded->storedHeight, 64);
    EXPECT_EQ(decoded->metadata.orientation, Orientation::up);
    EXPECT_EQ(decoded->metadata.captureTime, 1689327005);
    const Bitmap upright = applyOrientation(request.straightRgba, Orientation::right);
    EXPECT_LT(meanAbsoluteError(*decoded->bitmap, upright), 6.0);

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
    EXPECT_EQ(decoded->storedWidth, 64);
    EXPECT_EQ(decoded->storedHeight, 48);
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
        if (heic.empty()) GTEST_SKIP() << whyNot;
        auto decoded = decodeImageData(heic, "wide.heic");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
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
    cap.maxPixels = 64 * 32 - 1;
    const auto decoded = decodeImageData(heic, "capped.heic", cap);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("capped.heic: too large: 64 x 32 pixels"), std::string::npos) << decoded.error();
}

}  // namespace
}  // namespace brimlux::imaging
