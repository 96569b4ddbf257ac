// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace brimlux::engine::previewmix {

// The pixel loops of PreviewComposer, vectorised with runtime dispatch. Layers
// keep chain values as 16-bit fixed point: steps of 1/8192 (far below the
// 1/255 of the output) over -4 to 4, room for the sharpening's overshoot.

inline constexpr float kScale = 8192.f;

/// out[i] = chain value in[i] as a layer value, rounded to nearest, saturating.
void quantize(const float* in, int16_t* out, int count);

/// The planes one mix reads; null where not used.
struct Sources {
    const int16_t* look[3] = {};   // E(look(photo)), needed unless the strength is 0
    const int16_t* photo[3] = {};  // E(photo), needed unless the strength is 1
    const int16_t* dust[4] = {};   // the faded overlay (premultiplied colour, alpha), or none
};

/// `count` opaque RGBA pixels: look · t + photo · (1 − t), then lightened by the
/// overlay and written as the chain's final 8-bit write does.
void compose(const Sources& sources, float t, uint8_t* rgba, int count);

}  // namespace brimlux::engine::previewmix
