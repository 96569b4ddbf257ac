// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace brimlux::engine::previewmix {

// The pixel loops of PreviewComposer, vectorised with runtime dispatch.
//
// A look's or the photo's layer keeps chain values packed in one 32-bit word
// per pixel: red and green in 11 bits, blue in 10, each over -1 .. 2, room for
// the sharpening's overshoot (the unsharp mask of intensity 0.5 keeps values of
// 0 .. 1 within -0.5 .. 1.5). Steps are 1/682 (1/341 for blue), so a value is
// off by at most 0.37/255: a mix stays within a level of the chain. A dust
// layer keeps four planes of 16-bit fixed point in steps of 1/8192: its alpha
// multiplies the whole backdrop and needs the finer steps.

inline constexpr float kScale = 8192.f;

/// Chain values of -1 .. 2 packed into a layer's words (value = kPackedLow + q · step).
inline constexpr float kPackedLow = -1.f;
inline constexpr float kPackedSpan = 3.f;

/// out[i] = the chain colour (r[i], g[i], b[i]) as a layer word, each channel
/// rounded to the nearest step and saturating at the ends of the range.
void pack(const float* r, const float* g, const float* b, uint32_t* out, int count);

/// out[i] = chain value in[i] as a dust layer value, rounded to nearest, saturating.
void quantize(const float* in, int16_t* out, int count);

/// The layers one mix reads; null where not used.
struct Sources {
    const uint32_t* look = nullptr;   // E(look(photo)), needed unless the strength is 0
    const uint32_t* photo = nullptr;  // E(photo), needed unless the strength is 1
    const int16_t* dust[4] = {};      // the faded overlay (premultiplied colour, alpha), or none
};

/// `count` opaque RGBA pixels: look · t + photo · (1 − t), then lightened by the
/// overlay and written as the chain's final 8-bit write does, with the pixels'
/// dither thresholds `threshold` (imaging's ditherThreshold of each position).
void compose(const Sources& sources, float t, const float* threshold, uint8_t* rgba, int count);

}  // namespace brimlux::engine::previewmix
