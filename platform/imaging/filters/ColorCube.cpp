// SPDX-License-Identifier: MIT
// "CIColorCube": trilinear lookup in an N³ table, input clamped to [0, 1].
#include "platform/imaging/CubeData.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/CubeLookup.h"
#include "platform/imaging/render/Evaluator.h"

namespace brimlux::imaging {
namespace {

// Maps each pixel's unpremultiplied colour through a colour table and scales the entry by the
// pixel's alpha. The filter parses the table when its data or dimension changes, not per image,
// and hands the shared result to each node it builds. Without a valid table or an input the output
// is an empty image. Spans known to be opaque go to a whole-row lookup; others are handled pixel
// by pixel.
class ColorCubeNode final : public Node {
public:
    ColorCubeNode(NodePtr input, CubeDataPtr cube, bool cubeOpaque)
        : Node(Kind::pointwise, input->extent(), {input}, input->opaque() && cubeOpaque), cube_(std::move(cube)) {}
    const char* name() const override { return "colorCube"; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const CubeData& cube = *cube_;
        const ConstPixelSpan& s = in[0];
        const IRect& ext = extent();
        // An opaque input is opaque only within its extent, so a span that crosses an edge takes
        // the loop below: with x running from 0 to 100, a span of 20 pixels from 90 does.
        const bool inside = out.y >= ext.y && out.y < ext.top() && out.x >= ext.x && out.x + out.count <= ext.right();
        if (inside && inputs()[0]->opaque()) {
            lookUpOpaque(cube, s.c[0], s.c[1], s.c[2], out.c[0], out.c[1], out.c[2], out.c[3], out.count);
            return;
        }
        float e[4];
        for (int i = 0; i < out.count; ++i) {
            const float a = s.c[3][i];
            if (a >= 1.f) {
                cube.sampleInto(s.c[0][i], s.c[1][i], s.c[2][i], e);
                out.c[0][i] = e[0];
                out.c[1][i] = e[1];
                out.c[2][i] = e[2];
                out.c[3][i] = e[3];
            } else if (a > 0.f) {
                // Look up the unpremultiplied colour; the entry is premultiplied,
                // so scaling it by the input's alpha keeps transparent input transparent.
                cube.sampleInto(s.c[0][i] / a, s.c[1][i] / a, s.c[2][i] / a, e);
                // An entry with alpha 0.8 under input alpha 0.5 gives 0.4.
                for (int c = 0; c < 4; ++c) out.c[c][i] = e[c] * a;
            } else {
                out.c[0][i] = out.c[1][i] = out.c[2][i] = out.c[3][i] = 0.f;
            }
        }
    }

private:
    CubeDataPtr cube_;
};

class ColorCubeFilter final : public FilterBase<ColorCubeFilter> {
public:
    ColorCubeFilter() : FilterBase("CIColorCube") {
        setValue("inputCubeDimension", 2.0);
        // Empty data leaves cube_ null, so there is no output until a table is set.
        setValue("inputCubeData", Data{});
    }

    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input || !cube_) return {};
        return Image(std::make_shared<ColorCubeNode>(input.node(), cube_, cubeOpaque_));
    }

protected:
    void parameterChanged(std::string_view key) override {
        if (key != "inputCubeData" && key != "inputCubeDimension") return;
        // Dropped first so that data that fails to parse can't leave the old table in use. Both
        // keys lead here, so data set before its matching dimension yields no cube at first and is
        // parsed again when the dimension arrives.
        cube_.reset();
        const Data bytes = data("inputCubeData");
        if (!bytes) return;
        auto cube = CubeData::fromData(int(number("inputCubeDimension", 2)), bytes);
        if (!cube) return;  // wrong size: the filter yields no image
        cube_ = cube.value();
        cubeOpaque_ = cube_->opaque();
    }

private:
    CubeDataPtr cube_;
    bool cubeOpaque_ = true;
};

}  // namespace

std::shared_ptr<Filter> makeColorCubeFilter() { return std::make_shared<ColorCubeFilter>(); }

}  // namespace brimlux::imaging
