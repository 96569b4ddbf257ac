// SPDX-License-Identifier: MIT
#include "DustTexture.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "ColourScience.h"
#include "DustCanvas.h"
#include "Prng.h"

namespace brimlux::assetgen {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

void drawSpecks(DustCanvas& canvas, const SpeckLayer& layer, Prng& rng) {
    const double size = canvas.size();
    // Clumps: a few centres that a share of the grains gather around.
    std::vector<std::pair<double, double>> centres;
    for (int c = 0; c < layer.clusters; ++c) centres.emplace_back(rng.uniform(0, size), rng.uniform(0, size));
    for (int i = 0; i < layer.count; ++i) {
        Prng grain = rng.fork();
        double x = grain.uniform(0, size), y = grain.uniform(0, size);
        if (!centres.empty() && grain.uniform() < 0.25) {
            const auto& [cx, cy] = centres[size_t(grain.below(int(centres.size())))];
            const double spread = grain.skewed(4, 140, 2);
            const double angle = grain.uniform(0, kTwoPi);
            x = cx + spread * std::cos(angle);
            y = cy + spread * std::sin(angle);
        }
        const double radius = grain.skewed(layer.minRadius, layer.maxRadius, layer.sizeSkew);
        const double brightness = grain.uniform(layer.minBrightness, layer.maxBrightness);
        canvas.speck(x, y, radius, brightness, layer.roughness, layer.softness, grain);
    }
}

/// A hair or fibre: a walk whose heading turns by a smoothly varying
/// curvature (a steady bend plus two slow waves and, for fibres, a quick
/// wiggle), tapered at both ends, its sheen changing along the length.
std::vector<StrandPoint> strandPath(const StrandLayer& layer, double size, Prng& rng) {
    const double length = rng.skewed(layer.minLength, layer.maxLength, 2);
    const double width = rng.uniform(layer.minWidth, layer.maxWidth);
    const double brightness = rng.uniform(layer.minBrightness, layer.maxBrightness);
    // Waves are set by how far they turn the heading, not by raw curvature,
    // so long hairs meander instead of tying themselves in knots.
    const double bend = layer.curl * rng.uniform(-1, 1) * 2.0 / length;
    double waveAmp[2], waveLen[2], wavePhase[2];
    for (int k = 0; k < 2; ++k) {
        waveLen[k] = rng.uniform(0.35, 1.3) * length;
        const double turn = layer.curl * rng.uniform(0.15, 0.7);
        waveAmp[k] = turn * kTwoPi / waveLen[k];
        wavePhase[k] = rng.uniform(0, kTwoPi);
    }
    const double wiggleLen = rng.uniform(6, 14);
    const double wigglePhase = rng.uniform(0, kTwoPi);
    SmoothNoise sheen(rng, rng.uniform(12, 40));
    SmoothNoise thickness(rng, rng.uniform(15, 50));

    double x = rng.uniform(0, size), y = rng.uniform(0, size);
    double heading = rng.uniform(0, kTwoPi);
    constexpr double step = 1.0;
    std::vector<StrandPoint> points;
    for (double s = 0; s <= length; s += step) {
        const double along = s / length;
        const double taper = std::sqrt(std::min(1.0, std::min(along, 1 - along) / 0.12));
        const double halfWidth = 0.5 * width * std::max(taper, 0.25) * (0.8 + 0.4 * thickness(s));
        points.push_back({x, y, halfWidth, brightness * (0.7 + 0.3 * sheen(s)) * std::max(taper, 0.5)});
        double curvature = bend;
        for (int k = 0; k < 2; ++k) curvature += waveAmp[k] * std::sin(kTwoPi * s / waveLen[k] + wavePhase[k]);
        curvature += layer.wiggle * 0.12 * std::sin(kTwoPi * s / wiggleLen + wigglePhase);
        heading += curvature * step;
        x += step * std::cos(heading);
        y += step * std::sin(heading);
    }
    return points;
}

void drawStrands(DustCanvas& canvas, const StrandLayer& layer, Prng& rng) {
    for (int i = 0; i < layer.count; ++i) {
        Prng strand = rng.fork();
        canvas.strand(strandPath(layer, canvas.size(), strand));
    }
}

/// A scratch along the film's travel: nearly vertical, drifting a little
/// sideways, with breaks where the emulsion was only grazed.
void drawScratches(DustCanvas& canvas, const ScratchLayer& layer, Prng& rng) {
    const double size = canvas.size();
    for (int i = 0; i < layer.count; ++i) {
        Prng scratch = rng.fork();
        const double length = size * scratch.uniform(layer.minLength, layer.maxLength);
        const double top = scratch.uniform(-0.1 * size, size - 0.6 * length);
        const double x0 = scratch.uniform(0.02 * size, 0.98 * size);
        const double drift = scratch.uniform(-0.01, 0.01);
        const double wobble = scratch.uniform(0.5, 3.0);
        const double wobbleLen = scratch.uniform(200, 900);
        const double width = scratch.uniform(layer.minWidth, layer.maxWidth);
        const double brightness = scratch.uniform(layer.minBrightness, layer.maxBrightness);
        SmoothNoise gaps(scratch, scratch.uniform(20, 90));
        SmoothNoise sheen(scratch, scratch.uniform(30, 120));
        std::vector<StrandPoint> points;
        for (double s = 0; s <= length; s += 2) {
            const double present = smoothstep(layer.breakup - 0.08, layer.breakup + 0.08, gaps(s));
            const double ends = smoothstep(0, 40, s) * smoothstep(0, 40, length - s);
            points.push_back({x0 + drift * s + wobble * std::sin(kTwoPi * s / wobbleLen), top + s,
                              0.5 * width * (0.85 + 0.3 * sheen(s)), brightness * present * ends * (0.6 + 0.4 * sheen(s + 500))});
        }
        canvas.strand(points);
    }
}

void drawBlotches(DustCanvas& canvas, const BlotchLayer& layer, Prng& rng) {
    for (int i = 0; i < layer.count; ++i) {
        Prng blotch = rng.fork();
        const double x = blotch.uniform(0, canvas.size()), y = blotch.uniform(0, canvas.size());
        const double radius = blotch.skewed(layer.minRadius, layer.maxRadius, 2);
        canvas.blotch(x, y, radius, blotch.uniform(layer.minBrightness, layer.maxBrightness), blotch);
    }
}

// The five textures. Radii and widths are in pixels of the 2048 texture,
// which is scaled to the photo's longer side: a 1 px grain here is about
// 2 px on a 12-megapixel photo.
constexpr DustRecipe kRecipes[] = {
    {.name = "D1",
     .character = "fine sparse dust: small soft grains, a few short fibres; the subtle default",
     .seed = 0x0d15ea5e0001,
     .specks = {.count = 900,
                .minRadius = 1.2,
                .maxRadius = 3.6,
                .sizeSkew = 3,
                .minBrightness = 0.55,
                .maxBrightness = 0.95,
                .roughness = 0.2,
                .softness = 0.3},
     .grit = {.count = 80,
              .minRadius = 2.4,
              .maxRadius = 4.6,
              .sizeSkew = 2,
              .minBrightness = 0.7,
              .maxBrightness = 1.0,
              .roughness = 0.3,
              .softness = 0.25},
     .fibres = {.count = 8,
                .minLength = 18,
                .maxLength = 55,
                .minWidth = 1.4,
                .maxWidth = 2.2,
                .curl = 0.8,
                .wiggle = 0.3,
                .minBrightness = 0.6,
                .maxBrightness = 0.9}},
    {.name = "D2",
     .character = "fibres and hairs: long curling hairs, lint fibres, little grit",
     .seed = 0x0d15ea5e0002,
     .specks = {.count = 160,
                .minRadius = 0.8,
                .maxRadius = 2.4,
                .sizeSkew = 3,
                .minBrightness = 0.45,
                .maxBrightness = 0.85,
                .roughness = 0.2,
                .softness = 0.35},
     .hairs = {.count = 26,
               .minLength = 140,
               .maxLength = 620,
               .minWidth = 2.0,
               .maxWidth = 3.2,
               .curl = 1.2,
               .wiggle = 0,
               .minBrightness = 0.7,
               .maxBrightness = 1.0},
     .fibres = {.count = 90,
                .minLength = 18,
                .maxLength = 110,
                .minWidth = 1.3,
                .maxWidth = 2.1,
                .curl = 1.6,
                .wiggle = 1.0,
                .minBrightness = 0.55,
                .maxBrightness = 0.9}},
    {.name = "D3",
     .character = "vertical film scratches, long and broken, with a few grains",
     .seed = 0x0d15ea5e0003,
     .specks = {.count = 120,
                .minRadius = 0.8,
                .maxRadius = 2.6,
                .sizeSkew = 3,
                .minBrightness = 0.5,
                .maxBrightness = 0.9,
                .roughness = 0.2,
                .softness = 0.35},
     .scratches = {.count = 16,
                   .minLength = 0.35,
                   .maxLength = 1.1,
                   .minWidth = 2.2,
                   .maxWidth = 3.4,
                   .minBrightness = 0.65,
                   .maxBrightness = 1.0,
                   .breakup = 0.35}},
    {.name = "D4",
     .character = "heavy dust: dense grains of every size in clumps, soft stains",
     .seed = 0x0d15ea5e0004,
     .blotches = {.count = 22, .minRadius = 10, .maxRadius = 46, .minBrightness = 0.12, .maxBrightness = 0.32},
     .specks = {.count = 4200,
                .minRadius = 0.45,
                .maxRadius = 3.0,
                .sizeSkew = 3,
                .minBrightness = 0.3,
                .maxBrightness = 0.9,
                .roughness = 0.3,
                .softness = 0.4,
                .clusters = 14},
     .grit = {.count = 110,
              .minRadius = 2.5,
              .maxRadius = 6.0,
              .sizeSkew = 2,
              .minBrightness = 0.55,
              .maxBrightness = 1.0,
              .roughness = 0.4,
              .softness = 0.3},
     .fibres = {.count = 14,
                .minLength = 15,
                .maxLength = 60,
                .minWidth = 0.6,
                .maxWidth = 1.1,
                .curl = 1.2,
                .wiggle = 0.8,
                .minBrightness = 0.4,
                .maxBrightness = 0.8}},
    {.name = "D5",
     .character = "old, well-used film: grains, hairs, scratches and stains together",
     .seed = 0x0d15ea5e0005,
     .blotches = {.count = 9, .minRadius = 12, .maxRadius = 38, .minBrightness = 0.1, .maxBrightness = 0.25},
     .specks = {.count = 1300,
                .minRadius = 0.8,
                .maxRadius = 3.0,
                .sizeSkew = 3,
                .minBrightness = 0.45,
                .maxBrightness = 0.95,
                .roughness = 0.3,
                .softness = 0.35,
                .clusters = 5},
     .grit = {.count = 45,
              .minRadius = 2.0,
              .maxRadius = 4.5,
              .sizeSkew = 2,
              .minBrightness = 0.5,
              .maxBrightness = 1.0,
              .roughness = 0.4,
              .softness = 0.3},
     .hairs = {.count = 9,
               .minLength = 120,
               .maxLength = 480,
               .minWidth = 1.8,
               .maxWidth = 2.8,
               .curl = 1.1,
               .wiggle = 0,
               .minBrightness = 0.7,
               .maxBrightness = 1.0},
     .fibres = {.count = 40,
                .minLength = 15,
                .maxLength = 90,
                .minWidth = 1.2,
                .maxWidth = 2.0,
                .curl = 1.4,
                .wiggle = 0.9,
                .minBrightness = 0.55,
                .maxBrightness = 0.9},
     .scratches = {.count = 7,
                   .minLength = 0.25,
                   .maxLength = 0.9,
                   .minWidth = 1.8,
                   .maxWidth = 2.8,
                   .minBrightness = 0.55,
                   .maxBrightness = 0.95,
                   .breakup = 0.45}},
};

}  // namespace

std::span<const DustRecipe> dustRecipes() { return kRecipes; }

imaging::Bitmap renderDustTexture(const DustRecipe& recipe, int size) {
    DustCanvas canvas(size);
    Prng rng(recipe.seed);
    // Each layer draws from its own stream, so tuning one layer leaves the
    // others where they were.
    Prng blotches = rng.fork(), specks = rng.fork(), grit = rng.fork(), hairs = rng.fork(), fibres = rng.fork(),
         scratches = rng.fork();
    drawBlotches(canvas, recipe.blotches, blotches);
    drawSpecks(canvas, recipe.specks, specks);
    drawSpecks(canvas, recipe.grit, grit);
    drawStrands(canvas, recipe.hairs, hairs);
    drawStrands(canvas, recipe.fibres, fibres);
    drawScratches(canvas, recipe.scratches, scratches);
    return canvas.toBitmap();
}

}  // namespace brimlux::assetgen
