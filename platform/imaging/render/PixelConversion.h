// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/imaging/render/Node.h"

namespace brimlux::imaging {

/// Opaque 8-bit RGBA pixels to float planes as stored values / 255 (device RGB),
/// alpha 1, vectorised. Exactly float(v) / 255.f for every value, like the
/// scalar path.
void unpackOpaqueDevice(const uint8_t* rgba, float* r, float* g, float* b, float* a, int count);

/// Float planes of device RGB values (premultiplied) to 8-bit RGBA, the final
/// write: alpha clamped to [0, 1] and rounded; colour clamped to [0, alpha],
/// then v · 255 + threshold[i] truncated (see Dither.h) and held at the
/// alpha byte. NaN gives 0.
void packDeviceDithered(const float* r, const float* g, const float* b, const float* a, const float* threshold, uint8_t* rgba,
                        int count);

/// One row of an RGBA source (premultiplied, rows top first) over `extent`
/// into a span: `row` is the stored row for out.y, null when out.y is outside
/// the extent; pixels outside the extent come out transparent.
void unpackRgbaSpan(const uint8_t* row, const IRect& extent, bool opaque, WorkingSpace space, PixelSpan& out);

}  // namespace brimlux::imaging
