// SPDX-License-Identifier: MIT
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging::testing {

/// An RGB profile with sRGB's tone curve and white point and the given
/// primaries (x, y of red, green, blue), as LittleCMS writes it.
inline std::vector<uint8_t> rgbProfile(const cmsCIExyYTRIPLE& primaries) {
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

inline const cmsCIExyYTRIPLE displayP3 = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
inline const cmsCIExyYTRIPLE srgbPrimaries = {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};

/// What LittleCMS makes of one colour going from `profile` to its own sRGB.
inline std::array<uint8_t, 3> inSrgb(const std::vector<uint8_t>& profile, std::array<uint8_t, 3> colour) {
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

/// An opaque 16 x 16 picture of one colour.
inline Bitmap flat(std::array<uint8_t, 3> colour) {
    Bitmap bitmap(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
        }
    return bitmap;
}

/// A JPEG of `bitmap` carrying `profile` (none when empty) instead of our sRGB tag.
inline std::vector<uint8_t> jpegTagged(const Bitmap& bitmap, const std::vector<uint8_t>& profile) {
    auto jpeg = encodeJpeg(bitmap, {100}).value();
    // In place of the encoder's own sRGB tag (an APP2 among the first segments).
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda;) {
        const size_t end = at + 2 + size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (jpeg[at + 1] != 0xe2) {
            at = end;
            continue;
        }
        jpeg.erase(jpeg.begin() + std::ptrdiff_t(at), jpeg.begin() + std::ptrdiff_t(end));
        break;
    }
    if (profile.empty()) return jpeg;
    // Marker, length, the tag with its zero, then piece 1 of 1.
    const size_t length = 2 + 12 + 2 + profile.size();
    std::vector<uint8_t> segment = {
        0xff, 0xe2, uint8_t(length >> 8), uint8_t(length), 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    segment.insert(segment.end(), profile.begin(), profile.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

}  // namespace brimlux::imaging::testing
