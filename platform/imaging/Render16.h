// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/Context.h"
#include "platform/imaging/Image.h"

namespace brimlux::imaging {

/// 16-bit RGBA pixels with unassociated alpha, rows top first, four samples a
/// pixel: a render kept at the precision its floats carry, for outputs that
/// go on to another editor.
struct Bitmap16 {
    int width = 0;
    int height = 0;
    bool opaque = true;  // every alpha sample is 65535
    std::vector<uint16_t> samples;

    const uint16_t* row(int y) const { return samples.data() + size_t(y) * size_t(width) * 4; }
};

/// Renders `image` over `rect` like Context::createBitmap, but each sample is
/// rounded to 16 bits (no dither: the levels are fine enough) and colour is
/// divided by alpha. Empty for an empty image or rectangle.
Bitmap16 renderBitmap16(const Context& context, const Image& image, const IRect& rect);

}  // namespace brimlux::imaging
