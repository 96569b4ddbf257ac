// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux::imaging::rowops {

// Row loops of the neighbourhood filters, vectorised with runtime dispatch to the
// best instruction set. Every element goes through the same vector arithmetic,
// the last partial vector too, so results never depend on where a row starts.

/// acc[i] += weight · src[i]
void addScaled(float* acc, const float* src, float weight, int count);
/// out[i] = orig[i] + intensity · (orig[i] − blurred[i])
void unsharp(float* out, const float* orig, const float* blurred, float intensity, int count);

/// out[i] = in[i] held within [lo, hi]; NaN gives lo.
void clampRow(float* out, const float* in, float lo, float hi, int count);
/// The lighten blend of premultiplied planes (PDF / W3C, as CILightenBlendMode):
/// out[i] = max(cs · ab, cb · as) + cs · (1 − ab) + cb · (1 − as).
void lightenRow(float* out, const float* cs, const float* as, const float* cb, const float* ab, int count);

/// The most taps dotTaps takes per output.
inline constexpr int kDotTaps = 16;
/// out[i] = Σ_k weights[i · kDotTaps + k] · src[start[i] + k] over k < kDotTaps,
/// for outputs whose taps are consecutive source pixels: the resampling's
/// horizontal pass. Weights past an output's own taps are 0, and src must be
/// readable (and finite) up to start[i] + kDotTaps.
void dotTaps(const float* src, const float* weights, const int* start, float* out, int count);

}  // namespace brimlux::imaging::rowops
