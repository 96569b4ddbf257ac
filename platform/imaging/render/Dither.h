// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace brimlux::imaging {

// The final 8-bit write truncates v · 255 + t, where t comes from a fixed 8 × 8
// ordered-dither pattern instead of being 0.5: a smooth ramp (a vignette over
// flat grey, a sky) that rounding would cut into one-level rings leaves, on
// average over each 8 × 8 cell, its own value instead. Each result is still
// one of the two levels around the value, so it is never more than a level
// from rounding, and a value already on a level stays there (t lies within
// (1/128, 1)). The pattern is anchored to working-space pixel positions,
// so the same picture gives the same bytes whatever the tiles, threads or bands.

/// Bayer's 8 × 8 index matrix, rows from y = 0 upwards.
inline constexpr uint8_t kDitherIndex[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

/// The threshold added before truncating at working-space pixel (x, y). The
/// thresholds sit a third of 1/512 off the multiples of 1/128: values made from
/// 8-bit levels by halving and the like land on those multiples, where the last
/// bit of float noise between two tilings of one render would tip the byte.
inline float ditherThreshold(int x, int y) { return (float(kDitherIndex[y & 7][x & 7]) + 0.5f) / 64.f + 1.f / 1536.f; }

/// v in [0, 1] (clamped; NaN gives 0) to a byte with the threshold t.
inline uint8_t ditheredByte(float v, float t) {
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return uint8_t(v * 255.f + t);
}

}  // namespace brimlux::imaging
