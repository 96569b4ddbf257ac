// SPDX-License-Identifier: MIT
#include "tools/assetgen/LookTransform.h"

#include <algorithm>
#include <cmath>

namespace brimlux::assetgen {
namespace {

// Strength 1 of a split tone moves a* b* by this many units at full weight.
constexpr double kSplitToneReach = 16.0;
// Temperature and tint act as exponential gains in linear light: ±100 is
// roughly ±1500 K around daylight, the range a colourist's slider gives.
constexpr double kGainPerUnit = 0.004;

Lab tintDirection(const SplitToneColour& tone) {
    const Lab lab = labFromRgb(rgbFromWheelHue(tone.hue));
    const double length = std::hypot(lab.a, lab.b);
    const double scale = tone.strength * kSplitToneReach / length;
    return {0, lab.a * scale, lab.b * scale};
}

// Weights of the hue bands at hue h: each pair of neighbouring centres shares
// the stretch between them with a raised cosine, so the weights sum to one
// and a band's edit fades smoothly into its neighbours'.
void bandWeights(double h, double weights[kHueBandCount]) {
    for (int b = 0; b < kHueBandCount; ++b) weights[b] = 0;
    for (int b = 0; b < kHueBandCount; ++b) {
        const int next = (b + 1) % kHueBandCount;
        const double start = hueBandCentre(b);
        double span = hueBandCentre(next) - start;
        if (span <= 0) span += 360;
        double offset = h - start;
        if (offset < 0) offset += 360;
        if (offset >= span) continue;
        const double w = 0.5 * (1 + std::cos(offset / span * 3.14159265358979323846));
        weights[b] = w;
        weights[next] = 1 - w;
        return;
    }
}

// Where skin lives, in a*b*: around the axis at 55° that runs from grey
// through pink-fair and tan skin; golden and olive skin sit near 80°, rosy
// skin near 25°, deep skin close to grey. Full weight within about 31° of the
// axis, none beyond about 50°; the window is wider near grey, so the hold
// fades out over a few units of chroma there instead of cutting an edge
// around the neutral axis.
double skinWeight(const Lch& c) {
    constexpr double axis = 55.0 * 3.14159265358979323846 / 180.0;
    const Lab lab = labFromLch(c);
    const double along = lab.a * std::cos(axis) + lab.b * std::sin(axis);
    const double across = std::abs(lab.b * std::cos(axis) - lab.a * std::sin(axis));
    const double hue = 1 - smoothstep(0.6 * along + 1.5, 1.2 * along + 5, across);
    const double chroma = smoothstep(0.5, 9, along) * (1 - smoothstep(55, 75, c.C));
    const double lightness = smoothstep(2, 10, c.L) * (1 - smoothstep(92, 99, c.L));
    return hue * chroma * lightness;
}

}  // namespace

LookTransform::LookTransform(LookRecipe recipe) : recipe_(std::move(recipe)) {
    gains_[0] = std::exp(kGainPerUnit * recipe_.temperature);
    gains_[1] = std::exp(-kGainPerUnit * recipe_.tint);
    gains_[2] = std::exp(-kGainPerUnit * recipe_.temperature);
    // Keep mid-grey's brightness: white balance changes colour, not exposure.
    const double y = 0.2126 * gains_[0] + 0.7152 * gains_[1] + 0.0722 * gains_[2];
    for (double& g : gains_) g /= y;
    shadowTint_ = tintDirection(recipe_.shadows);
    highlightTint_ = tintDirection(recipe_.highlights);
}

Rgb LookTransform::whiteBalanced(const Rgb& c) const {
    auto apply = [](double v, double gain) { return clamp01(linearToSrgb(srgbToLinear(v) * gain)); };
    return {apply(c.r, gains_[0]), apply(c.g, gains_[1]), apply(c.b, gains_[2])};
}

Rgb LookTransform::mixed(const Rgb& c) const {
    // Mixed in linear light, as light adds: a channel near zero then weighs
    // as little in the mix as it does in what the eye sees, so the faint red
    // of a saturated blue cannot swing a black-and-white print's grey.
    const auto& m = recipe_.mix;
    const double lin[3] = {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)};
    auto row = [&](int i) { return linearToSrgb(clamp01(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2])); };
    return {row(0), row(1), row(2)};
}

Rgb LookTransform::toned(const Rgb& c) const {
    const double lo = recipe_.fadeBlack, hi = recipe_.fadeWhite;
    auto tone = [&](double v, const MonotoneCurve& channel) {
        return lo + (hi - lo) * clamp01(channel(clamp01(recipe_.master(v))));
    };
    return {tone(c.r, recipe_.red), tone(c.g, recipe_.green), tone(c.b, recipe_.blue)};
}

Lch LookTransform::graded(Lch c) const {
    double weights[kHueBandCount];
    bandWeights(c.h, weights);
    // Band edits leave greys alone: their hue is noise.
    const double colourful = smoothstep(2, 14, c.C);
    double hueShift = 0, chromaFactor = 0, lightShift = 0;
    for (int b = 0; b < kHueBandCount; ++b) {
        const HueBandAdjustment& band = recipe_.bands[size_t(b)];
        hueShift += weights[b] * band.hueShift;
        chromaFactor += weights[b] * band.saturation;
        lightShift += weights[b] * band.lightness;
    }
    c.h = std::fmod(c.h + colourful * hueShift + 360.0, 360.0);
    c.C *= 1 + colourful * (chromaFactor - 1);
    c.L += lightShift * smoothstep(4, 40, c.C);

    c.C *= recipe_.saturation;
    c.C *= 1 + recipe_.vibrance * (1 - smoothstep(0, 60, c.C));

    Lab lab = labFromLch(c);
    // Broad, overlapping weights: mid-tones take some of both colours, as
    // in a print toned twice.
    const double t = std::clamp(lab.L / 100.0 - 0.3 * recipe_.splitBalance, 0.0, 1.0);
    const double shadowWeight = 1 - smoothstep(0.0, 0.85, t);
    const double highlightWeight = smoothstep(0.15, 1.0, t);
    lab.a += shadowWeight * shadowTint_.a + highlightWeight * highlightTint_.a;
    lab.b += shadowWeight * shadowTint_.b + highlightWeight * highlightTint_.b;
    return lchFromLab(lab);
}

Lch LookTransform::skinProtected(const Lch& original, Lch graded) const {
    if (recipe_.skinProtect <= 0 && recipe_.skinChroma <= 0) return graded;
    const double weight = skinWeight(original);
    if (weight <= 0) return graded;
    // Pull a*b* straight towards the original hue rather than turning the hue
    // angle: a look that nearly greys a pale skin leaves its hue arbitrary, and
    // turning from there would pass through pink or green on the way back.
    const Lab moved = labFromLch(graded);
    const Lab kept = labFromLch({graded.L, graded.C, original.h});
    const double hold = weight * recipe_.skinProtect;
    Lab held{moved.L, moved.a + hold * (kept.a - moved.a), moved.b + hold * (kept.b - moved.b)};
    // Chroma goes back along the original hue rather than by rescaling: where
    // a strong tint left the held colour near grey, its own hue is arbitrary.
    const double give = weight * recipe_.skinChroma * (original.C - std::hypot(held.a, held.b));
    const Lab direction = labFromLch({0, 1, original.h});
    held.a += give * direction.a;
    held.b += give * direction.b;
    return lchFromLab(held);
}

Rgb LookTransform::apply(const Rgb& in) const {
    const Lch original = lchFromLab(labFromRgb(in));
    const Rgb toned = this->toned(mixed(whiteBalanced(in)));
    const Lch graded = skinProtected(original, this->graded(lchFromLab(labFromRgb(toned))));
    return rgbFromLabInGamut(labFromLch(graded));
}

}  // namespace brimlux::assetgen
