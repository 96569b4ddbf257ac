// SPDX-License-Identifier: MIT
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/imaging/Bitmap.h"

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

}  // namespace brimlux::imaging::testing
