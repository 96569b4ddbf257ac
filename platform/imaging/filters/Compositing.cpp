// SPDX-License-Identifier: MIT
// "CISourceAtopCompositing" and "CILightenBlendMode" on premultiplied colour.
#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/RowOps.h"

namespace brimlux::imaging {
namespace {

// Source S over backdrop B, only where the backdrop is: co = cs·αb + cb·(1 − αs), αo = αb.
class SourceAtopNode final : public Node {
public:
    SourceAtopNode(NodePtr source, NodePtr backdrop)
        : Node(Kind::pointwise, backdrop->extent(), {source, backdrop}, backdrop->opaque()) {}
    const char* name() const override { return "sourceAtop"; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const ConstPixelSpan& s = in[0];
        const ConstPixelSpan& b = in[1];
        const int n = out.paddedCount();
        for (int i = 0; i < n; ++i) {
            const float ab = b.c[3][i], as = s.c[3][i];
            for (int c = 0; c < 3; ++c) out.c[c][i] = s.c[c][i] * ab + b.c[c][i] * (1.f - as);
            out.c[3][i] = ab;
        }
    }
};

// The separable lighten blend, then source-over:
// co = max(cs·αb, cb·αs) + cs·(1 − αb) + cb·(1 − αs), αo = αs + αb − αs·αb.
class LightenNode final : public Node {
public:
    LightenNode(NodePtr source, NodePtr backdrop)
        : Node(Kind::pointwise, source->extent().united(backdrop->extent()), {source, backdrop},
               source->opaque() || backdrop->opaque()) {}
    const char* name() const override { return "lighten"; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const ConstPixelSpan& s = in[0];
        const ConstPixelSpan& b = in[1];
        const int n = out.paddedCount();
        // Plane by plane, in whole vectors; alpha last, as the colour reads it.
        const float* ab = b.c[3];
        const float* as = s.c[3];
        for (int c = 0; c < 3; ++c) rowops::lightenRow(out.c[c], s.c[c], as, b.c[c], ab, n);
        for (int i = 0; i < n; ++i) out.c[3][i] = as[i] + ab[i] - as[i] * ab[i];
    }
};

template <class NodeType>
class TwoInputFilter final : public FilterBase<TwoInputFilter<NodeType>> {
public:
    explicit TwoInputFilter(const char* name) : FilterBase<TwoInputFilter<NodeType>>(name) {
        this->setValue(kInputBackgroundImageKey, Image{});
    }
    Image outputImage() const override {
        const Image source = this->image(kInputImageKey);
        const Image backdrop = this->image(kInputBackgroundImageKey);
        if (!source || !backdrop) return {};
        return Image(std::make_shared<NodeType>(source.node(), backdrop.node()));
    }
};

}  // namespace

std::shared_ptr<Filter> makeSourceAtopFilter() {
    return std::make_shared<TwoInputFilter<SourceAtopNode>>("CISourceAtopCompositing");
}
std::shared_ptr<Filter> makeLightenFilter() { return std::make_shared<TwoInputFilter<LightenNode>>("CILightenBlendMode"); }

}  // namespace brimlux::imaging
