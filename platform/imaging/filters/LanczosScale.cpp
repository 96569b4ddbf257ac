// SPDX-License-Identifier: MIT
// "CILanczosScaleTransform": separable Lanczos (a = 3) resampling by `inputScale`
// vertically and `inputScale · inputAspectRatio` horizontally. Downscaling stretches
// the kernel so it also low-passes. The source is read clamped to its extent, and
// the output is the scaled rectangle rounded to whole pixels.
#include <cmath>
#include <vector>

#include "../Filter.h"
#include "../render/Evaluator.h"
#include "../render/RowOps.h"
#include "Filters.h"
#include "platform/dispatch/Parallel.h"

namespace brimlux::imaging {
namespace {

constexpr double kLobes = 3.0;

double lanczos(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

/// The taps of one output pixel along one axis: source indices first..first+count-1
/// (already clamped into the source extent, so repeated at the edges).
struct Taps {
    std::vector<int> index;
    std::vector<float> weight;
};

Taps tapsFor(int outIndex, int outOrigin, int srcOrigin, int srcSize, double scale) {
    const double centre = srcOrigin + (outIndex - outOrigin + 0.5) / scale;  // source coordinate
    const double stretch = std::min(scale, 1.0);
    const double support = kLobes / stretch;
    const int j0 = int(std::ceil(centre - support - 0.5));
    const int j1 = int(std::floor(centre + support - 0.5));
    Taps t;
    double sum = 0;
    std::vector<double> w;
    for (int j = j0; j <= j1; ++j) {
        const double v = lanczos((j + 0.5 - centre) * stretch);
        if (v == 0.0) continue;
        w.push_back(v);
        t.index.push_back(std::clamp(j, srcOrigin, srcOrigin + srcSize - 1));
        sum += v;
    }
    if (w.empty() || std::fabs(sum) < 1e-12) {
        t.index = {std::clamp(int(std::floor(centre)), srcOrigin, srcOrigin + srcSize - 1)};
        t.weight = {1.f};
        return t;
    }
    for (double v : w) t.weight.push_back(float(v / sum));
    return t;
}

class LanczosNode final : public Node {
public:
    LanczosNode(NodePtr input, double sx, double sy)
        : Node(Kind::region, scaledExtent(input->extent(), sx, sy), {input}, input->opaque()), sx_(sx), sy_(sy) {}
    const char* name() const override { return "lanczosScale"; }

    static IRect scaledExtent(const IRect& e, double sx, double sy) {
        return {int(std::lround(e.x * sx)), int(std::lround(e.y * sy)), std::max(1, int(std::lround(e.w * sx))),
                std::max(1, int(std::lround(e.h * sy)))};
    }

    void renderRegion(Evaluator& ev, Tile& out) const override {
        const IRect e = inputs()[0]->extent();
        const IRect oe = extent();
        const IRect r = out.rect().intersected(oe);
        if (r != out.rect()) out.clear();  // transparent outside the extent
        if (r.empty()) return;
        std::vector<Taps> cols(size_t(r.w)), rows(size_t(r.h));
        int c0 = INT_MAX, c1 = INT_MIN, r0 = INT_MAX, r1 = INT_MIN;
        for (int i = 0; i < r.w; ++i) {
            cols[size_t(i)] = tapsFor(r.x + i, oe.x, e.x, e.w, sx_);
            for (int j : cols[size_t(i)].index) c0 = std::min(c0, j), c1 = std::max(c1, j);
        }
        for (int i = 0; i < r.h; ++i) {
            rows[size_t(i)] = tapsFor(r.y + i, oe.y, e.y, e.h, sy_);
            for (int j : rows[size_t(i)].index) r0 = std::min(r0, j), r1 = std::max(r1, j);
        }
        const int channels = opaque() ? 3 : 4;
        // Vertical pass first: when shrinking a photo it leaves few rows for the
        // horizontal pass, and its inner loop runs along contiguous rows.
        Tile v(IRect{c0, r.y, c1 - c0 + 1, r.h});
        v.clear();  // accumulated into
        const int srcRows = r1 - r0 + 1;
        const int colChunk = 512;
        const int stripRows = std::max(16, (1 << 18) / std::max(1, c1 - c0 + 1));
        const bool large = (long long)srcRows * (c1 - c0 + 1) > (4 << 20);
        auto verticalColumns = [&](int cx0, int cx1) {
            for (int sy0 = r0; sy0 <= r1; sy0 += stripRows) {
                const int sy1 = std::min(r1 + 1, sy0 + stripRows);
                const Tile strip = ev.evaluate(inputs()[0], IRect{cx0, sy0, cx1 - cx0, sy1 - sy0});
                for (int oy = 0; oy < r.h; ++oy) {
                    const Taps& t = rows[size_t(oy)];
                    for (size_t k = 0; k < t.index.size(); ++k) {
                        const int sy = t.index[k];
                        if (sy < sy0 || sy >= sy1) continue;
                        const float w = t.weight[k];
                        for (int c = 0; c < channels; ++c) {
                            const float* src = strip.row(c, sy);
                            rowops::addScaled(v.row(c, r.y + oy) + (cx0 - c0), src, w, cx1 - cx0);
                        }
                    }
                }
            }
        };
        if (large) {
            const int chunks = (c1 - c0 + colChunk) / colChunk;
            dispatch::parallelFor(chunks,
                                  [&](int i) { verticalColumns(c0 + i * colChunk, std::min(c1 + 1, c0 + (i + 1) * colChunk)); });
        } else {
            verticalColumns(c0, c1 + 1);
        }
        // Horizontal pass: a dot product of contiguous source pixels per output pixel.
        for (int c = 0; c < channels; ++c) {
            for (int y = r.y; y < r.top(); ++y) {
                const float* src = v.row(c, y);
                float* dst = out.row(c, y) + (r.x - out.rect().x);
                for (int i = 0; i < r.w; ++i) {
                    const Taps& t = cols[size_t(i)];
                    float acc = 0.f;
                    for (size_t k = 0; k < t.index.size(); ++k) acc += t.weight[k] * src[t.index[k] - c0];
                    dst[i] = acc;
                }
            }
        }
        if (channels == 3) {
            for (int y = r.y; y < r.top(); ++y) {
                float* a = out.row(3, y) + (r.x - out.rect().x);
                std::fill(a, a + r.w, 1.f);
            }
        }
    }

private:
    double sx_, sy_;
};

class LanczosScaleFilter final : public FilterBase<LanczosScaleFilter> {
public:
    LanczosScaleFilter() : FilterBase("CILanczosScaleTransform") {
        setValue("inputScale", 1.0);
        setValue("inputAspectRatio", 1.0);
    }
    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input || input.extent().isInfinite()) return {};
        const double scale = number("inputScale", 1.0);
        const double aspect = number("inputAspectRatio", 1.0);
        if (!(scale > 0) || !(aspect > 0) || !std::isfinite(scale * aspect)) return {};
        return Image(std::make_shared<LanczosNode>(input.node(), scale * aspect, scale));
    }
};

}  // namespace

std::shared_ptr<Filter> makeLanczosScaleFilter() { return std::make_shared<LanczosScaleFilter>(); }

}  // namespace brimlux::imaging
