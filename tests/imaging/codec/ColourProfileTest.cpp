// SPDX-License-Identifier: MIT
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/imaging/codec/ColourFixtures.h"
#include "tests/imaging/codec/PngFixtures.h"

namespace brimlux::imaging {
namespace {

using namespace testing;

// Checks that decoding brings colours into sRGB whether a picture carries a Display P3 profile, an
// sRGB one or none, and that encoded JPEGs carry a profile that means sRGB. The fixtures build the
// profiles and the tagged files, and inSrgb works out the expected numbers with LittleCMS. The
// first test goes from tagged file to pixels, the second from encoded JPEG back to its embedded
// profile.
TEST(ColourProfile, DecodedPhotosAreInSrgbWhateverProfileTheyCarry) {
    const std::array<uint8_t, 3> saturated = {190, 90, 70};
    const auto p3 = rgbProfile(displayP3);
    const auto srgb = rgbProfile(srgbPrimaries);
    const auto p3InSrgb = inSrgb(p3, saturated);
    // The point of converting: the same numbers mean a visibly redder red in Display P3.
    ASSERT_GT(p3InSrgb[0] - saturated[0], 10);
    ASSERT_GT(p3InSrgb[1], 0);  // and still inside sRGB, not clipped to its edge
    ASSERT_GT(p3InSrgb[2], 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::array<uint8_t, 3> expected;
        int tolerance;  // JPEG's rounding of a flat colour
    };
    const Bitmap colour = flat(saturated);
    // PNG is lossless, so a picture already in sRGB must come back with its exact numbers, while
    // the P3 one may be a step off from rounding in the conversion. A file without a profile
    // counts as sRGB.
    const Case cases[] = {
        {"p3.png", pngTagged(colour, p3), p3InSrgb, 1},         {"p3.jpg", jpegTagged(colour, p3), p3InSrgb, 3},
        {"srgb.png", pngTagged(colour, srgb), saturated, 0},    {"untagged.png", pngTagged(colour, {}), saturated, 0},
        {"untagged.jpg", jpegTagged(colour, {}), saturated, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decodeImageData(c.file, c.name);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        const uint8_t* pixel = decoded->bitmap->pixel(8, 8);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(int(pixel[channel]) - int(c.expected[size_t(channel)])), c.tolerance)
                << "channel " << channel << " is " << int(pixel[channel]);
    }
}

// The turned picture also gets an EXIF block for its orientation, so the profile has to be found
// with and without one.
TEST(ColourProfile, EncodedJpegsAreTaggedAsSrgbWithOrWithoutMetadata) {
    JpegEncodeOptions plain;
    JpegEncodeOptions turned;
    turned.orientation = Orientation::right;
    const auto srgb = rgbProfile(srgbPrimaries);
    for (const JpegEncodeOptions& options : {plain, turned}) {
        SCOPED_TRACE(int(options.orientation));
        const auto jpeg = encodeJpeg(flat({190, 90, 70}), options).value();
        const auto profile = codec::jpegIccProfile(jpeg);
        ASSERT_FALSE(profile.empty());
        // Read as sRGB: the same numbers as an sRGB profile gives them.
        for (std::array<uint8_t, 3> colour : {std::array<uint8_t, 3>{190, 90, 70}, {20, 200, 240}}) {
            // Two profiles can describe the same colours with different bytes, so they are
            // compared by the colours they give, within one step of rounding.
            const auto asTagged = inSrgb(profile, colour), asSrgb = inSrgb(srgb, colour);
            for (size_t channel = 0; channel < 3; ++channel) EXPECT_NEAR(asTagged[channel], asSrgb[channel], 1);
        }
        EXPECT_TRUE(decodeImageData(jpeg, "tagged.jpg").ok());
    }
}

}  // namespace
}  // namespace brimlux::imaging
