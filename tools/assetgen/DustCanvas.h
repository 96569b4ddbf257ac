// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "tools/assetgen/Prng.h"

namespace brimlux::assetgen {

/// One sample along a hair, fibre or scratch.
struct StrandPoint {
    double x = 0, y = 0;
    double halfWidth = 0.5;  // pixels
    double brightness = 1;   // 0..1
};

/// A square of light on black into which dust is drawn. Shapes combine by
/// taking the lighter value, as the lighten blend will on the photo, so
/// overlapping specks never add up to a glow. Edges are anti-aliased.
class DustCanvas {
public:
    explicit DustCanvas(int size);

    int size() const { return size_; }

    /// A dust grain: a round blob whose outline wobbles by `roughness` (0 round,
    /// 0.4 ragged), with an edge `softness` × radius wide (at least half a pixel).
    void speck(double cx, double cy, double radius, double brightness, double roughness, double softness, Prng& rng);
    /// The same grain stretched `elongation` times along `angle` (radians,
    /// keeping its area) and with a rim `rim` dimmer than its middle.
    void speck(double cx, double cy, double radius, double brightness, double roughness, double softness, double elongation,
               double angle, double rim, Prng& rng);

    /// A hair, fibre or scratch: capsules between consecutive points.
    void strand(const std::vector<StrandPoint>& points);

    /// A faint cloudy stain fading to nothing at `radius`.
    void blotch(double cx, double cy, double radius, double brightness, Prng& rng);

    /// Opaque grey image; untouched pixels are exactly black.
    imaging::Bitmap toBitmap() const;
    /// The same levels, one byte a pixel.
    std::vector<uint8_t> toGrey() const;

private:
    void lighten(int x, int y, double value);

    int size_;
    std::vector<float> values_;
};

/// Smooth 1-D random function with values in [0, 1], varying over `period` pixels.
class SmoothNoise {
public:
    SmoothNoise(Prng& rng, double period);
    double operator()(double t) const;

private:
    std::vector<double> knots_;
    double period_;
};

}  // namespace brimlux::assetgen
