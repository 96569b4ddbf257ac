// SPDX-License-Identifier: MIT
#include "tools/assetgen/DustTexture.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/assetgen/ColourScience.h"
#include "tools/assetgen/DustCanvas.h"
#include "tools/assetgen/Prng.h"

namespace brimlux::assetgen {
namespace {

// Draws dust textures from recipes made of a seed and six layers. The seed is split into one
// random stream per layer, and each grain, strand, scratch or stain forks its own generator from
// its layer's stream, so the draws spent on one do not shift the next. Positions, widths and
// brightnesses are worked out here; the canvas turns them into pixels and keeps the lighter value
// where shapes meet. The order of the random draws is part of the result: adding, dropping or
// moving one changes the texture made from the same seed.
constexpr double kTwoPi = 2 * std::numbers::pi;

/// A normally distributed value (Box-Muller), from two uniform draws.
double gaussian(Prng& rng) {
    // The floor keeps the logarithm away from 0, where it would be infinite, and so limits the
    // result to about 37 either way.
    const double u = std::max(rng.uniform(), 1e-300), v = rng.uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(kTwoPi * v);
}

// Serves both the specks and the grit. Clumps are drawn straight from the layer's stream before
// the grains fork from it, so another number of clumps moves every grain of the layer, not just
// the clumped ones.
void drawSpecks(DustCanvas& canvas, const SpeckLayer& layer, Prng& rng) {
    const double size = canvas.size();
    // Clumps: a few centres that a share of the grains gather around; smeared
    // clumps also have a direction and a length, like dirt wiped across film.
    struct Clump {
        double x, y, angle = 0, length = 0;
    };
    std::vector<Clump> centres;
    for (int c = 0; c < layer.clusters; ++c) {
        // y is drawn before x: the order the classic textures were made with.
        const double y = rng.uniform(0, size);
        Clump clump{rng.uniform(0, size), y};
        if (layer.clusterStretch > 0) {
            clump.angle = rng.uniform(0, kTwoPi);
            clump.length = rng.uniform(0.01, 0.035) * size;
            // A faint film of grime under the grains holds the smear together.
            Prng haze = rng.fork();
            // Five stains from -1.2 to 1.2 lengths along the smear, 0.6 apart. With length 100 and
            // stretch 2.5 their radii lie between 32 and 57 at a spacing of 60, so neighbours
            // overlap into one band.
            for (int k = -2; k <= 2; ++k) {
                const double along = k * 0.6 * clump.length;
                canvas.blotch(clump.x + along * std::cos(clump.angle), clump.y + along * std::sin(clump.angle),
                              clump.length * haze.uniform(0.5, 0.9) / std::sqrt(layer.clusterStretch), haze.uniform(0.06, 0.12),
                              haze);
            }
        }
        centres.push_back(clump);
    }
    for (int i = 0; i < layer.count; ++i) {
        Prng grain = rng.fork();
        double x = grain.uniform(0, size), y = grain.uniform(0, size);
        const Clump* smear = nullptr;
        // Without clumps the share is not even drawn and the grain keeps its even position. In D4
        // a share of 0.3 sends about 1260 of the 4200 grains to 14 clumps, some 90 to each.
        if (!centres.empty() && grain.uniform() < layer.clusterShare) {
            const Clump& clump = centres[size_t(grain.below(int(centres.size())))];
            if (layer.clusterStretch > 0) {
                smear = &clump;
                // Denser in the middle of the smear, thinning out along and across it.
                const double along = clump.length * gaussian(grain),
                             across = clump.length / layer.clusterStretch * gaussian(grain);
                // Turns the offset from the smear's own axes to the canvas: at angle 0, along
                // moves x and across moves y. With length 100 and stretch 2.5 the standard
                // deviations are 100 along and 40 across.
                x = clump.x + along * std::cos(clump.angle) - across * std::sin(clump.angle);
                y = clump.y + along * std::sin(clump.angle) + across * std::cos(clump.angle);
            } else {
                // Fixed pixels, whatever the canvas size. The skew favours short distances, which
                // makes a round clump densest at its centre.
                const double spread = grain.skewed(4, 140, 2);
                const double angle = grain.uniform(0, kTwoPi);
                x = clump.x + spread * std::cos(angle);
                y = clump.y + spread * std::sin(angle);
            }
        }
        const double radius = grain.skewed(layer.minRadius, layer.maxRadius, layer.sizeSkew);
        const double brightness = grain.uniform(layer.minBrightness, layer.maxBrightness);
        if (layer.maxElongation > 1) {
            const double elongation = grain.skewed(1, layer.maxElongation, 2);
            // Grains wiped into a smear lie roughly along it.
            const double angle = smear ? smear->angle + grain.uniform(-0.4, 0.4) : grain.uniform(0, kTwoPi);
            canvas.speck(x, y, radius, brightness, layer.roughness, layer.softness, elongation, angle, layer.rim, grain);
        } else {
            // Elongation 1 leaves the grain round; the longer overload is still needed because the
            // short one takes no rim.
            canvas.speck(x, y, radius, brightness, layer.roughness, layer.softness, 1, 0, layer.rim, grain);
        }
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
        // Curvature that varies as a sine of amplitude a and wavelength L swings the heading by a
        // x L / 2 pi to either side, so this amplitude swings it by exactly turn. With curl 1.2
        // that is between 0.18 and 0.84 radians.
        waveAmp[k] = turn * kTwoPi / waveLen[k];
        wavePhase[k] = rng.uniform(0, kTwoPi);
    }
    // Drawn even when wiggle is 0, so changing the wiggle leaves a strand's start, first heading,
    // sheen and thickness as they were.
    const double wiggleLen = rng.uniform(6, 14);
    const double wigglePhase = rng.uniform(0, kTwoPi);
    SmoothNoise sheen(rng, rng.uniform(12, 40));
    SmoothNoise thickness(rng, rng.uniform(15, 50));

    double x = rng.uniform(0, size), y = rng.uniform(0, size);
    double heading = rng.uniform(0, kTwoPi);
    constexpr double step = 1.0;
    std::vector<StrandPoint> points;
    // The length must be above 0, or the first point would divide 0 by 0. A length of 36.5 gives
    // 37 points, at s = 0 to 36.
    for (double s = 0; s <= length; s += step) {
        const double along = s / length;
        // The nearer end decides: 1 over the middle 76 % of the strand, 0.5 at 3 % from an end, 0
        // at the very start. The floors below hold a tip at a quarter of the width and half the
        // brightness, so it narrows without vanishing.
        const double taper = std::sqrt(std::min(1.0, std::min(along, 1 - along) / 0.12));
        const double halfWidth = 0.5 * width * std::max(taper, 0.25) * (0.8 + 0.4 * thickness(s));
        points.push_back({x, y, halfWidth, brightness * (0.7 + 0.3 * sheen(s)) * std::max(taper, 0.5)});
        double curvature = bend;
        for (int k = 0; k < 2; ++k) curvature += waveAmp[k] * std::sin(kTwoPi * s / waveLen[k] + wavePhase[k]);
        // At wiggle 1 and a wave of 10 pixels the heading swings by 0.12 x 10 / 2 pi, about 0.19
        // radians to either side.
        curvature += layer.wiggle * 0.12 * std::sin(kTwoPi * s / wiggleLen + wigglePhase);
        // Curvature is in radians per pixel. Each step is one pixel long in the new heading, so s
        // stays the distance along the drawn curve.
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
        // A scratch may start up to a tenth of the frame above the top edge, and at most 40 % of
        // it runs off the bottom. At size 4096 and length 2048, top lies between -410 and 2867.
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
            // Noise under the lower edge leaves a gap and noise over the upper one a whole
            // scratch, with a soft passage between. For breakup 0.3 the edges are 0.22 and 0.38.
            const double present = smoothstep(layer.breakup - 0.08, layer.breakup + 0.08, gaps(s));
            // Fades over 40 pixels at each end. Below 80 pixels of length the two fades overlap,
            // and the scratch does not reach full strength even at its middle.
            const double ends = smoothstep(0, 40, s) * smoothstep(0, 40, length - s);
            // Brightness reads the sheen noise 500 pixels further on than the width does, so the
            // two do not rise and fall together.
            points.push_back({x0 + drift * s + wobble * std::sin(kTwoPi * s / wobbleLen), top + s,
                              0.5 * width * (0.85 + 0.3 * sheen(s)), brightness * present * ends * (0.6 + 0.4 * sheen(s + 500))});
        }
        canvas.strand(points);
    }
}

/// A still camera's scratches: each from its own grain of grit dragged across
/// the film, so each has its own tilt, length, width and strength, bows a
/// little, and fades in and out where the grit lifted. Some lie in bundles,
/// where one gritty spot scored several at once.
struct FilmScratch {
    ScratchLine line;
    // The bow is the sideways bulge at mid-length in pixels, its sign giving the side; breakup is
    // this scratch's own gap threshold.
    double bow = 0, breakup = 0;
    // Keeps the state left by the geometry draws, from which the drawing goes on to take its
    // noise. A fork replaces the 0 before any draw.
    Prng rng{0};
};

// Settles where each scratch lies without drawing it. The drawing and scratchLines both call this
// with a fresh scratches stream, which is why the reported lines match the drawn ones. A draw that
// affects position, length, tilt, width or brightness therefore belongs here.
std::vector<FilmScratch> filmScratches(const ScratchLayer& layer, double size, Prng& rng) {
    std::vector<FilmScratch> out;
    // Bundles: a place, a shared tilt and up to four scratches a few pixels apart.
    struct Bundle {
        double x, top, tilt;
    };
    // Taken from the layer's stream ahead of the forks, so another number of bundles changes every
    // scratch in the layer.
    std::vector<Bundle> bundles;
    for (int b = 0; b < layer.bundles; ++b)
        bundles.push_back({rng.uniform(0.05, 0.95) * size, rng.uniform(-0.1, 0.6) * size, rng.uniform(-1, 1) * layer.maxTilt});
    for (int i = 0; i < layer.count; ++i) {
        FilmScratch f;
        f.rng = rng.fork();
        // A reference, so the draws below advance the generator stored in f and the drawing does
        // not repeat them.
        Prng& r = f.rng;
        ScratchLine& l = f.line;
        // Many short scratches, few long ones.
        l.length = size * r.skewed(layer.minLength, layer.maxLength, 3);
        l.width = r.skewed(layer.minWidth, layer.maxWidth, 2);
        l.brightness = r.uniform(layer.minBrightness, layer.maxBrightness);
        // At most 1.5 % of the length to either side: 30 pixels for a scratch of 2000.
        f.bow = r.uniform(-1, 1) * 0.015 * l.length;
        f.breakup = r.uniform(0.5, 1.5) * layer.breakup;
        // The first scratches fill the bundles, three to each: with 2 bundles, 0 to 2 join the
        // first, 3 to 5 the second, and the rest get -1. A count below 3 x bundles leaves the last
        // bundles short or empty.
        const int inBundle = i < 3 * layer.bundles ? i / 3 : -1;
        if (inBundle >= 0) {
            const Bundle& b = bundles[size_t(inBundle)];
            // Up to 49 pixels to either side of the bundle's place at size 4096.
            l.x = b.x + r.uniform(-1, 1) * 0.012 * size;
            l.top = b.top + r.uniform(-0.05, 0.05) * size;
            // Nearly parallel to its neighbours; the extra turn can take a bundled scratch up to
            // 0.4 degrees past maxTilt.
            l.tilt = b.tilt + r.uniform(-0.4, 0.4);
        } else if (r.uniform() < 0.2) {
            // Handling: a short scratch at any angle, from a sleeve or a cloth.
            l.length *= 0.35;
            l.x = r.uniform(0.02, 0.98) * size;
            l.top = r.uniform(0, size - l.length);
            // Stays short of 90 degrees, where the tangent taken in the drawing grows without
            // limit; at 75 it is 3.73.
            l.tilt = r.uniform(-75, 75);
        } else {
            // Along the film's travel: most nearly upright, a few well off it.
            l.x = r.uniform(0.02, 0.98) * size;
            l.top = r.uniform(-0.1 * size, size - 0.5 * l.length);
            // At least 0.3 degrees off the vertical, to either side with equal chance; the skew
            // keeps larger tilts rare.
            l.tilt = (r.uniform() < 0.5 ? -1 : 1) * r.skewed(0.3, layer.maxTilt, 2);
        }
        out.push_back(std::move(f));
    }
    return out;
}

void drawFilmScratches(DustCanvas& canvas, const ScratchLayer& layer, Prng& rng) {
    // Not const, because the drawing advances each scratch's own generator.
    for (FilmScratch& f : filmScratches(layer, canvas.size(), rng)) {
        const ScratchLine& l = f.line;
        Prng& r = f.rng;
        // The length counts pixels down the frame, not along the scratch. At 75 degrees, 100
        // pixels down go with 373 sideways, which makes a line about 386 long.
        const double slope = std::tan(l.tilt * std::numbers::pi / 180);
        SmoothNoise gaps(r, r.uniform(30, 160));
        SmoothNoise sheen(r, r.uniform(40, 200));
        SmoothNoise thickness(r, r.uniform(60, 240));
        std::vector<StrandPoint> points;
        for (double s = 0; s <= l.length; s += 2) {
            const double u = s / l.length;
            const double present = smoothstep(f.breakup - 0.1, f.breakup + 0.1, gaps(s));
            // Below 120 pixels the two fades overlap. D3's shortest handling scratch, 0.04 x 4096
            // x 0.35 = 57 pixels, gets no more than about 22 % of its brightness.
            const double ends = smoothstep(0, 60, s) * smoothstep(0, 60, l.length - s);
            // The factor 4u(1 - u) is 0 at both ends and 1 in the middle, so the bow leaves the
            // ends on the straight line; at u = 0.25 it adds three quarters of the bulge.
            const double sideways = slope * s + f.bow * 4 * u * (1 - u);
            points.push_back({l.x + sideways, l.top + s, 0.5 * l.width * (0.7 + 0.6 * thickness(s)),
                              l.brightness * present * ends * (0.65 + 0.35 * sheen(s + 500))});
        }
        canvas.strand(points);
    }
}

void drawBlotches(DustCanvas& canvas, const BlotchLayer& layer, Prng& rng) {
    for (int i = 0; i < layer.count; ++i) {
        Prng blotch = rng.fork();
        const double x = blotch.uniform(0, canvas.size()), y = blotch.uniform(0, canvas.size());
        const double radius = blotch.skewed(layer.minRadius, layer.maxRadius, 2);
        // The stain's own generator goes on to the canvas, so whatever the canvas draws from it
        // leaves the other stains alone.
        canvas.blotch(x, y, radius, blotch.uniform(layer.minBrightness, layer.maxBrightness), blotch);
    }
}

// The five textures. Radii and widths are in pixels of the 4096 texture, about
// the pixels of a 12-megapixel photo. The grains that show are bright with
// crisp rims (a small softness, a slight rim): the lighten blend lifts each
// channel to the grain's level, so a grain near white lifts a saturated colour
// towards white, where a mid-grey one would only tint it.
constexpr DustRecipe kRecipes[] = {
    {.name = "D1",
     .character = "fine sparse dust: small crisp grains of many shapes, a few short fibres; the subtle default",
     .seed = 0x0d15ea5e0001,
     .specks = {.count = 900,
                .minRadius = 2.2,
                .maxRadius = 7.0,
                .sizeSkew = 3,
                .minBrightness = 0.82,
                .maxBrightness = 1.0,
                .roughness = 0.35,
                .softness = 0.12,
                .maxElongation = 2.2,
                .rim = 0.12},
     .grit = {.count = 80,
              .minRadius = 4.5,
              .maxRadius = 9.0,
              .sizeSkew = 2,
              .minBrightness = 0.88,
              .maxBrightness = 1.0,
              .roughness = 0.4,
              .softness = 0.1,
              .maxElongation = 1.8,
              .rim = 0.1},
     .fibres = {.count = 8,
                .minLength = 36,
                .maxLength = 110,
                .minWidth = 2.6,
                .maxWidth = 4.2,
                .curl = 0.8,
                .wiggle = 0.3,
                .minBrightness = 0.86,
                .maxBrightness = 1.0}},
    {.name = "D2",
     .character = "fibres and hairs: long curling hairs, lint fibres, little grit",
     .seed = 0x0d15ea5e0002,
     .specks = {.count = 160,
                .minRadius = 1.8,
                .maxRadius = 5.0,
                .sizeSkew = 3,
                .minBrightness = 0.8,
                .maxBrightness = 1.0,
                .roughness = 0.35,
                .softness = 0.12,
                .maxElongation = 2.0,
                .rim = 0.12},
     .hairs = {.count = 26,
               .minLength = 280,
               .maxLength = 1240,
               .minWidth = 3.2,
               .maxWidth = 5.6,
               .curl = 1.2,
               .wiggle = 0,
               .minBrightness = 0.86,
               .maxBrightness = 1.0},
     .fibres = {.count = 90,
                .minLength = 36,
                .maxLength = 220,
                .minWidth = 2.4,
                .maxWidth = 3.8,
                .curl = 1.6,
                .wiggle = 1.0,
                .minBrightness = 0.86,
                .maxBrightness = 1.0}},
    {.name = "D3",
     .character = "scratched film: scratches of every length, tilt and strength, some in bundles, with a few grains",
     .seed = 0x0d15ea5e0003,
     .specks = {.count = 120,
                .minRadius = 1.8,
                .maxRadius = 5.2,
                .sizeSkew = 3,
                .minBrightness = 0.8,
                .maxBrightness = 1.0,
                .roughness = 0.35,
                .softness = 0.12,
                .maxElongation = 2.0,
                .rim = 0.12},
     .scratches = {.count = 26,
                   .minLength = 0.04,
                   .maxLength = 0.95,
                   .minWidth = 2.0,
                   .maxWidth = 6.0,
                   .minBrightness = 0.4,
                   .maxBrightness = 1.0,
                   .breakup = 0.3,
                   .maxTilt = 7,
                   .bundles = 2}},
    {.name = "D4",
     .character = "heavy dust: dense grains of every size in clumps, grit, soft stains",
     .seed = 0x0d15ea5e0004,
     .blotches = {.count = 22, .minRadius = 20, .maxRadius = 92, .minBrightness = 0.12, .maxBrightness = 0.32},
     .specks = {.count = 4200,
                .minRadius = 1.4,
                .maxRadius = 6.5,
                .sizeSkew = 3,
                .minBrightness = 0.82,
                .maxBrightness = 1.0,
                .roughness = 0.4,
                .softness = 0.14,
                .clusters = 14,
                .clusterShare = 0.3,
                .clusterStretch = 2.5,
                .maxElongation = 2.2,
                .rim = 0.15},
     .grit = {.count = 170,
              .minRadius = 5.0,
              .maxRadius = 12.0,
              .sizeSkew = 2,
              .minBrightness = 0.85,
              .maxBrightness = 1.0,
              .roughness = 0.45,
              .softness = 0.1,
              .maxElongation = 1.8,
              .rim = 0.12},
     .fibres = {.count = 30,
                .minLength = 30,
                .maxLength = 120,
                .minWidth = 1.8,
                .maxWidth = 3.0,
                .curl = 1.2,
                .wiggle = 0.8,
                .minBrightness = 0.86,
                .maxBrightness = 1.0}},
    {.name = "D5",
     .character = "old, well-used film: smeared grime, grains, hairs, scratches and stains together",
     .seed = 0x0d15ea5e0005,
     .blotches = {.count = 9, .minRadius = 24, .maxRadius = 76, .minBrightness = 0.1, .maxBrightness = 0.25},
     .specks = {.count = 1500,
                .minRadius = 1.6,
                .maxRadius = 6.0,
                .sizeSkew = 3,
                .minBrightness = 0.84,
                .maxBrightness = 1.0,
                .roughness = 0.45,
                .softness = 0.15,
                .clusters = 7,
                .clusterShare = 0.4,
                .clusterStretch = 3.5,
                .maxElongation = 2.6,
                .rim = 0.15},
     .grit = {.count = 45,
              .minRadius = 4.0,
              .maxRadius = 9.0,
              .sizeSkew = 2,
              .minBrightness = 0.85,
              .maxBrightness = 1.0,
              .roughness = 0.45,
              .softness = 0.1,
              .maxElongation = 1.8,
              .rim = 0.12},
     .hairs = {.count = 9,
               .minLength = 240,
               .maxLength = 960,
               .minWidth = 3.0,
               .maxWidth = 5.0,
               .curl = 1.1,
               .wiggle = 0,
               .minBrightness = 0.86,
               .maxBrightness = 1.0},
     .fibres = {.count = 40,
                .minLength = 30,
                .maxLength = 180,
                .minWidth = 2.4,
                .maxWidth = 3.8,
                .curl = 1.4,
                .wiggle = 0.9,
                .minBrightness = 0.86,
                .maxBrightness = 1.0},
     .scratches = {.count = 8,
                   .minLength = 0.05,
                   .maxLength = 0.8,
                   .minWidth = 1.6,
                   .maxWidth = 4.6,
                   .minBrightness = 0.35,
                   .maxBrightness = 1.0,
                   .breakup = 0.4,
                   .maxTilt = 5,
                   .bundles = 1}},
};

}  // namespace

// A view of a static table, valid for the whole run of the program.
std::span<const DustRecipe> dustRecipes() { return kRecipes; }

namespace {

struct Streams {
    // In the order streamsOf returns them, which fills this struct by position.
    Prng blotches, specks, grit, hairs, fibres, scratches;
};

// Each layer draws from its own stream, so tuning one layer leaves the others
// where they were.
Streams streamsOf(const DustRecipe& recipe) {
    Prng rng(recipe.seed);
    // The order of the forks decides which stream a layer gets, in every recipe. A new layer's
    // fork belongs after scratches; put earlier, it would change all the layers behind it.
    Prng blotches = rng.fork(), specks = rng.fork(), grit = rng.fork(), hairs = rng.fork(), fibres = rng.fork(),
         scratches = rng.fork();
    return {blotches, specks, grit, hairs, fibres, scratches};
}

// Counts, grain radii and strand widths do not follow the size, so a smaller canvas is a denser
// one, not a reduced copy: at 1024 instead of 4096 the same number of grains shares a sixteenth of
// the area. Scratch lengths and smears do scale.
DustCanvas draw(const DustRecipe& recipe, int size) {
    DustCanvas canvas(size);
    Streams s = streamsOf(recipe);
    // Since the canvas keeps the lighter value and each layer has its own stream, the order of
    // these calls does not affect the pixels.
    drawBlotches(canvas, recipe.blotches, s.blotches);
    drawSpecks(canvas, recipe.specks, s.specks);
    drawSpecks(canvas, recipe.grit, s.grit);
    drawStrands(canvas, recipe.hairs, s.hairs);
    drawStrands(canvas, recipe.fibres, s.fibres);
    // One kind of scratch for the whole layer. scratchLines tests the same value, and the two
    // tests must agree for its list to match the drawing.
    if (recipe.scratches.maxTilt > 0)
        drawFilmScratches(canvas, recipe.scratches, s.scratches);
    else
        drawScratches(canvas, recipe.scratches, s.scratches);
    return canvas;
}

}  // namespace

imaging::codec::GreyPlane renderDustPlane(const DustRecipe& recipe, int size) {
    return {size, size, draw(recipe, size).toGrey()};
}

imaging::Bitmap renderDustTexture(const DustRecipe& recipe, int size) { return draw(recipe, size).toBitmap(); }

std::vector<ScratchLine> scratchLines(const DustRecipe& recipe, int size) {
    std::vector<ScratchLine> lines;
    // Upright scratches are not reported: a layer without tilt gives an empty list even if it
    // draws some.
    if (recipe.scratches.maxTilt <= 0) return lines;
    // All six streams are forked though only the last is used, because the scratches stream
    // depends on its place in that order.
    Streams s = streamsOf(recipe);
    for (const FilmScratch& f : filmScratches(recipe.scratches, size, s.scratches)) lines.push_back(f.line);
    return lines;
}

}  // namespace brimlux::assetgen
