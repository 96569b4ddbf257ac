// SPDX-License-Identifier: MIT
#include "platform/imaging/Render16.h"

#include <algorithm>
#include <atomic>

#include "platform/imaging/render/ColorTransfer.h"
#include "platform/imaging/render/Tile.h"

namespace brimlux::imaging {
namespace {

uint16_t toWord(float v) {
    if (!(v > 0.f)) return 0;  // also NaN
    if (v >= 1.f) return 65535;
    return uint16_t(v * 65535.f + 0.5f);
}

/// One tile's rows into `out` (top row of `target` first). Colour is clamped
/// to [0, alpha] as in the 8-bit write, then divided by alpha; in linear sRGB
/// the division comes first, so the transfer sees the colour itself.
bool writeTile16(const Tile& tile, WorkingSpace space, const IRect& target, Bitmap16& out) {
    const IRect& r = tile.rect();
    const bool linear = space == WorkingSpace::linearSRGB;
    bool opaque = true;
    for (int y = r.y; y < r.top(); ++y) {
        uint16_t* dst = out.samples.data() + (size_t(target.top() - 1 - y) * size_t(out.width) + size_t(r.x - target.x)) * 4;
        const float* planes[3] = {tile.row(0, y), tile.row(1, y), tile.row(2, y)};
        const float* A = tile.row(3, y);
        for (int i = 0; i < r.w; ++i, dst += 4) {
            const float a = std::min(1.f, std::max(0.f, A[i]));  // NaN gives 0
            const uint16_t alpha = toWord(a);
            dst[3] = alpha;
            opaque = opaque && alpha == 65535;
            if (alpha == 0) {
                dst[0] = dst[1] = dst[2] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float v = std::min(planes[c][i], a) / a;
                dst[c] = toWord(linear ? linearToSrgb(v) : v);
            }
        }
    }
    return opaque;
}

}  // namespace

Bitmap16 renderBitmap16(const Context& context, const Image& image, const IRect& rect) {
    Bitmap16 out;
    if (image.empty() || rect.empty() || rect.isInfinite()) return out;
    out.width = rect.w;
    out.height = rect.h;
    out.samples.resize(size_t(rect.w) * size_t(rect.h) * 4);
    std::atomic<bool> opaque{true};
    const WorkingSpace space = context.options().workingSpace;
    context.renderTiles(image, rect, [&](const Tile& tile) {
        if (!writeTile16(tile, space, rect, out)) opaque.store(false, std::memory_order_relaxed);
    });
    out.opaque = opaque.load();
    return out;
}

}  // namespace brimlux::imaging
