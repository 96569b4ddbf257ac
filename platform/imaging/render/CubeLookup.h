// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/CubeData.h"

namespace brimlux::imaging {

/// Trilinear lookup of `count` opaque pixels (planes r, g, b in; the cube's red,
/// green, blue and alpha out), vectorised with gathers. Agrees with
/// CubeData::sample to float rounding; `count` may be any number.
void lookUpOpaque(const CubeData& cube, const float* r, const float* g, const float* b, float* outR, float* outG, float* outB,
                  float* outA, int count);

}  // namespace brimlux::imaging
