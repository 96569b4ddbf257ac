// SPDX-License-Identifier: MIT
#include "platform/photos/Resampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brimlux::photos {

namespace {

// Resamples bitmaps by area averaging, one axis at a time. areaTaps works out, for one axis, which
// source pixels each output pixel covers and their weights; resampleArea applies those weights
// across each row, then down the columns. scaledSize only computes dimensions and touches no
// pixels, while resampleArea takes whatever size it is given and does not keep the aspect itself.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

/// For each output pixel, the source pixels its footprint covers and by how much.
std::vector<Taps> areaTaps(int sourceLength, int targetLength) {
    const double scale = double(sourceLength) / targetLength;
    std::vector<Taps> taps(static_cast<size_t>(targetLength));
    for (int o = 0; o < targetLength; ++o) {
        const double a = o * scale, b = std::min((o + 1) * scale, double(sourceLength));
        const int first = std::clamp(int(std::floor(a)), 0, sourceLength - 1);
        // The end b is exclusive, hence the minus one. Going from 5 pixels to 2, output 0 spans 0
        // to 2.5 and takes pixels 0 to 2 with overlaps 1, 1 and 0.5.
        const int last = std::clamp(int(std::ceil(b)) - 1, first, sourceLength - 1);
        Taps& t = taps[size_t(o)];
        t.first = first;
        double total = 0;
        for (int i = first; i <= last; ++i) {
            const double overlap = std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i)));
            t.weights.push_back(float(overlap));
            total += overlap;
        }
        // Weights are scaled to sum to 1, so flat areas keep their value: 1, 1, 0.5 become 0.4,
        // 0.4, 0.2. Equal weights avoid dividing by zero.
        for (float& w : t.weights) w = total > 0 ? float(w / total) : 1.0f / float(t.weights.size());
    }
    return taps;
}

}  // namespace

PixelSize scaledSize(PixelSize source, PixelSize target, ContentMode mode) {
    // kMaximumSize is negative, so it leaves here with the source size.
    if (target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0) return source;
    const double sx = double(target.width) / source.width, sy = double(target.height) / source.height;
    // For 4000 x 3000 into 200 x 200, fit uses 0.05 and gives 200 x 150; fill uses 0.0667 and
    // gives 267 x 200.
    const double s = std::min(1.0, mode == ContentMode::aspectFit ? std::min(sx, sy) : std::max(sx, sy));
    return {std::max(1, int(std::lround(source.width * s))), std::max(1, int(std::lround(source.height * s)))};
}

imaging::Bitmap resampleArea(const imaging::Bitmap& source, PixelSize size) {
    const int sw = source.width(), sh = source.height();
    imaging::Bitmap out(size.width, size.height);
    // areaTaps divides by the target length and clamps to sourceLength - 1, so neither may be
    // zero.
    if (source.empty() || out.empty()) return out;
    const std::vector<Taps> across = areaTaps(sw, size.width), down = areaTaps(sh, size.height);
    // Horizontal pass into floats, then vertical into bytes.
    std::vector<float> rows(size_t(size.width) * size_t(sh) * 4);
    // Every source row is kept at the target width, unrounded, so rounding happens only once, in
    // the vertical pass.
    for (int y = 0; y < sh; ++y) {
        const uint8_t* in = source.row(y);
        float* o = rows.data() + size_t(y) * size_t(size.width) * 4;
        for (int x = 0; x < size.width; ++x) {
            const Taps& t = across[size_t(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const uint8_t* p = in + size_t(t.first + int(k)) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * p[c];
            }
            std::copy(acc, acc + 4, o + size_t(x) * 4);
        }
    }
    for (int y = 0; y < size.height; ++y) {
        const Taps& t = down[size_t(y)];
        uint8_t* o = out.row(y);
        for (int x = 0; x < size.width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = rows.data() + (size_t(t.first + int(k)) * size_t(size.width) + size_t(x)) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * p[c];
            }
            // Weights are non-negative, so adding a half and truncating rounds like
            // lround, without a library call per channel.
            for (int c = 0; c < 4; ++c) o[size_t(x) * 4 + size_t(c)] = uint8_t(std::clamp(acc[c] + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

}  // namespace brimlux::photos
