// SPDX-License-Identifier: MIT
// "CIColorClamp": each unpremultiplied component held within
// [inputMinComponents, inputMaxComponents], by default [0, 1]; colour is
// premultiplied again by the clamped alpha.
#include <algorithm>

#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/RowOps.h"

namespace brimlux::imaging {
namespace {

// Holds unpremultiplied colour and alpha within bounds set per component, as a pointwise node. The
// filter reads the two bound vectors, works out whether the result is still opaque and builds a
// node with its own copies, so later parameter changes don't reach it. In the general case the
// node divides colour by alpha, clamps it and multiplies by the clamped alpha.
class ColorClampNode final : public Node {
public:
    // Each lo must not exceed its hi, as std::clamp requires.
    ColorClampNode(NodePtr input, const float (&lo)[4], const float (&hi)[4], bool opaque)
        : Node(Kind::pointwise, input->extent(), {input}, opaque) {
        std::copy(lo, lo + 4, lo_);
        std::copy(hi, hi + 4, hi_);
    }
    const char* name() const override { return "colorClamp"; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const ConstPixelSpan& s = in[0];
        if (opaque()) {
            for (int c = 0; c < 3; ++c) rowops::clampRow(out.c[c], s.c[c], lo_[c], hi_[c], out.count);
            std::fill(out.c[3], out.c[3] + out.count, 1.f);
            return;
        }
        for (int i = 0; i < out.count; ++i) {
            const float a = s.c[3][i];
            // A transparent pixel counts as black here; if the minimum alpha is above 0, it leaves
            // as the clamped black at that alpha.
            const float inv = a > 0.f ? 1.f / a : 0.f;
            const float ca = std::clamp(a, lo_[3], hi_[3]);
            // A stored 0.6 at alpha 0.5 is 1.2 unpremultiplied; the default bounds cut it to 1,
            // and it is stored as 0.5.
            for (int c = 0; c < 3; ++c) out.c[c][i] = std::clamp(s.c[c][i] * inv, lo_[c], hi_[c]) * ca;
            out.c[3][i] = ca;
        }
    }

private:
    float lo_[4], hi_[4];
};

class ColorClampFilter final : public FilterBase<ColorClampFilter> {
public:
    ColorClampFilter() : FilterBase("CIColorClamp") {
        setValue("inputMinComponents", Vector::of(0, 0, 0, 0));
        setValue("inputMaxComponents", Vector::of(1, 1, 1, 1));
    }

    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input) return {};
        const Vector lo = vector("inputMinComponents", Vector::of(0, 0, 0, 0));
        const Vector hi = vector("inputMaxComponents", Vector::of(1, 1, 1, 1));
        const float l[4] = {float(lo.x), float(lo.y), float(lo.z), float(lo.w)};
        const float h[4] = {float(hi.x), float(hi.y), float(hi.z), float(hi.w)};
        // An opaque input stays opaque only while 1 is inside the alpha range.
        const bool opaque = input.node()->opaque() && l[3] <= 1.f && h[3] >= 1.f;
        return Image(std::make_shared<ColorClampNode>(input.node(), l, h, opaque));
    }
};

}  // namespace

std::shared_ptr<Filter> makeColorClampFilter() { return std::make_shared<ColorClampFilter>(); }

}  // namespace brimlux::imaging
