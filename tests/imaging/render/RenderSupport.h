// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "tests/support/Fixtures.h"

namespace brimlux::test {

// Overrides the working space, which linearContext leaves at the default. Tile size and thread
// count go through unchanged, a 0 included.
inline imaging::Context deviceContext(int tileSize = 512, int threads = 0) {
    imaging::ContextOptions o;
    o.workingSpace = imaging::WorkingSpace::deviceRGB;
    o.tileSize = tileSize;
    o.maxThreads = threads;
    return imaging::Context(o);
}

inline imaging::Context linearContext() { return imaging::Context(imaging::ContextOptions{}); }

// Covers the image's whole extent, so the extent has to be finite.
inline imaging::BitmapPtr render(const imaging::Context& ctx, const imaging::Image& image) {
    return ctx.createBitmap(image, image.extent());
}

/// A filter by name with its input and numeric parameters set.
inline imaging::FilterPtr makeFilter(const char* name, const imaging::Image& input,
                                     std::initializer_list<std::pair<const char*, imaging::FilterValue>> params = {}) {
    // The filter is used without a check, so the name must be one that Filter knows. Parameters
    // are set after the input, in list order.
    auto f = imaging::Filter::named(name);
    f->setValue(imaging::kInputImageKey, input);
    for (const auto& [k, v] : params) f->setValue(k, v);
    return f;
}

}  // namespace brimlux::test
