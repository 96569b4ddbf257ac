// SPDX-License-Identifier: MIT
// "CIColorMatrix": out = M · unpremultiply(p) + bias, alpha clamped, premultiplied again.
#include <algorithm>

#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"

namespace brimlux::imaging {
namespace {

// Applies a 4 × 4 matrix and a bias to unpremultiplied colour and alpha. The filter gathers five
// vectors into a Matrix, rows as outputs and columns as inputs, returns the input itself for an
// identity, and otherwise builds a node with a copy of the matrix and an opacity flag. The node's
// constructor detects a plain fade, for which evalSpan only scales the planes; other pixels are
// unpremultiplied, multiplied and passed to write.
struct Matrix {
    float m[4][4];
    float bias[4];
};

class ColorMatrixNode final : public Node {
public:
    ColorMatrixNode(NodePtr input, const Matrix& matrix, bool opaque)
        : Node(Kind::pointwise, input->extent(), {input}, opaque), k_(matrix) {
        // An opaque input faded by the alpha vector alone (the intensity blend,
        // the dust overlay) is, inside its extent, each premultiplied plane
        // times the new alpha.
        const Matrix& m = matrix;
        // The alpha row may hold only m[3][3], and the colour rows must be exactly identity; a
        // bias or any mixing rules the shortcut out.
        bool fade = inputs()[0]->opaque() && m.bias[0] == 0 && m.bias[1] == 0 && m.bias[2] == 0 && m.bias[3] == 0 &&
                    m.m[3][0] == 0 && m.m[3][1] == 0 && m.m[3][2] == 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) fade = fade && m.m[r][c] == (r == c ? 1.f : 0.f);
        // 0 is a valid fade to nothing, so -1 marks the general case; a factor of 1.4 is held to
        // 1.
        fadeTo_ = fade ? std::clamp(m.m[3][3], 0.f, 1.f) : -1.f;
    }
    const char* name() const override { return "colorMatrix"; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const ConstPixelSpan& s = in[0];
        const IRect& e = extent();
        // The shortcut needs input alpha 1, which holds only inside the extent, so a span reaching
        // past it goes through the loop.
        if (fadeTo_ >= 0.f && out.y >= e.y && out.y < e.top() && out.x >= e.x && out.x + out.count <= e.right()) {
            const float k = fadeTo_;
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < out.count; ++i) out.c[c][i] = s.c[c][i] * k;
            std::fill(out.c[3], out.c[3] + out.count, k);
            return;
        }
        for (int i = 0; i < out.count; ++i) {
            const float a = s.c[3][i];
            if (!(a > 0.f)) {
                // A transparent pixel has no colour; only the bias can give it one.
                float o[4];
                // With colour and alpha 0 the matrix product is 0. A bias of red 1 and alpha 0.5
                // makes write store red 0.5 at alpha 0.5.
                for (int r = 0; r < 4; ++r) o[r] = k_.bias[r];
                write(out, i, o);
                continue;
            }
            const float inv = a >= 1.f ? 1.f : 1.f / a;
            // Alpha is the fourth input, so a colour row can draw on it.
            const float v[4] = {s.c[0][i] * inv, s.c[1][i] * inv, s.c[2][i] * inv, a};
            float o[4];
            for (int r = 0; r < 4; ++r)
                o[r] = k_.m[r][0] * v[0] + k_.m[r][1] * v[1] + k_.m[r][2] * v[2] + k_.m[r][3] * v[3] + k_.bias[r];
            write(out, i, o);
        }
    }

private:
    static void write(PixelSpan& out, int i, const float* o) {
        // Only alpha is clamped; colour may leave 0 to 1. Red 1.2 with alpha 1.5 is stored as 1.2
        // and 1.
        const float a = std::clamp(o[3], 0.f, 1.f);
        out.c[0][i] = o[0] * a;
        out.c[1][i] = o[1] * a;
        out.c[2][i] = o[2] * a;
        out.c[3][i] = a;
    }
    Matrix k_;
    float fadeTo_ = -1.f;  // the alpha of a plain fade of an opaque input, or -1
};

class ColorMatrixFilter final : public FilterBase<ColorMatrixFilter> {
public:
    ColorMatrixFilter() : FilterBase("CIColorMatrix") {
        setValue("inputRVector", Vector::of(1, 0, 0, 0));
        setValue("inputGVector", Vector::of(0, 1, 0, 0));
        setValue("inputBVector", Vector::of(0, 0, 1, 0));
        setValue("inputAVector", Vector::of(0, 0, 0, 1));
        setValue("inputBiasVector", Vector::of(0, 0, 0, 0));
    }

    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input) return {};
        Matrix k{};
        const char* rows[4] = {"inputRVector", "inputGVector", "inputBVector", "inputAVector"};
        for (int r = 0; r < 4; ++r) {
            // The comparisons become 1 or 0, so the fallback is row r of the identity.
            const Vector v = vector(rows[r], Vector::of(r == 0, r == 1, r == 2, r == 3));
            k.m[r][0] = float(v.x);
            k.m[r][1] = float(v.y);
            k.m[r][2] = float(v.z);
            k.m[r][3] = float(v.w);
        }
        const Vector b = vector("inputBiasVector", {});
        k.bias[0] = float(b.x);
        k.bias[1] = float(b.y);
        k.bias[2] = float(b.z);
        k.bias[3] = float(b.w);
        const bool identity = k.m[0][0] == 1 && k.m[0][1] == 0 && k.m[0][2] == 0 && k.m[0][3] == 0 && k.m[1][0] == 0 &&
                              k.m[1][1] == 1 && k.m[1][2] == 0 && k.m[1][3] == 0 && k.m[2][0] == 0 && k.m[2][1] == 0 &&
                              k.m[2][2] == 1 && k.m[2][3] == 0 && k.m[3][0] == 0 && k.m[3][1] == 0 && k.m[3][2] == 0 &&
                              k.m[3][3] == 1 && k.bias[0] == 0 && k.bias[1] == 0 && k.bias[2] == 0 && k.bias[3] == 0;
        if (identity) return input;
        const bool alphaKept = k.m[3][0] == 0 && k.m[3][1] == 0 && k.m[3][2] == 0 && k.m[3][3] == 1 && k.bias[3] == 0;
        // Flagged in two cases: alpha passes through from an opaque input, or it ignores the input
        // and a bias of at least 1 is clamped to 1. An alpha scale of 1.5 on an opaque input also
        // ends at 1 but isn't flagged.
        const bool opaque = (input.node()->opaque() && alphaKept) ||
                            (k.m[3][0] == 0 && k.m[3][1] == 0 && k.m[3][2] == 0 && k.m[3][3] == 0 && k.bias[3] >= 1);
        return Image(std::make_shared<ColorMatrixNode>(input.node(), k, opaque));
    }
};

}  // namespace

std::shared_ptr<Filter> makeColorMatrixFilter() { return std::make_shared<ColorMatrixFilter>(); }

}  // namespace brimlux::imaging
