// SPDX-License-Identifier: MIT
// Small generated images for tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Image.h"

namespace brimlux::test {

using imaging::Bitmap;
using imaging::BitmapPtr;

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

/// A bitmap whose pixel (x, y) (y counted from the top) is `f(x, y)`.
inline BitmapPtr makeBitmap(int w, int h, const std::function<Rgba(int, int)>& f) {
    auto b = std::make_shared<Bitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = f(x, y);
            uint8_t* q = b->pixel(x, y);
            q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
        }
    return b;
}

inline BitmapPtr solid(int w, int h, Rgba c) {
    return makeBitmap(w, h, [c](int, int) { return c; });
}

inline Rgba at(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

/// A photo-like opaque test picture: smooth gradients, hard edges, fine texture
/// and a little deterministic noise, so resampling and kernels meet every case.
inline BitmapPtr photoLike(int w, int h, uint32_t seed = 1) {
    return makeBitmap(w, h, [=](int x, int y) {
        uint32_t s = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed * 83492791u;
        s ^= s >> 13;
        s *= 0x5bd1e995u;
        s ^= s >> 15;
        const int noise = int(s % 17) - 8;
        const double fx = double(x) / w, fy = double(y) / h;
        int r = int(255 * fx), g = int(255 * (0.5 + 0.5 * std::sin(fy * 9.0))), b = int(255 * (1 - fx) * fy);
        if ((x / 7 + y / 11) % 5 == 0) r = 255 - r;    // hard-edged blocks
        if (std::abs(x - y * w / h) < 2) g = b = 250;  // a thin bright diagonal
        auto clamp8 = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
        return Rgba{clamp8(r + noise), clamp8(g + noise), clamp8(b - noise), 255};
    });
}

/// Largest difference of any channel between two bitmaps of the same size.
inline int maxDifference(const Bitmap& a, const Bitmap& b) {
    int m = 0;
    for (size_t i = 0; i < a.byteSize(); ++i) m = std::max(m, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return m;
}

inline bool sameBytes(const Bitmap& a, const Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() && std::equal(a.data(), a.data() + a.byteSize(), b.data());
}

/// The vignette's multiplier at pixel (x, y) of a w × h picture (either row
/// order: it is symmetric), written out from its formula: distance from the
/// centre over the half-diagonal, over the radius, falloff (1 + t²)^-2.
inline double vignetteAt(int x, int y, int w, int h, double intensity, double radius) {
    const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
    const double t = std::hypot(dx, dy) / (0.5 * std::hypot(w, h)) / radius;
    return 1 - intensity * (1 - 1 / ((1 + t * t) * (1 + t * t)));
}

/// How far a smooth picture's 8-bit render strays from its values where an eye
/// sees bands: the largest gap, over the 8 × 8 cells of `b` from its top-left
/// corner, between the mean of channel `c` and the mean of `expected(x, y)`
/// (levels, y from the top). Rounding leaves gaps up to half a level in steps
/// that follow the ramp's contours; a dithered write keeps each cell's mean.
inline double worstCellGap(const Bitmap& b, int c, const std::function<double(int, int)>& expected) {
    double worst = 0;
    for (int cy = 0; cy + 8 <= b.height(); cy += 8)
        for (int cx = 0; cx + 8 <= b.width(); cx += 8) {
            double got = 0, want = 0;
            for (int y = cy; y < cy + 8; ++y)
                for (int x = cx; x < cx + 8; ++x) got += b.pixel(x, y)[c], want += expected(x, y);
            worst = std::max(worst, std::abs(got - want) / 64);
        }
    return worst;
}

/// An identity lookup image for a cube of dimension 64 (8 × 8 tiles of 64 × 64).
inline BitmapPtr identityLookupImage(const std::function<Rgba(Rgba)>& look = nullptr) {
    return makeBitmap(512, 512, [&](int x, int y) {
        auto scale = [](int i) { return uint8_t(std::lround(i * 255.0 / 63.0)); };
        Rgba p{scale(x % 64), scale(y % 64), scale(8 * (y / 64) + x / 64), 255};
        return look ? look(p) : p;
    });
}

}  // namespace brimlux::test
