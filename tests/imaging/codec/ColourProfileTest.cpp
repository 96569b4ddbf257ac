// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "PngFixtures.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging {
namespace {

/// An RGB profile with sRGB's tone curve and white point and the given
/// primaries (x, y of red, green, blue), as LittleCMS writes it.
std::vector<uint8_t> rgbProfile(const cmsCIExyYTRIPLE& primaries) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

const cmsCIExyYTRIPLE displayP3 = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
const cmsCIExyYTRIPLE srgbPrimaries = {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};

/// What LittleCMS makes of one colour going from `profile` to its own sRGB.
std::array<uint8_t, 3> inSrgb(const std::vector<uint8_t>& profile, std::array<uint8_t, 3> colour) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    std::array<uint8_t, 3> out{};
    cmsDoTransform(transform, colour.data(), out.data(), 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return out;
}

Bitmap flat(std::array<uint8_t, 3> colour) {
    Bitmap bitmap(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
        }
    return bitmap;
}

std::vector<uint8_t> jpegTagged(const Bitmap& bitmap, const std::vector<uint8_t>& profile) {
    auto jpeg = encodeJpeg(bitmap, {100}).value();
    if (profile.empty()) return jpeg;
    // Marker, length, the tag with its zero, then piece 1 of 1.
    const size_t length = 2 + 12 + 2 + profile.size();
    std::vector<uint8_t> segment = {0xff, 0xe2, uint8_t(length >> 8), uint8_t(length), 'I', 'C', 'C', '_', 'P', 'R',
                                    'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    segment.insert(segment.end(), profile.begin(), profile.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

std::vector<uint8_t> pngTagged(const Bitmap& bitmap, const std::vector<uint8_t>& profile) {
    auto png = encodePng(bitmap).value();
    if (profile.empty()) return png;
    uLongf packedSize = compressBound(uLong(profile.size()));
    std::vector<uint8_t> chunk = {'P', '3', 0, 0};  // name, then deflate
    chunk.resize(chunk.size() + packedSize);
    compress(chunk.data() + 4, &packedSize, profile.data(), uLong(profile.size()));
    chunk.resize(4 + packedSize);
    std::vector<uint8_t> tagged(png.begin(), png.begin() + 33);  // signature and IHDR
    testing::appendPngChunk(tagged, "iCCP", chunk);
    tagged.insert(tagged.end(), png.begin() + 33, png.end());
    return tagged;
}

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
    const Case cases[] = {
        {"p3.png", pngTagged(colour, p3), p3InSrgb, 1},
        {"p3.jpg", jpegTagged(colour, p3), p3InSrgb, 3},
        {"srgb.png", pngTagged(colour, srgb), saturated, 0},
        {"untagged.png", pngTagged(colour, {}), saturated, 0},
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

}  // namespace
}  // namespace brimlux::imaging
