// SPDX-License-Identifier: MIT
// "CIUnsharpMask": out = p + intensity · (p − G_σ(p)) with σ = radius, a Gaussian of
// half-width ceil(3σ). "CISharpenLuminance" is the same mask on the luminance
// Y alone, added to every colour channel (rgb += sharpness · (Y − G_σ(Y))), so
// chroma stays untouched. Reads beyond the input's extent take the nearest edge
// pixel, so photos get no dark rim; the output keeps the input's extent.
#include <cmath>
#include <vector>

#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/RowOps.h"

namespace brimlux::imaging {
namespace {

// Sharpens by adding back what a separable Gaussian blur takes away, for two filters that share
// one node. A filter's outputImage reads its settings, hands the input back when there is nothing
// to do, and otherwise wraps the input's node in an UnsharpMaskNode. No pixel is touched until
// renderRegion asks the evaluator for the tile's source grown by the half-width, blurs it along
// rows, then along columns, and writes the sharpened planes. The weights are fixed at
// construction, so rendering only reads the node's members.
std::vector<float> gaussianWeights(double sigma, int halfWidth) {
    std::vector<double> w(size_t(2 * halfWidth + 1));
    double sum = 0;
    // Sigma must not be 0, which would make the centre weight 0/0; both filters return early for a
    // radius below 0.001.
    for (int i = -halfWidth; i <= halfWidth; ++i) sum += w[size_t(i + halfWidth)] = std::exp(-0.5 * i * i / (sigma * sigma));
    std::vector<float> out(w.size());
    // With weights that add up to 1 a flat area blurs to itself and its mask is zero. For sigma 1
    // and half-width 3 the sum is about 2.506 and the centre weight about 0.399.
    for (size_t i = 0; i < w.size(); ++i) out[i] = float(w[i] / sum);
    return out;
}

class UnsharpMaskNode final : public Node {
public:
    enum class Planes { colour, luminance };

    UnsharpMaskNode(NodePtr input, double radius, float intensity, Planes planes)
        : Node(Kind::region, input->extent(), {input}, input->opaque()),
          halfWidth_(int(std::ceil(3.0 * radius))),
          weights_(gaussianWeights(radius, halfWidth_)),
          intensity_(intensity),
          luminance_(planes == Planes::luminance) {}
    const char* name() const override { return luminance_ ? "sharpenLuminance" : "unsharpMask"; }

    void renderRegion(Evaluator& ev, Tile& out) const override {
        const IRect e = extent();
        const IRect r = out.rect().intersected(e);
        // A tile inside the extent needs no clearing, as all four of its planes are written below.
        if (r != out.rect()) out.clear();  // transparent outside the extent
        if (r.empty()) return;
        const int k = halfWidth_;
        // The blur reaches k pixels each way, but nothing past the extent is requested: the clamps
        // in both passes turn such reads into edge pixels, which inRect contains.
        const IRect inRect = r.outset(k).intersected(e);
        const Tile src = ev.evaluateSampler(inputs()[0], inRect);
        // Luminance needs one blurred plane instead of three.
        const int channels = luminance_ ? 1 : opaque() ? 3 : 4;
        const int taps = 2 * k + 1;
        std::vector<float> luma(size_t(inRect.w + Tile::kRowAlign));
        // In luminance mode the returned pointer is to the shared `luma` buffer, so it holds only
        // until the next call; in colour mode it points straight into src.
        const auto sourceRow = [&](int c, int y) -> const float* {
            if (!luminance_) return src.row(c, y);
            const float *r = src.row(0, y), *g = src.row(1, y), *b = src.row(2, y);
            for (int i = 0; i < inRect.w; ++i) luma[size_t(i)] = kLuma[0] * r[i] + kLuma[1] * g[i] + kLuma[2] * b[i];
            return luma.data();
        };
        std::vector<float> sharpened(luminance_ ? size_t(r.w + Tile::kRowAlign) : 0);

        // Rows are done in strips, so the horizontally blurred rows a strip needs
        // stay small (a whole tile's worth would be the largest buffer of a render).
        constexpr int kStrip = 64;
        Tile h;
        std::vector<float> padded(size_t(r.w + 2 * k + Tile::kRowAlign));
        std::vector<float> blurred(size_t(r.w + Tile::kRowAlign));
        for (int y0 = r.y; y0 < r.top(); y0 += kStrip) {
            const int y1 = std::min(r.top(), y0 + kStrip);
            // A full strip with k = 8 needs 64 + 16 = 80 blurred rows, fewer at the top and bottom
            // of the extent. The rows two strips share are blurred again for each.
            const IRect hRect = IRect{r.x, y0 - k, r.w, y1 - y0 + 2 * k}.intersected(IRect{r.x, e.y, r.w, e.h});
            h.reset(hRect);
            for (int c = 0; c < channels; ++c) {
                // Horizontal pass over the source rows this strip reads.
                for (int y = hRect.y; y < hRect.top(); ++y) {
                    const float* row = sourceRow(c, y);
                    for (int i = 0; i < r.w + 2 * k; ++i) {
                        // With e.x = 0, r.x = 0 and k = 8, the first eight entries all repeat
                        // pixel 0.
                        const int x = std::clamp(r.x - k + i, e.x, e.right() - 1);
                        padded[size_t(i)] = row[x - inRect.x];
                    }
                    float* dst = h.row(c, y);
                    std::fill(dst, dst + r.w, 0.f);
                    // Entry i + k of `padded` is pixel i itself, so shifting by t = 0 .. 2k covers
                    // its neighbours from -k to +k.
                    for (int t = 0; t < taps; ++t) rowops::addScaled(dst, padded.data() + t, weights_[size_t(t)], r.w);
                }
                // Vertical pass, then the mask.
                for (int y = y0; y < y1; ++y) {
                    std::fill(blurred.begin(), blurred.end(), 0.f);
                    for (int t = 0; t < taps; ++t)
                        rowops::addScaled(blurred.data(), h.row(c, std::clamp(y - k + t, e.y, e.top() - 1)), weights_[size_t(t)],
                                          r.w);
                    if (!luminance_) {
                        rowops::unsharp(out.row(c, y) + (r.x - out.rect().x), src.row(c, y) + (r.x - inRect.x), blurred.data(),
                                        intensity_, r.w);
                        continue;
                    }
                    // Computed again because the horizontal pass left a different row's luminance
                    // in the buffer.
                    const float* y0row = sourceRow(0, y) + (r.x - inRect.x);
                    rowops::unsharp(sharpened.data(), y0row, blurred.data(), intensity_, r.w);
                    for (int ch = 0; ch < 3; ++ch) {
                        const float* in = src.row(ch, y) + (r.x - inRect.x);
                        float* o = out.row(ch, y) + (r.x - out.rect().x);
                        // The same difference goes to all three channels: with Y = 0.5, blurred Y
                        // = 0.4 and sharpness 0.4, each rises by 0.04.
                        for (int i = 0; i < r.w; ++i) o[i] = in[i] + (sharpened[size_t(i)] - y0row[i]);
                    }
                }
            }
        }
        // Alpha was not among the sharpened planes here, so it is carried over unchanged; a colour
        // input that is not opaque had it sharpened as the fourth channel.
        if (channels < 4) {
            for (int y = r.y; y < r.top(); ++y) {
                const float* a = src.row(3, y) + (r.x - inRect.x);
                std::copy(a, a + r.w, out.row(3, y) + (r.x - out.rect().x));
            }
        }
    }

private:
    // Rec. 709 luminance weights, as the colour filters' grey.
    static constexpr float kLuma[3] = {0.2125f, 0.7154f, 0.0721f};
    // Must stay declared before weights_, whose initialiser reads it. A radius of 2.5 gives
    // ceil(7.5) = 8, hence 17 weights.
    int halfWidth_;
    std::vector<float> weights_;
    float intensity_;
    bool luminance_;
};

class UnsharpMaskFilter final : public FilterBase<UnsharpMaskFilter> {
public:
    UnsharpMaskFilter() : FilterBase("CIUnsharpMask") {
        // These defaults are repeated as fallbacks in outputImage; change both together.
        setValue("inputRadius", 2.5);
        setValue("inputIntensity", 0.5);
    }
    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input) return {};
        const double radius = std::max(number("inputRadius", 2.5), 0.0);
        const double intensity = std::max(number("inputIntensity", 0.5), 0.0);
        // An infinite extent has no edge pixels to repeat, so such an input passes through too.
        if (radius < 1e-3 || intensity == 0.0 || input.extent().isInfinite()) return input;
        return Image(std::make_shared<UnsharpMaskNode>(input.node(), radius, float(intensity), UnsharpMaskNode::Planes::colour));
    }
};

class SharpenLuminanceFilter final : public FilterBase<SharpenLuminanceFilter> {
public:
    SharpenLuminanceFilter() : FilterBase("CISharpenLuminance") {
        setValue("inputSharpness", 0.4);
        setValue("inputRadius", 1.69);
    }
    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input) return {};
        const double radius = std::max(number("inputRadius", 1.69), 0.0);
        // Unlike the intensity above, this is not held at 0 or more: a negative value moves the
        // luminance towards its blur and softens the picture.
        const double sharpness = number("inputSharpness", 0.4);
        if (radius < 1e-3 || sharpness == 0.0 || input.extent().isInfinite()) return input;
        return Image(
            std::make_shared<UnsharpMaskNode>(input.node(), radius, float(sharpness), UnsharpMaskNode::Planes::luminance));
    }
};

}  // namespace

std::shared_ptr<Filter> makeUnsharpMaskFilter() { return std::make_shared<UnsharpMaskFilter>(); }
std::shared_ptr<Filter> makeSharpenLuminanceFilter() { return std::make_shared<SharpenLuminanceFilter>(); }

}  // namespace brimlux::imaging
