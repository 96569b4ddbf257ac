// SPDX-License-Identifier: MIT
#include "LookStats.h"

#include <algorithm>
#include <cmath>

namespace brimlux::assetgen {

const std::vector<Rgb>& judgingGrid() {
    static const std::vector<Rgb> grid = [] {
        std::vector<Rgb> g;
        g.reserve(size_t(kJudgingSteps) * kJudgingSteps * kJudgingSteps);
        constexpr double step = 1.0 / (kJudgingSteps - 1);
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
    for (const Rgb& in : grid) {
        const Rgb out = answer(in);
        response.output.push_back(out);
        response.outputLab.push_back(labFromRgb(out));
    }
    for (const Rgb& tone : skinTones()) response.skinLab.push_back(labFromRgb(answer(tone)));
    size_t lost = 0;
    for (const Rgb& grey : nearGreys()) {
        const Rgb out = answer(grey);
        if (std::min({out.r, out.g, out.b}) <= 2 / 255.0) ++lost;
    }
    response.nearGreyLoss = double(lost) / double(nearGreys().size());
    response.darkGreyLuma = luma(answer({20 / 255.0, 20 / 255.0, 20 / 255.0}));
    return response;
}

double meanDeltaE2000(const LookResponse& first, const LookResponse& second) {
    double sum = 0;
    const size_t n = std::min(first.outputLab.size(), second.outputLab.size());
    for (size_t i = 0; i < n; ++i) sum += deltaE2000(first.outputLab[i], second.outputLab[i]);
    return n ? sum / double(n) : 0.0;
}

std::vector<LookPair> pairsByDistance(const std::vector<LookResponse>& looks) {
    std::vector<LookPair> pairs;
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            pairs.push_back({looks[i].name, looks[j].name, meanDeltaE2000(looks[i], looks[j])});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const LookPair& a, const LookPair& b) { return a.meanDeltaE < b.meanDeltaE; });
    return pairs;
}

ClipShares clipShares(const LookResponse& look) {
    constexpr double low = 0.5 / 255.0, high = 254.5 / 255.0;
    size_t black = 0, white = 0;
    for (const Rgb& c : look.output) {
        if (c.r <= low && c.g <= low && c.b <= low) ++black;
        if (c.r >= high && c.g >= high && c.b >= high) ++white;
    }
    const double n = double(look.output.size());
    return {black / n, white / n};
}

bool isSkinTone(const Lab& colour) {
    const Lch c = lchFromLab(colour);
    return c.h >= 15 && c.h <= 50 && c.C >= 15 && c.C <= 45 && c.L >= 30 && c.L <= 85;
}

double maxSkinHueShift(const LookResponse& look) {
    const auto& grid = judgingGrid();
    double worst = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        const Lab in = labFromRgb(grid[i]);
        if (!isSkinTone(in)) continue;
        const double turn = std::abs(hueDifference(lchFromLab(in).h, lchFromLab(look.outputLab[i]).h));
        worst = std::max(worst, turn);
    }
    return worst;
}

bool isMonochrome(const LookResponse& look) { return summarise(look).chromaKept < 0.1; }

SkinVerdict skinVerdict(const LookResponse& look) {
    SkinVerdict v;
    const auto tones = skinTones();
    for (size_t i = 0; i < tones.size() && i < look.skinLab.size(); ++i) {
        const Lch in = lchFromLab(labFromRgb(tones[i]));
        const Lch out = lchFromLab(look.skinLab[i]);
        v.minHue = std::min(v.minHue, out.h);
        v.maxHue = std::max(v.maxHue, out.h);
        v.minChroma = std::min(v.minChroma, out.C);
        v.maxHueTurn = std::max(v.maxHueTurn, std::abs(hueDifference(in.h, out.h)));
        v.minChromaRatio = std::min(v.minChromaRatio, out.C / in.C);
        v.maxChromaRatio = std::max(v.maxChromaRatio, out.C / in.C);
        v.maxLightnessMove = std::max(v.maxLightnessMove, std::abs(out.L - in.L));
    }
    return v;
}

double meanShiftFromInput(const LookResponse& look) {
    const auto& grid = judgingGrid();
    double sum = 0;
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
        if (in.C <= 30) continue;
        kept += lchFromLab(look.outputLab[i]).C / in.C;
        ++counted;
    }
    s.chromaKept = counted ? kept / counted : 0;
    return s;
}

}  // namespace brimlux::assetgen
