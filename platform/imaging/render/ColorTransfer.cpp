// SPDX-License-Identifier: MIT
#include "platform/imaging/render/ColorTransfer.h"

#include <array>
#include <cmath>

namespace brimlux::imaging {

// Converts single values between sRGB-encoded and linear light by working on the magnitude and
// restoring the sign, and serves byte-to-float tables held in function-local statics, each filled
// once on first use.
float srgbToLinear(float v) {
    const float a = std::fabs(v);
    const float r = a <= 0.04045f ? a / 12.92f : std::pow((a + 0.055f) / 1.055f, 2.4f);
    return v < 0 ? -r : r;
}

float linearToSrgb(float v) {
    const float a = std::fabs(v);
    const float r = a <= 0.0031308f ? 12.92f * a : 1.055f * std::pow(a, 1.f / 2.4f) - 0.055f;
    return v < 0 ? -r : r;
}

const float* unitTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = float(i) / 255.f;
        return t;
    }();
    return table.data();
}

// Filled through srgbToLinear, so a lookup gives exactly what a direct call on v / 255 would.
const float* srgbToLinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = srgbToLinear(float(i) / 255.f);
        return t;
    }();
    return table.data();
}

}  // namespace brimlux::imaging
