// SPDX-License-Identifier: MIT
// "CILanczosScaleTransform": separable Lanczos (a = 3) resampling by `inputScale`
// vertically and `inputScale · inputAspectRatio` horizontally. Downscaling stretches
// the kernel so it also low-passes. The source is read clamped to its extent, and
// the output is the scaled rectangle rounded to whole pixels.
#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/dispatch/Parallel.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/RowOps.h"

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

/// The taps of `count` consecutive output pixels along one axis from `first`,
/// room for `width` per pixel, of which the pixel's `used` are set.
struct AxisTaps {
    int first = 0, count = 0, width = 0;
    std::vector<int> index;
    std::vector<float> weight;
    std::vector<int> used;
    // For rowops::dotTaps: each pixel's first tap where its taps are consecutive
    // source pixels (all but the clamped ones at the edges), else -1, and its
    // weights padded with zeros to kDotTaps. Empty when a pixel has more taps.
    std::vector<int> start;
    std::vector<float> dotWeight;

    const int* indexAt(int i) const { return index.data() + size_t(i - first) * size_t(width); }
    const float* weightAt(int i) const { return weight.data() + size_t(i - first) * size_t(width); }
};

AxisTaps axisTaps(int first, int count, int outOrigin, int srcOrigin, int srcSize, double scale) {
    std::vector<Taps> each(static_cast<size_t>(count));
    AxisTaps a;
    a.first = first;
    a.count = count;
    for (int i = 0; i < count; ++i) {
        each[size_t(i)] = tapsFor(first + i, outOrigin, srcOrigin, srcSize, scale);
        a.width = std::max(a.width, int(each[size_t(i)].index.size()));
    }
    a.index.assign(size_t(count) * size_t(a.width), 0);
    a.weight.assign(size_t(count) * size_t(a.width), 0.f);
    a.used.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Taps& t = each[size_t(i)];
        std::copy(t.index.begin(), t.index.end(), a.index.begin() + ptrdiff_t(i) * a.width);
        std::copy(t.weight.begin(), t.weight.end(), a.weight.begin() + ptrdiff_t(i) * a.width);
        a.used[size_t(i)] = int(t.index.size());
    }
    if (a.width <= rowops::kDotTaps) {
        a.start.assign(size_t(count), -1);
        a.dotWeight.assign(size_t(count) * rowops::kDotTaps, 0.f);
        for (int i = 0; i < count; ++i) {
            const Taps& t = each[size_t(i)];
            bool consecutive = true;
            for (size_t k = 1; k < t.index.size(); ++k) consecutive = consecutive && t.index[k] == t.index[0] + int(k);
            if (!consecutive) continue;
            a.start[size_t(i)] = t.index[0];
            std::copy(t.weight.begin(), t.weight.end(), a.dotWeight.begin() + ptrdiff_t(i) * rowops::kDotTaps);
        }
    }
    return a;
}

/// The source range the taps of outputs first .. first + count - 1 read.
std::pair<int, int> readRange(const AxisTaps& a, int first, int count) {
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = first; i < first + count; ++i) {
        const int* idx = a.indexAt(i);
        for (int k = 0; k < a.used[size_t(i - a.first)]; ++k) lo = std::min(lo, idx[k]), hi = std::max(hi, idx[k]);
    }
    return {lo, hi};
}

class LanczosNode final : public Node {
public:
    LanczosNode(NodePtr input, double sx, double sy)
        : Node(Kind::region, scaledExtent(input->extent(), sx, sy), {input}, input->opaque()), sx_(sx), sy_(sy) {
        if (inputs()[0]->grey()) markGrey();
    }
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
        // The taps are the same for every tile: made once for the whole extent
        // (the weights take sines, which cost more than the filtering), unless
        // the extent is too large for that to pay.
        AxisTaps localCols, localRows;
        const AxisTaps* colsP = &localCols;
        const AxisTaps* rowsP = &localRows;
        if (oe.w <= kWholeAxisLimit && oe.h <= kWholeAxisLimit) {
            std::call_once(tapsMade_, [&] {
                cols_ = axisTaps(oe.x, oe.w, oe.x, e.x, e.w, sx_);
                rows_ = axisTaps(oe.y, oe.h, oe.y, e.y, e.h, sy_);
            });
            colsP = &cols_;
            rowsP = &rows_;
        } else {
            localCols = axisTaps(r.x, r.w, oe.x, e.x, e.w, sx_);
            localRows = axisTaps(r.y, r.h, oe.y, e.y, e.h, sy_);
        }
        const AxisTaps& cols = *colsP;
        const AxisTaps& rows = *rowsP;
        // Plain variables, not structured bindings: the lambdas below capture them.
        const std::pair<int, int> colRange = readRange(cols, r.x, r.w), rowRange = readRange(rows, r.y, r.h);
        const int c0 = colRange.first, c1 = colRange.second, r0 = rowRange.first, r1 = rowRange.second;
        // The planes filtered: red alone stands for green and blue when they
        // equal it, and alpha is left out where it is 1.
        std::vector<int> planes = grey() ? std::vector<int>{0} : std::vector<int>{0, 1, 2};
        if (!opaque()) planes.push_back(3);
        // Vertical pass first: when shrinking a photo it leaves few rows for the
        // horizontal pass, and its inner loop runs along contiguous rows.
        // Accumulated into; the columns past c1 stay 0 for dotTaps to read.
        Tile v(IRect{c0, r.y, c1 - c0 + 1 + rowops::kDotTaps, r.h});
        v.clear();
        const int srcRows = r1 - r0 + 1;
        const int colChunk = 512;
        const int stripRows = std::max(16, (1 << 18) / std::max(1, c1 - c0 + 1));
        const bool large = (long long)srcRows * (c1 - c0 + 1) > (4 << 20);
        auto verticalColumns = [&](int cx0, int cx1) {
            for (int sy0 = r0; sy0 <= r1; sy0 += stripRows) {
                const int sy1 = std::min(r1 + 1, sy0 + stripRows);
                const Tile strip = ev.evaluate(inputs()[0], IRect{cx0, sy0, cx1 - cx0, sy1 - sy0});
                for (int oy = 0; oy < r.h; ++oy) {
                    const int* index = rows.indexAt(r.y + oy);
                    const float* weight = rows.weightAt(r.y + oy);
                    const int used = rows.used[size_t(r.y + oy - rows.first)];
                    for (int k = 0; k < used; ++k) {
                        const int sy = index[k];
                        const float w = weight[k];
                        if (sy < sy0 || sy >= sy1) continue;
                        for (int c : planes) {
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
        // Horizontal pass: a dot product of contiguous source pixels per output
        // pixel, vectorised where the taps are consecutive. Which way a pixel
        // goes depends on its taps alone, so its value does not depend on the tile.
        std::vector<int> starts;
        if (!cols.start.empty()) {
            starts.resize(size_t(r.w));
            for (int i = 0; i < r.w; ++i) {
                const int s0 = cols.start[size_t(r.x + i - cols.first)];
                starts[size_t(i)] = s0 < 0 ? -1 : s0 - c0;
            }
        }
        for (int c : planes) {
            for (int y = r.y; y < r.top(); ++y) {
                const float* src = v.row(c, y);
                float* dst = out.row(c, y) + (r.x - out.rect().x);
                const int width = cols.width;
                const int* index = cols.indexAt(r.x);
                const float* weight = cols.weightAt(r.x);
                const int* used = cols.used.data() + (r.x - cols.first);
                for (int i = 0; i < r.w;) {
                    if (!starts.empty() && starts[size_t(i)] >= 0) {
                        int run = i + 1;
                        while (run < r.w && starts[size_t(run)] >= 0) ++run;
                        rowops::dotTaps(src, cols.dotWeight.data() + size_t(r.x + i - cols.first) * rowops::kDotTaps,
                                        starts.data() + i, dst + i, run - i);
                        i = run;
                        continue;
                    }
                    float acc = 0.f;
                    const int* idx = index + size_t(i) * size_t(width);
                    const float* w = weight + size_t(i) * size_t(width);
                    for (int k = 0; k < used[i]; ++k) acc += w[k] * src[idx[k] - c0];
                    dst[i] = acc;
                    ++i;
                }
            }
        }
        for (int y = r.y; y < r.top(); ++y) {
            const int at = r.x - out.rect().x;
            if (grey()) {
                const float* red = out.row(0, y) + at;
                std::copy(red, red + r.w, out.row(1, y) + at);
                std::copy(red, red + r.w, out.row(2, y) + at);
            }
            if (opaque()) std::fill(out.row(3, y) + at, out.row(3, y) + at + r.w, 1.f);
        }
    }

private:
    static constexpr int kWholeAxisLimit = 1 << 16;
    double sx_, sy_;
    mutable std::once_flag tapsMade_;
    mutable AxisTaps cols_, rows_;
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
