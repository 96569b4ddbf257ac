// SPDX-License-Identifier: MIT
#include "tools/assetgen/LookStats.h"

#include <algorithm>
#include <cmath>

namespace brimlux::assetgen {

// Measures what a look does to colour, by sampling its cube on fixed inputs and comparing the
// answers in CIE Lab. sampleLook records one response per look, and the distance, clipping, skin,
// monochrome and summary measures work from that record without the cube. The gradient, skin range
// and yellow measures sample the cube directly, and localGain takes a function instead. Recorded
// answers carry no inputs: they are matched to the grid and the skin tones by index, so the order
// of those sets must stay fixed between sampling and judging.
const std::vector<Rgb>& judgingGrid() {
    static const std::vector<Rgb> grid = [] {
        std::vector<Rgb> g;
        g.reserve(size_t(kJudgingSteps) * kJudgingSteps * kJudgingSteps);
        constexpr double step = 1.0 / (kJudgingSteps - 1);
        // Red varies fastest, then green, then blue, which puts a colour at r + steps * (g + steps
        // * b). summarise() finds black, mid grey and white by that formula.
        for (int b = 0; b < kJudgingSteps; ++b)
            for (int gr = 0; gr < kJudgingSteps; ++gr)
                for (int r = 0; r < kJudgingSteps; ++r) g.push_back({r * step, gr * step, b * step});
        return g;
    }();
    return grid;
}

std::span<const Rgb> skinTones() {
    // Measured on faces under daylight: very fair, fair, light, light olive,
    // medium, tan, brown, dark brown, deep, very deep.
    static constexpr Rgb kTones[] = {
        {247 / 255.0, 218 / 255.0, 200 / 255.0}, {241 / 255.0, 194 / 255.0, 167 / 255.0}, {224 / 255.0, 172 / 255.0, 138 / 255.0},
        {205 / 255.0, 155 / 255.0, 122 / 255.0}, {198 / 255.0, 134 / 255.0, 103 / 255.0}, {175 / 255.0, 120 / 255.0, 85 / 255.0},
        {141 / 255.0, 85 / 255.0, 60 / 255.0},   {120 / 255.0, 72 / 255.0, 48 / 255.0},   {92 / 255.0, 56 / 255.0, 40 / 255.0},
        {62 / 255.0, 40 / 255.0, 30 / 255.0},
    };
    return kTones;
}

const std::vector<Rgb>& nearGreys() {
    static const std::vector<Rgb> greys = [] {
        std::vector<Rgb> g;
        constexpr int steps = 33;
        constexpr double step = 1.0 / (steps - 1);
        for (int b = 0; b < steps; ++b)
            for (int gr = 0; gr < steps; ++gr)
                for (int r = 0; r < steps; ++r) {
                    const Rgb c{r * step, gr * step, b * step};
                    const double lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
                    // On this lattice of 1/32 steps the lower limit admits channels from step 4
                    // (0.125) up, as step 3 (0.09375) falls just short of 24/255. The spread may
                    // reach four steps (0.125) but not five (0.156). The tiny tolerance absorbs
                    // rounding in the subtraction.
                    if (lo >= 24 / 255.0 && hi - lo <= 0.15 + 1e-9) g.push_back(c);
                }
        return g;
    }();
    return greys;
}

LookResponse sampleLook(const imaging::CubeData& cube, std::string name) {
    LookResponse response;
    response.name = std::move(name);
    auto answer = [&](const Rgb& in) {
        const auto s = cube.sample(float(in.r), float(in.g), float(in.b));
        return Rgb{s[0], s[1], s[2]};
    };
    const auto& grid = judgingGrid();
    response.output.reserve(grid.size());
    response.outputLab.reserve(grid.size());
    // The answers are stored in grid order, which is what lets later measures pair them with their
    // inputs.
    for (const Rgb& in : grid) {
        const Rgb out = answer(in);
        response.output.push_back(out);
        response.outputLab.push_back(labFromRgb(out));
    }
    for (const Rgb& tone : skinTones()) response.skinLab.push_back(labFromRgb(answer(tone)));
    size_t lost = 0;
    for (const Rgb& grey : nearGreys()) {
        const Rgb out = answer(grey);
        // One channel close to zero is enough to count as lost. The inputs start at 24/255, so
        // such a channel was crushed by the look and was not dark to begin with.
        if (std::min({out.r, out.g, out.b}) <= 2 / 255.0) ++lost;
    }
    response.nearGreyLoss = double(lost) / double(nearGreys().size());
    // A single grey of level 20 lies below the near greys' limit and shows separately how the look
    // treats deep shadow.
    response.darkGreyLuma = luma(answer({20 / 255.0, 20 / 255.0, 20 / 255.0}));
    return response;
}

double meanDeltaE2000(const LookResponse& first, const LookResponse& second) {
    double sum = 0;
    // Both looks were sampled on the same grid, so equal indices mean equal inputs. Differing
    // lengths are compared over their common part, and nothing in common gives 0.
    const size_t n = std::min(first.outputLab.size(), second.outputLab.size());
    for (size_t i = 0; i < n; ++i) sum += deltaE2000(first.outputLab[i], second.outputLab[i]);
    return n ? sum / double(n) : 0.0;
}

std::vector<LookPair> pairsByDistance(const std::vector<LookResponse>& looks) {
    std::vector<LookPair> pairs;
    // Starting j after i lists a pair once and leaves out a look against itself: 33 looks give 528
    // pairs.
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            pairs.push_back({looks[i].name, looks[j].name, meanDeltaE2000(looks[i], looks[j])});
    // The stable sort keeps pairs of equal distance in the order of the input looks.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const LookPair& a, const LookPair& b) { return a.meanDeltaE < b.meanDeltaE; });
    return pairs;
}

ClipShares clipShares(const LookResponse& look) {
    // The limits sit half a device level from either end. The three channels must pass together,
    // so pure red counts as neither black nor white.
    constexpr double low = 0.5 / 255.0, high = 254.5 / 255.0;
    size_t black = 0, white = 0;
    for (const Rgb& c : look.output) {
        if (c.r <= low && c.g <= low && c.b <= low) ++black;
        if (c.r >= high && c.g >= high && c.b >= high) ++white;
    }
    // The look must hold at least one output, or the shares have no meaning.
    const double n = double(look.output.size());
    return {black / n, white / n};
}

bool isSkinTone(const Lab& colour) {
    // A box in LCh: reddish to orange hues, moderate chroma, and neither very dark nor very light.
    const Lch c = lchFromLab(colour);
    return c.h >= 15 && c.h <= 50 && c.C >= 15 && c.C <= 45 && c.L >= 30 && c.L <= 85;
}

double maxSkinHueShift(const LookResponse& look) {
    const auto& grid = judgingGrid();
    double worst = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        const Lab in = labFromRgb(grid[i]);
        // Whether a colour is skin is decided on the input, so a look that turns skin green is
        // still measured on it.
        if (!isSkinTone(in)) continue;
        // The sign is dropped because turns towards red and towards yellow count alike.
        const double turn = std::abs(hueDifference(lchFromLab(in).h, lchFromLab(look.outputLab[i]).h));
        worst = std::max(worst, turn);
    }
    return worst;
}

bool isMonochrome(const LookResponse& look) {
    // Mean a*b* per band of output lightness, then how far answers stray from
    // their band's tint: a print toned any colour strays by rounding only.
    constexpr int bands = 50;
    double sumA[bands] = {}, sumB[bands] = {}, count[bands] = {};
    // Bands are 2 L* wide: L* 37.5 gives 18.75 and so band 18. The clamp puts L* 100, which would
    // be band 50, into band 49.
    auto bandOf = [](const Lab& c) { return std::clamp(int(c.L / 100.0 * bands), 0, bands - 1); };
    for (const Lab& c : look.outputLab) {
        const int k = bandOf(c);
        sumA[k] += c.a;
        sumB[k] += c.b;
        count[k] += 1;
    }
    double stray = 0;
    // The means must be complete before this second pass. It visits the same colours as the first,
    // so the count it divides by is at least 1.
    for (const Lab& c : look.outputLab) {
        const int k = bandOf(c);
        stray += std::hypot(c.a - sumA[k] / count[k], c.b - sumB[k] / count[k]);
    }
    // A sepia print has a strong tint but little stray within a band, so it passes; leftover
    // colour spreads a band's answers and lifts the average.
    return stray / double(look.outputLab.size()) < 2.0;
}

SkinVerdict skinVerdict(const LookResponse& look) {
    SkinVerdict v;
    const auto tones = skinTones();
    // The tone index ties the input to its recorded answer; the second bound stops at the end of a
    // shorter record.
    for (size_t i = 0; i < tones.size() && i < look.skinLab.size(); ++i) {
        const Lch in = lchFromLab(labFromRgb(tones[i]));
        const Lch out = lchFromLab(look.skinLab[i]);
        v.minHue = std::min(v.minHue, out.h);
        v.maxHue = std::max(v.maxHue, out.h);
        v.minChroma = std::min(v.minChroma, out.C);
        v.maxHueTurn = std::max(v.maxHueTurn, std::abs(hueDifference(in.h, out.h)));
        // A ratio of 1 keeps the tone's chroma and 0.5 halves it. Both extremes are kept, since
        // skin can turn ashen or too ruddy.
        v.minChromaRatio = std::min(v.minChromaRatio, out.C / in.C);
        v.maxChromaRatio = std::max(v.maxChromaRatio, out.C / in.C);
        v.maxLightnessMove = std::max(v.maxLightnessMove, std::abs(out.L - in.L));
    }
    return v;
}

double meanShiftFromInput(const LookResponse& look) {
    const auto& grid = judgingGrid();
    double sum = 0;
    // The grid itself serves as the unfiltered reference, so a look that changes nothing scores
    // close to 0.
    for (size_t i = 0; i < grid.size(); ++i) sum += deltaE2000(labFromRgb(grid[i]), look.outputLab[i]);
    return sum / double(grid.size());
}

}  // namespace brimlux::assetgen

namespace brimlux::assetgen {

LookSummary summarise(const LookResponse& look) {
    const auto& grid = judgingGrid();
    constexpr int last = kJudgingSteps - 1;
    constexpr int mid = last / 2;
    auto at = [&](int r, int g, int b) { return look.outputLab[size_t(r + kJudgingSteps * (g + kJudgingSteps * b))]; };
    LookSummary s;
    s.blackL = at(0, 0, 0).L;
    s.greyL = at(mid, mid, mid).L;
    s.whiteL = at(last, last, last).L;
    double kept = 0;
    int counted = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        const Lch in = lchFromLab(labFromRgb(grid[i]));
        // Near-neutral inputs are left out because their small chroma in the divisor would let
        // tiny changes swamp the mean.
        if (in.C <= 30) continue;
        // Ratios are averaged, not chroma totals, so the most vivid inputs do not outweigh the
        // rest.
        kept += lchFromLab(look.outputLab[i]).C / in.C;
        ++counted;
    }
    s.chromaKept = counted ? kept / counted : 0;
    return s;
}

}  // namespace brimlux::assetgen

namespace brimlux::assetgen {
namespace {

Rgb device(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

Lab answerLab(const imaging::CubeData& cube, const Rgb& in) {
    const auto s = cube.sample(float(in.r), float(in.g), float(in.b));
    return labFromRgb({s[0], s[1], s[2]});
}

// Straight-line distance in Lab, not CIEDE2000, used where neighbouring steps are compared with
// one another.
double distance(const Lab& x, const Lab& y) {
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

Gradient hueSweep(std::string name, double saturation, double value) {
    Gradient g{std::move(name), {}};
    // Both 0 and 360 are included, so the 25 stops close the colour circle.
    for (int h = 0; h <= 360; h += 15) {
        const Rgb pure = rgbFromWheelHue(h);
        // Saturation lifts the low channels towards the value: at 0.75 and 0.9, a full channel
        // becomes 0.9 and an empty one 0.225.
        auto channel = [&](double c) { return value * (1 - saturation + saturation * c); };
        g.stops.push_back({channel(pure.r), channel(pure.g), channel(pure.b)});
    }
    return g;
}

}  // namespace

LocalGain localGain(const std::function<Rgb(const Rgb&)>& look, int dimension) {
    const int n = dimension;
    // The dimension must be at least 2, or this divides by zero.
    const double step = 1.0 / (n - 1);
    std::vector<Lab> in(size_t(n) * n * n), out(in.size());
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const size_t i = size_t(r + n * (g + n * b));
                const Rgb c{r * step, g * step, b * step};
                in[i] = labFromRgb(c);
                out[i] = labFromRgb(look(c));
            }
    std::vector<float> gains;
    gains.reserve(in.size() * 3);
    LocalGain result;
    // Index offsets to the next point along red, green and blue, matching the index formula used
    // to fill the arrays.
    const size_t strides[3] = {1, size_t(n), size_t(n) * n};
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const int coord[3] = {r, g, b};
                const size_t i = size_t(r + n * (g + n * b));
                for (int axis = 0; axis < 3; ++axis) {
                    // The last point on an axis has no next neighbour; without this the stride
                    // would wrap into another row or run off the end.
                    if (coord[axis] == n - 1) continue;
                    const size_t j = i + strides[axis];
                    // A gain of 1 keeps the step between neighbours as large as it was, and 3
                    // stretches it threefold, where banding starts to show. The floor avoids
                    // dividing by zero.
                    const double gain = distance(out[i], out[j]) / std::max(distance(in[i], in[j]), 1e-6);
                    gains.push_back(float(gain));
                    if (gain > result.worst) {
                        result.worst = gain;
                        result.worstAt = {r * step, g * step, b * step};
                    }
                }
            }
    // Picks the value that about 99.9% of gains do not exceed. Dimension 17 has 13872 gains, so
    // the index is 13857.
    const size_t k = size_t(0.999 * double(gains.size() - 1));
    // Puts just that element in its sorted place, which is cheaper than a full sort. It shuffles
    // the gains, so the worst point had to be tracked in the loop above.
    std::nth_element(gains.begin(), gains.begin() + std::ptrdiff_t(k), gains.end());
    result.p999 = gains[k];
    return result;
}

std::span<const Gradient> judgingGradients() {
    // Built once on first use and kept for the program's life, so the returned span stays valid.
    static const std::vector<Gradient> gradients = [] {
        std::vector<Gradient> all;
        all.push_back(hueSweep("hue sweep", 0.75, 0.9));
        all.push_back(hueSweep("pastel hue sweep", 0.35, 0.95));
        all.push_back(hueSweep("dark hue sweep", 0.7, 0.45));
        all.push_back({"clear sky", {device(30, 70, 150), device(70, 130, 210), device(150, 195, 240), device(225, 238, 250)}});
        all.push_back({"backlit leaf", {device(15, 45, 8), device(55, 120, 15), device(140, 205, 40), device(225, 250, 130)}});
        all.push_back(
            {"sunset",
             {device(35, 25, 70), device(150, 60, 80), device(235, 120, 50), device(255, 200, 90), device(255, 245, 200)}});
        all.push_back({"grey ramp", {device(0, 0, 0), device(255, 255, 255)}});
        Gradient skin{"skin ramp", {}};
        for (const Rgb& tone : skinRange()) skin.stops.push_back(tone);
        all.push_back(std::move(skin));
        return all;
    }();
    return gradients;
}

GradientEdge worstGradientEdge(const imaging::CubeData& cube) {
    constexpr int samples = 1024;
    constexpr int window = 24;  // about three lattice cells either side
    GradientEdge worst;
    for (const Gradient& gradient : judgingGradients()) {
        std::vector<Lab> out;
        const int segments = int(gradient.stops.size()) - 1;
        for (int i = 0; i <= samples; ++i) {
            const double t = double(i) / samples * segments;
            // The cap keeps the final sample in the last segment with f = 1. For a gradient of
            // four stops, sample 512 gives t = 1.5, halfway through segment 1.
            const int s = std::min(int(t), segments - 1);
            const double f = t - s;
            const Rgb& a = gradient.stops[size_t(s)];
            const Rgb& b = gradient.stops[size_t(s) + 1];
            out.push_back(answerLab(cube, {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)}));
        }
        std::vector<double> steps;
        double total = 0;
        // The 1025 samples give 1024 steps, each the distance between neighbouring answers.
        for (size_t i = 0; i + 1 < out.size(); ++i) {
            steps.push_back(distance(out[i], out[i + 1]));
            total += steps.back();
        }
        const double meanStep = total / double(steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            double around = 0;
            int counted = 0;
            for (int d = -window; d <= window; ++d) {
                const std::ptrdiff_t j = std::ptrdiff_t(i) + d;
                // The step itself is left out so that a sharp edge cannot raise the average it is
                // held against. Near the ends the window shrinks, down to 24 neighbours at the
                // very first step.
                if (d == 0 || j < 0 || j >= std::ptrdiff_t(steps.size())) continue;
                around += steps[size_t(j)];
                ++counted;
            }
            // A floor keeps the 8-bit rounding of a flat stretch from
            // counting as an edge.
            const double ratio = steps[i] / std::max(around / counted, 0.25 * meanStep);
            // The position is a share of the gradient's length, so step 512 of 1024 reports 0.5.
            // On a tie the earlier edge stays.
            if (ratio > worst.ratio) worst = {gradient.name, ratio, double(i) / double(steps.size())};
        }
    }
    return worst;
}

std::span<const Rgb> skinRange() {
    // Fair to deep, with the golden and olive skins that sit at yellower hues
    // than the rest and two deep tones that carry almost no chroma.
    static const Rgb kTones[] = {
        device(0xf7, 0xda, 0xc8), device(0xf1, 0xc2, 0xa7), device(0xe0, 0xac, 0x8a), device(0xd7, 0xbd, 0x96),
        device(0xc6, 0x86, 0x67), device(0xa0, 0x7e, 0x56), device(0x8d, 0x55, 0x3c), device(0x5c, 0x38, 0x28),
        device(0x3a, 0x31, 0x2a), device(0x29, 0x24, 0x20),
    };
    return kTones;
}

std::vector<SkinToneAnswer> skinRangeAnswers(const imaging::CubeData& cube) {
    std::vector<SkinToneAnswer> answers;
    for (const Rgb& tone : skinRange()) answers.push_back({lchFromLab(labFromRgb(tone)), lchFromLab(answerLab(cube, tone))});
    return answers;
}

SkinRangeVerdict skinRangeVerdict(const std::vector<SkinToneAnswer>& answers) {
    SkinRangeVerdict v;
    for (const SkinToneAnswer& a : answers) {
        v.maxLightnessMove = std::max(v.maxLightnessMove, std::abs(a.out.L - a.in.L));
        // Tones with little chroma of their own get an absolute limit instead of a ratio: going
        // from 4 to 8 would read as doubled although it is a small change.
        if (a.in.C >= 8) {
            v.minChromaRatio = std::min(v.minChromaRatio, a.out.C / a.in.C);
            v.maxChromaRatio = std::max(v.maxChromaRatio, a.out.C / a.in.C);
        } else {
            v.maxLowChroma = std::max(v.maxLowChroma, a.out.C);
        }
        // Hue is unsteady so close to grey, so these answers are kept out of the hue measures. The
        // skip has to follow the lightness and chroma updates, which still need the tone.
        if (a.out.C <= 6) continue;
        v.minHue = std::min(v.minHue, a.out.h);
        v.maxHue = std::max(v.maxHue, a.out.h);
        const double turn = std::abs(hueDifference(a.in.h, a.out.h));
        v.maxHueTurn = std::max(v.maxHueTurn, turn);
        // Counts the turn just for tones with clear chroma of their own, a subset of those behind
        // maxHueTurn.
        if (a.in.C >= 8) v.maxSelfieTurn = std::max(v.maxSelfieTurn, turn);
    }
    return v;
}

std::span<const Rgb> saturatedYellows() {
    static const Rgb kYellows[] = {
        device(255, 221, 0),  device(255, 200, 0), device(250, 215, 40), device(240, 200, 20), device(255, 235, 80),
        device(230, 185, 10), device(210, 170, 0), device(255, 210, 60), device(245, 190, 0),  device(225, 200, 50),
    };
    return kYellows;
}

YellowVerdict yellowVerdict(const imaging::CubeData& cube, const LookSummary& summary) {
    YellowVerdict v;
    for (const Rgb& yellow : saturatedYellows()) {
        const Lch in = lchFromLab(labFromRgb(yellow));
        const Lch out = lchFromLab(answerLab(cube, yellow));
        v.minHue = std::min(v.minHue, out.h);
        v.maxHue = std::max(v.maxHue, out.h);
        v.maxL = std::max(v.maxL, out.L);
        // Compares the chroma kept in yellow with what the look keeps overall, so a muted look is
        // not blamed for being muted. Keeping 0.6 in yellow against 0.8 overall gives 0.75. The
        // summary must belong to the same look as the cube, and the floor covers looks that keep
        // no chroma.
        v.minShare = std::min(v.minShare, out.C / in.C / std::max(summary.chromaKept, 1e-6));
    }
    return v;
}

}  // namespace brimlux::assetgen
