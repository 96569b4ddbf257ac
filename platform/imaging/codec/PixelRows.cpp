// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/PixelRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brimlux::imaging::codec {

// Converts RGBA rows between premultiplied and straight alpha, flattens them over white or drops
// their alpha, shrinks pictures by averaging n x n boxes, and checks sizes against a pixel limit.
// The row functions use integer arithmetic and keep no state between calls. boxReduce drives a
// BoxReducer, which gathers sums from rows fed top first, writes an output row when a box row is
// complete or the source ends, and gives up the result through take().
void premultiplyRow(uint8_t* p, int width) {
    for (int x = 0; x < width; ++x, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 0
        // clears the colour.
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * a + 127) / 255);
    }
}

void unpremultiplyRow(const uint8_t* in, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const unsigned a = in[3];
        if (a == 255) {
            std::copy(in, in + 4, out);
        } else if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else {
            // 100 at alpha 128 gives (25500 + 64) / 128 = 199, which premultiplies back to 100.
            // The cap catches colours above their alpha.
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::min(255u, (in[c] * 255u + a / 2) / a));
            out[3] = uint8_t(a);
        }
    }
}

bool overWhiteRow(const uint8_t* in, uint8_t* out, int width) {
    // Photos are opaque: a pass over the alpha bytes alone, which vectorises,
    // usually says there is nothing to lay on white.
    uint8_t alpha = 255;
    for (int x = 0; x < width; ++x) alpha &= in[size_t(x) * 4 + 3];
    if (alpha == 255) {
        if (out != in) std::memcpy(out, in, size_t(std::max(width, 0)) * 4);
        return false;
    }
    bool transparent = false;
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        // White shows through by 255 - alpha: colour 100 at alpha 128 becomes 100 + 127 = 227.
        // Alpha is read before out[3] is set, so working in place is fine.
        const unsigned clear = 255u - in[3];
        transparent |= clear != 0;
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::min(255u, in[c] + clear));
        out[3] = 255;
    }
    return transparent;
}

void dropAlphaRow(const uint8_t* rgba, uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        rgb[0] = rgba[0];
        rgb[1] = rgba[1];
        rgb[2] = rgba[2];
    }
}

Bitmap boxReduce(const Bitmap& source, int n) {
    if (n <= 1) return source;
    BoxReducer reducer(source.width(), source.height(), n);
    for (int y = 0; y < source.height(); ++y) reducer.addRow(source.row(y));
    return reducer.take();
}

BoxReducer::BoxReducer(int width, int height, int n)
    : width_(width),
      height_(height),
      n_(std::max(1, n)),
      out_((width + n_ - 1) / n_, (height + n_ - 1) / n_),
      sums_(size_t(out_.width()) * 4) {}

void BoxReducer::addRow(const uint8_t* row) {
    if (row_ >= height_) return;
    const int w = width_, n = n_, ow = out_.width();
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) sums_[size_t(x / n) * 4 + c] += row[size_t(x) * 4 + c];
    ++row_;
    if (row_ % n != 0 && row_ != height_) return;
    // The last box row covers only the rows left.
    const int oy = (row_ - 1) / n, rows = row_ - oy * n;
    uint8_t* dst = out_.row(oy);
    for (int ox = 0; ox < ow; ++ox) {
        // For 10 x 10 pixels and n = 4, the bottom right box covers 10 - 8 = 2 columns and 2 rows,
        // so its sums are divided by 4, not 16.
        const uint32_t count = uint32_t(std::min(w, (ox + 1) * n) - ox * n) * uint32_t(rows);
        for (int c = 0; c < 4; ++c) dst[size_t(ox) * 4 + c] = uint8_t((sums_[size_t(ox) * 4 + c] + count / 2) / count);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
}

Status checkImageSize(const std::string& name, int64_t width, int64_t height, uint64_t maxPixels) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return Status::failure(name + ": invalid size: " + size);
    // Both sides are positive here, so the casts keep their values; a count equal to the limit
    // passes.
    if (uint64_t(width) * uint64_t(height) > maxPixels)
        return Status::failure(name + ": too large: " + size + " (the limit is " + std::to_string(maxPixels) + ")");
    return {};
}

}  // namespace brimlux::imaging::codec
