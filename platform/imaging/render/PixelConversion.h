// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "Node.h"

namespace brimlux::imaging {

/// Opaque 8-bit RGBA pixels to float planes as stored values / 255 (device RGB),
/// alpha 1, vectorised. Exactly float(v) / 255.f for every value, like the
/// scalar path.
void unpackOpaqueDevice(const uint8_t* rgba, float* r, float* g, float* b, float* a, int count);

/// One row of an RGBA source (premultiplied, rows top first) over `extent`
/// into a span: `row` is the stored row for out.y, null when out.y is outside
/// the extent; pixels outside the extent come out transparent.
void unpackRgbaSpan(const uint8_t* row, const IRect& extent, bool opaque, WorkingSpace space, PixelSpan& out);

}  // namespace brimlux::imaging
