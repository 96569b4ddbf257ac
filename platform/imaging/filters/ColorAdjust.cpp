// SPDX-License-Identifier: MIT
// The colour adjustments of the classic looks. The affine ones (hue, sepia,
// exposure, colour controls) are colour matrices, so they share the matrix
// filter's one unpremultiply-multiply-premultiply; gamma, vibrance and
// monochrome are not affine and run their formula on unpremultiplied colour.
#include <cmath>
#include <numbers>

#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"
#include "platform/imaging/render/Evaluator.h"

namespace brimlux::imaging {
namespace {

// Grey weights of the colour controls, vibrance and monochrome (Rec. 709).
constexpr double kGrey[3] = {0.2125, 0.7154, 0.0721};

/// A 3 × 3 colour matrix with a bias, rows for red, green and blue.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double bias[3] = {0, 0, 0};
};

// Sets only the colour rows and the bias; inputAVector keeps the filter's default of (0, 0, 0, 1),
// so alpha passes unchanged. The fourth component of each row is 0, which keeps alpha out of the
// colour. An identity matrix gives back the input image itself, so the callers need no test for
// neutral settings.
Image throughColorMatrix(const Image& input, const Affine& a) {
    auto matrix = makeColorMatrixFilter();
    const char* rows[3] = {"inputRVector", "inputGVector", "inputBVector"};
    for (int r = 0; r < 3; ++r) matrix->setValue(rows[r], Vector::of(a.m[r][0], a.m[r][1], a.m[r][2], 0));
    matrix->setValue("inputBiasVector", Vector::of(a.bias[0], a.bias[1], a.bias[2], 0));
    return matrix->outputImage(input);
}

/// Per-pixel colour formula on unpremultiplied RGB; alpha passes through.
template <class Op>
class UnpremultipliedNode final : public Node {
public:
    // The input's opaque flag carries over because evalSpan copies alpha. Only the name's pointer
    // is kept, so the string must outlive the node; the callers pass literals.
    UnpremultipliedNode(NodePtr input, const char* name, Op op)
        : Node(Kind::pointwise, input->extent(), {input}, input->opaque()), name_(name), op_(op) {}
    const char* name() const override { return name_; }

    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const ConstPixelSpan& s = in[0];
        for (int i = 0; i < out.count; ++i) {
            const float a = s.c[3][i];
            // The negated test also catches a NaN alpha, which ends as a transparent pixel like
            // zero and negative ones.
            if (!(a > 0.f)) {
                out.c[0][i] = out.c[1][i] = out.c[2][i] = out.c[3][i] = 0.f;
                continue;
            }
            const float inv = a >= 1.f ? 1.f : 1.f / a;
            float rgb[3] = {s.c[0][i] * inv, s.c[1][i] * inv, s.c[2][i] * inv};
            op_(rgb);
            // The formula's result is not clamped, so components may leave 0 to 1 here.
            for (int c = 0; c < 3; ++c) out.c[c][i] = rgb[c] * a;
            out.c[3][i] = a;
        }
    }

private:
    const char* name_;
    Op op_;
};

template <class Op>
Image throughFormula(const Image& input, const char* name, Op op) {
    return Image(std::make_shared<UnpremultipliedNode<Op>>(input.node(), name, op));
}

// The weights add up to 1, so a grey input returns its own level, up to rounding. The formulas
// call this before they overwrite rgb.
float greyOf(const float* rgb) { return float(kGrey[0]) * rgb[0] + float(kGrey[1]) * rgb[1] + float(kGrey[2]) * rgb[2]; }

/// A filter of one input image whose output `make` computes from the input
/// and this filter's numbers.
template <class Make>
class AdjustFilter final : public FilterBase<AdjustFilter<Make>> {
public:
    AdjustFilter(const char* name, std::initializer_list<std::pair<const char*, FilterValue>> defaults, Make make)
        : FilterBase<AdjustFilter<Make>>(name), make_(make) {
        for (const auto& [key, value] : defaults) this->setValue(key, value);
    }
    // Reads the parameters anew on each call through make_, which copies the numbers into the node
    // it builds. An image already returned therefore doesn't follow a later setValue.
    Image outputImage() const override {
        const Image input = this->image(kInputImageKey);
        if (!input) return {};
        return make_(input, *this);
    }
    double numberOf(std::string_view key) const { return this->number(key, 0.0); }
    Vector vectorOf(std::string_view key) const { return this->vector(key, {}); }

private:
    Make make_;
};

template <class Make>
std::shared_ptr<Filter> adjustFilter(const char* name, std::initializer_list<std::pair<const char*, FilterValue>> defaults,
                                     Make make) {
    return std::make_shared<AdjustFilter<Make>>(name, defaults, make);
}

}  // namespace

std::shared_ptr<Filter> makeHueAdjustFilter() {
    return adjustFilter("CIHueAdjust", {{"inputAngle", 0.0}}, [](const Image& input, const auto& f) {
        // Rotation of the colour cube about its grey diagonal (Rodrigues' formula).
        const double t = f.numberOf("inputAngle");
        // The angle is in radians. At t = 2π/3, c is -0.5 and j and k are both 0.5, so the rows
        // become (0, 0, 1), (1, 0, 0) and (0, 1, 0), which turns red into green. Each row sums to
        // c + 3j = 1, so greys stay where they are.
        const double c = std::cos(t), j = (1 - c) / 3, k = std::sin(t) / std::numbers::sqrt3;
        Affine a;
        const double m[3][3] = {{c + j, j - k, j + k}, {j + k, c + j, j - k}, {j - k, j + k, c + j}};
        std::copy(&m[0][0], &m[0][0] + 9, &a.m[0][0]);
        return throughColorMatrix(input, a);
    });
}

std::shared_ptr<Filter> makeSepiaToneFilter() {
    return adjustFilter("CISepiaTone", {{"inputIntensity", 1.0}}, [](const Image& input, const auto& f) {
        constexpr double sepia[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
        const double t = f.numberOf("inputIntensity");
        Affine a;
        // Blends linearly from the identity at 0 to the full sepia matrix at 1; at 0.5 the first
        // entry is 0.5 + 0.1965 = 0.6965. The full red row sums to 1.351, so white leaves with red
        // above 1.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a.m[r][c] = (1 - t) * (r == c) + t * sepia[r][c];
        return throughColorMatrix(input, a);
    });
}

std::shared_ptr<Filter> makeExposureAdjustFilter() {
    return adjustFilter("CIExposureAdjust", {{"inputEV", 0.0}}, [](const Image& input, const auto& f) {
        // Each stop doubles the colour: 1 gives a gain of 2, -1 gives 0.5, and 0 gives exactly 1,
        // which the matrix filter treats as identity.
        const double gain = std::exp2(f.numberOf("inputEV"));
        Affine a;
        for (int r = 0; r < 3; ++r) a.m[r][r] = gain;
        return throughColorMatrix(input, a);
    });
}

std::shared_ptr<Filter> makeColorControlsFilter() {
    return adjustFilter("CIColorControls", {{"inputSaturation", 1.0}, {"inputBrightness", 0.0}, {"inputContrast", 1.0}},
                        [](const Image& input, const auto& f) {
                            // Saturation, then brightness, then contrast about 0.5: all affine, so one matrix.
                            const double s = f.numberOf("inputSaturation"), b = f.numberOf("inputBrightness"),
                                         k = f.numberOf("inputContrast");
                            Affine a;
                            for (int r = 0; r < 3; ++r) {
                                for (int c = 0; c < 3; ++c) a.m[r][c] = k * (s * (r == c) + (1 - s) * kGrey[c]);
                                // Expanding k · (x + b - 0.5) + 0.5 leaves this constant. With k =
                                // 2 and b = 0.1 it is -0.3, so a grey of 0.5 becomes 1 - 0.3 =
                                // 0.7.
                                a.bias[r] = k * (b - 0.5) + 0.5;
                            }
                            return throughColorMatrix(input, a);
                        });
}

std::shared_ptr<Filter> makeGammaAdjustFilter() {
    return adjustFilter("CIGammaAdjust", {{"inputPower", 1.0}}, [](const Image& input, const auto& f) {
        const float power = float(f.numberOf("inputPower"));
        if (power == 1.f) return input;
        return throughFormula(input, "gamma", [power](float* rgb) {
            // pow of a negative base with a fractional power is NaN, so the magnitude is raised
            // and the sign put back: -0.25 at power 0.5 gives -0.5.
            for (int c = 0; c < 3; ++c) rgb[c] = std::copysign(std::pow(std::fabs(rgb[c]), power), rgb[c]);
        });
    });
}

std::shared_ptr<Filter> makeVibranceFilter() {
    return adjustFilter("CIVibrance", {{"inputAmount", 0.0}}, [](const Image& input, const auto& f) {
        const float amount = float(f.numberOf("inputAmount"));
        if (amount == 0.f) return input;
        return throughFormula(input, "vibrance", [amount](float* rgb) {
            // Muted colours move most: the scale falls off with max - min.
            const float sat = std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]});
            // With amount 0.5, (0.6, 0.5, 0.4) has sat 0.2 and k = 1.4, while pure red has sat 1
            // and k = 1 and stays as it is.
            const float k = 1.f + amount * (1.f - sat);
            const float grey = greyOf(rgb);
            for (int c = 0; c < 3; ++c) rgb[c] = grey + (rgb[c] - grey) * k;
        });
    });
}

std::shared_ptr<Filter> makeColorMonochromeFilter() {
    return adjustFilter("CIColorMonochrome", {{"inputColor", Vector::of(0.6, 0.45, 0.3, 1)}, {"inputIntensity", 1.0}},
                        [](const Image& input, const auto& f) {
                            const Vector v = f.vectorOf("inputColor");
                            const float colour[3] = {float(v.x), float(v.y), float(v.z)};
                            const float t = float(f.numberOf("inputIntensity"));
                            return throughFormula(input, "monochrome", [colour, t](float* rgb) {
                                // The grey overlaid with the colour, mixed in by the intensity.
                                const float l = greyOf(rgb);
                                for (int c = 0; c < 3; ++c) {
                                    // Both branches give colour[c] at l = 0.5, so the curve has no
                                    // step there, and black and white map to themselves. With a
                                    // colour component of 0.6, l = 0.25 gives 0.3 and l = 0.75
                                    // gives 0.8.
                                    const float m = l < 0.5f ? 2.f * l * colour[c] : 1.f - 2.f * (1.f - l) * (1.f - colour[c]);
                                    rgb[c] += (m - rgb[c]) * t;
                                }
                            });
                        });
}

}  // namespace brimlux::imaging
