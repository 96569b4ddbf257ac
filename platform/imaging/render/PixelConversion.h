// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace brimlux::imaging {

/// Opaque 8-bit RGBA pixels to float planes as stored values / 255 (device RGB),
/// alpha 1, vectorised. Exactly float(v) / 255.f for every value, like the
/// scalar path.
void unpackOpaqueDevice(const uint8_t* rgba, float* r, float* g, float* b, float* a, int count);

}  // namespace brimlux::imaging
