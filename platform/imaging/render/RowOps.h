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

}  // namespace brimlux::imaging::rowops
