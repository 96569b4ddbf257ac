// SPDX-License-Identifier: MIT
#include "tools/assetgen/DustCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/ColourScience.h"

namespace brimlux::assetgen {
namespace {

/// A closed outline r(θ) = radius · (1 + Σ a_k cos(kθ + φ_k)), k = 2..5:
/// irregular like real grains, never star-shaped because the terms are small.
struct Outline {
    // Index k belongs to the wave with k + 2 lobes around the outline, for amplitude and phase
    // alike.
    double amplitude[4];
    double phase[4];

    // The divisors are 1, 2.83, 5.2 and 8, so finer waves are weaker. Eight numbers are drawn,
    // amplitude before phase; changing their count or order changes every shape drawn later from
    // the same generator.
    Outline(Prng& rng, double roughness) {
        for (int k = 0; k < 4; ++k) {
            amplitude[k] = roughness * rng.uniform(-1, 1) / ((k + 1) * std::sqrt(k + 1.0));
            phase[k] = rng.uniform(0, 2 * std::numbers::pi);
        }
    }
    double scale(double angle) const {
        double s = 1;
        for (int k = 0; k < 4; ++k) s += amplitude[k] * std::cos((k + 2) * angle + phase[k]);
        // The floor keeps the radius positive when a high roughness lets the waves cancel the 1.
        return std::max(s, 0.35);
    }
};

}  // namespace

DustCanvas::DustCanvas(int size) : size_(size), values_(size_t(size) * size_t(size), 0.0f) {}

// Keeps the brighter of old and new value instead of adding, so overlapping marks do not build up
// and their order does not matter. Pixels outside the canvas are skipped, which lets shapes hang
// over the border.
void DustCanvas::lighten(int x, int y, double value) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_ || value <= 0) return;
    float& v = values_[size_t(y) * size_t(size_) + size_t(x)];
    v = std::max(v, float(std::min(value, 1.0)));
}

void DustCanvas::speck(double cx, double cy, double radius, double brightness, double roughness, double softness, Prng& rng) {
    speck(cx, cy, radius, brightness, roughness, softness, 1, 0, 0.35, rng);
}

void DustCanvas::speck(double cx, double cy, double radius, double brightness, double roughness, double softness,
                       double elongation, double angle, double rim, Prng& rng) {
    const Outline outline(rng, roughness);
    // At least half a pixel on each side, so even tiny specks get a smooth rim and the two
    // smoothstep edges never coincide.
    const double edge = std::max(0.5, softness * radius);
    // Stretched along `angle` by sqrt(elongation) and squeezed across by as much.
    const bool stretched = elongation > 1;
    // An elongation of 4 makes the grain twice as long and half as wide, so its area stays the
    // same.
    const double along = std::sqrt(elongation), c = std::cos(angle), s = std::sin(angle);
    const double reach = radius * 1.6 * (stretched ? along : 1.0) + edge + 1;
    for (int y = int(std::floor(cy - reach)); y <= int(std::ceil(cy + reach)); ++y) {
        for (int x = int(std::floor(cx - reach)); x <= int(std::ceil(cx + reach)); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (stretched) {
                // Turns the offset into the grain's own axes and undoes the stretch, after which
                // the round outline test serves for both kinds.
                const double u = (dx * c + dy * s) / along, v = (dy * c - dx * s) * along;
                dx = u;
                dy = v;
            }
            const double d = std::hypot(dx, dy);
            const double r = radius * outline.scale(std::atan2(dy, dx));
            // The edges run from outside to inside: coverage is 0 beyond r + edge, 0.5 at r and 1
            // within r - edge.
            const double coverage = smoothstep(r + edge, r - edge, d);
            // Grains catch more light in the middle than at the rim.
            const double core = 1 - rim * std::min(1.0, (d / std::max(r, 0.5)) * (d / std::max(r, 0.5)));
            lighten(x, y, brightness * coverage * core);
        }
    }
}

// Paints each segment on its own with width and brightness blended between its end points.
// Segments overlap at the joints, where lighten keeps the maximum and no bright knot appears.
// Fewer than two points draw nothing.
void DustCanvas::strand(const std::vector<StrandPoint>& points) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const StrandPoint& a = points[i];
        const StrandPoint& b = points[i + 1];
        const double reach = std::max(a.halfWidth, b.halfWidth) + 1.5;
        const int x0 = int(std::floor(std::min(a.x, b.x) - reach)), x1 = int(std::ceil(std::max(a.x, b.x) + reach));
        const int y0 = int(std::floor(std::min(a.y, b.y) - reach)), y1 = int(std::ceil(std::max(a.y, b.y) + reach));
        const double ex = b.x - a.x, ey = b.y - a.y;
        // The lower bound avoids a division by zero when two points coincide; t is then 0 and the
        // segment becomes a dot.
        const double lengthSq = std::max(ex * ex + ey * ey, 1e-12);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                // Clamping to the segment measures the distance to its nearest point, which rounds
                // the ends.
                const double t = std::clamp((px * ex + py * ey) / lengthSq, 0.0, 1.0);
                const double d = std::hypot(px - t * ex, py - t * ey);
                const double halfWidth = a.halfWidth + t * (b.halfWidth - a.halfWidth);
                // Box-filtered edge: a line thinner than a pixel comes out as a
                // fainter one-pixel line rather than a broken one.
                const double coverage = std::clamp(halfWidth + 0.5 - d, 0.0, 1.0) * std::min(1.0, 2 * halfWidth);
                lighten(x, y, coverage * (a.brightness + t * (b.brightness - a.brightness)));
            }
        }
    }
}

void DustCanvas::blotch(double cx, double cy, double radius, double brightness, Prng& rng) {
    const Outline outline(rng, 0.35);
    const Outline mottle(rng, 0.6);
    const double reach = radius * 1.5 + 1;
    for (int y = int(std::floor(cy - reach)); y <= int(std::ceil(cy + reach)); ++y) {
        for (int x = int(std::floor(cx - reach)); x <= int(std::ceil(cx + reach)); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double angle = std::atan2(dy, dx);
            // u is 0 in the centre and 1 on the irregular outline, whatever the direction.
            const double u = std::hypot(dx, dy) / (radius * outline.scale(angle));
            if (u >= 1) continue;
            // Squared below for a long faint skirt: at u = 0.575 the falloff is 0.5 and the
            // brightness factor 0.25.
            const double falloff = 1 - smoothstep(0.15, 1.0, u);
            const double texture = 0.8 + 0.2 * mottle.scale(angle * 1.7 + u * 3);
            lighten(x, y, brightness * falloff * falloff * texture);
        }
    }
}

imaging::Bitmap DustCanvas::toBitmap() const {
    imaging::Bitmap image(size_, size_);
    // The pointer moves on four bytes per pixel with no step between rows, so the bitmap's rows
    // must lie directly behind one another.
    uint8_t* p = image.data();
    for (float v : values_) {
        const uint8_t level = uint8_t(std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0));
        p[0] = p[1] = p[2] = level;
        p[3] = 255;
        p += 4;
    }
    return image;
}

// Uses the same clamp and rounding as toBitmap, so a level here equals that pixel's colour bytes
// there.
std::vector<uint8_t> DustCanvas::toGrey() const {
    std::vector<uint8_t> levels(values_.size());
    for (size_t i = 0; i < values_.size(); ++i)
        levels[i] = uint8_t(std::lround(std::clamp(double(values_[i]), 0.0, 1.0) * 255.0));
    return levels;
}

SmoothNoise::SmoothNoise(Prng& rng, double period) : period_(period) {
    knots_.resize(64);
    for (double& k : knots_) k = rng.uniform();
}

// Blends the two knots around |t| / period. With period 10, t = 25 lies halfway between knots 2
// and 3. The noise is mirrored at 0 and repeats after 64 periods; the period must not be 0.
double SmoothNoise::operator()(double t) const {
    const double u = std::abs(t) / period_;
    const double whole = std::floor(u);
    const size_t i = size_t(whole) % knots_.size();
    const double f = u - whole;
    // This quintic has zero slope and curvature at 0 and 1, so the curve passes through the knots
    // without kinks.
    const double w = f * f * f * (f * (f * 6 - 15) + 10);
    return knots_[i] + (knots_[(i + 1) % knots_.size()] - knots_[i]) * w;
}

}  // namespace brimlux::assetgen
