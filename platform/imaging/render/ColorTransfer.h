// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace brimlux::imaging {

/// The sRGB transfer, mirrored for negative values.
float srgbToLinear(float v);
float linearToSrgb(float v);

/// 256-entry tables from an 8-bit value to float: v / 255, and sRGB-decoded v / 255.
const float* unitTable();
const float* srgbToLinearTable();

/// The final 8-bit write: clamp to [0, 1], round to nearest.
inline uint8_t toByte(float v) {
    if (!(v > 0.f)) return 0;  // also NaN
    if (v >= 1.f) return 255;
    return uint8_t(v * 255.f + 0.5f);
}

}  // namespace brimlux::imaging
