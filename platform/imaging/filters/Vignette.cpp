// SPDX-License-Identifier: MIT
// "CIVignette": darkens the periphery with a natural-vignetting (cos⁴-like) falloff,
// centred on the input's extent and scaled by its half-diagonal, so the look does
// not depend on resolution.
#include <cmath>

#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"

namespace brimlux::imaging {

/// The falloff in one place, so it can change: the brightness factor at a
/// normalised distance d (0 at the centre, 1 at the corners).
inline float vignetteFactor(float d, float radius, float intensity) {
    const float t = d / std::max(radius, 1e-4f);
    const float q = 1.f + t * t;
    const float g = 1.f / (q * q);
    return 1.f - intensity * (1.f - g);
}

namespace {

class VignetteNode final : public Node {
public:
    VignetteNode(NodePtr input, float radius, float intensity)
        : Node(Kind::pointwise, input->extent(), {input}, input->opaque()), radius_(radius), intensity_(intensity) {
        const IRect& e = extent();
        cx_ = e.x + e.w * 0.5;
        cy_ = e.y + e.h * 0.5;
        invHalfDiagonal_ = 1.0 / std::max(0.5 * std::hypot(double(e.w), double(e.h)), 1e-9);
    }
    const char* name() const override { return "vignette"; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const ConstPixelSpan& s = in[0];
        const float dy = float((out.y + 0.5 - cy_) * invHalfDiagonal_);
        const float dy2 = dy * dy;
        // Each pixel's distance comes from its own coordinate, never from its
        // neighbour's, so the result does not depend on where a tile starts.
        const float offset = float(0.5 - cx_);
        const float inv = float(invHalfDiagonal_);
        const int n = out.paddedCount();
        for (int i = 0; i < n; ++i) {
            const float dx = (float(out.x + i) + offset) * inv;
            const float m = vignetteFactor(std::sqrt(dx * dx + dy2), radius_, intensity_);
            out.c[0][i] = s.c[0][i] * m;
            out.c[1][i] = s.c[1][i] * m;
            out.c[2][i] = s.c[2][i] * m;
            out.c[3][i] = s.c[3][i];
        }
    }

private:
    float radius_, intensity_;
    double cx_, cy_, invHalfDiagonal_;
};

class VignetteFilter final : public FilterBase<VignetteFilter> {
public:
    VignetteFilter() : FilterBase("CIVignette") {
        setValue("inputIntensity", 0.0);
        setValue("inputRadius", 1.0);
    }
    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input) return {};
        const double intensity = std::clamp(number("inputIntensity", 0.0), -1.0, 1.0);
        // 2 is the slider's end, not a limit: the editor's chain asks for 2.5.
        const double radius = std::max(number("inputRadius", 1.0), 0.0);
        if (intensity == 0.0 || input.extent().isInfinite()) return input;
        return Image(std::make_shared<VignetteNode>(input.node(), float(radius), float(intensity)));
    }
};

}  // namespace

std::shared_ptr<Filter> makeVignetteFilter() { return std::make_shared<VignetteFilter>(); }

}  // namespace brimlux::imaging
