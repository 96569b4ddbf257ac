// SPDX-License-Identifier: MIT
#include "engine/AberrationFilter.h"

#include <algorithm>
#include <cmath>

namespace brimlux::engine {

using namespace imaging;

const char* const AberrationFilter::kKernelSource = R"(
kernel vec4 chromaticAberrationFunction(sampler image, vec2 size, float sampleCount, float start, float blur)
{
    int sampleCountInt = int(floor(sampleCount));
    vec4 accumulator = vec4(0.0);
    vec2 dc = destCoord();
    float normalizedRadius = length(((dc / size) - 0.5) * 2.0);
    float strength = clamp((normalizedRadius - start) * (1.0 / (1.0 - start)), 0.0, 1.0);
    vec2 vector = normalize((dc - (size / 2.0)) / size);
    vec2 velocity = vector * strength * blur;
    vec2 redOffset = -vector * strength * (blur * 1.0);
    vec2 greenOffset = -vector * strength * (blur * 1.5);
    vec2 blueOffset = -vector * strength * (blur * 2.0);
    for (int i = 0; i < sampleCountInt; i++) {
        accumulator.r += sample(image, samplerTransform(image, dc + redOffset)).r;
        redOffset -= velocity / sampleCount;
        accumulator.g += sample(image, samplerTransform(image, dc + greenOffset)).g;
        greenOffset -= velocity / sampleCount;
        accumulator.b += sample(image, samplerTransform(image, dc + blueOffset)).b;
        blueOffset -= velocity / sampleCount;
    }
    return vec4(vec3(accumulator / sampleCount), 1.0);
}
)";

AberrationFilter::AberrationFilter(KernelEvaluation evaluation)
    : FilterBase(kName), kernel_(Kernel::fromSource(kKernelSource, evaluation)) {
    setValue("inputSize", Vector::of(0, 0));
    setValue("inputSampleCount", 40.0);
    setValue("inputStart", 0.0);
    setValue("inputBlur", 0.0);
    keepDefaultsAsKeys();
}

int AberrationFilter::reach() const {
    // The farthest sample: blue starts 2 smear units out and walks (n - 1) / n more;
    // a smear unit is at most `blur` pixels. One more pixel for bilinear reads.
    const double n = std::max(std::floor(number("inputSampleCount", 40.0)), 1.0);
    const double units = 2.0 + (n - 1.0) / n;
    return int(std::ceil(std::fabs(number("inputBlur", 0.0)) * units)) + 2;
}

Image AberrationFilter::outputImage() const {
    const Image input = image(kInputImageKey);
    if (!kernel_ || !input || input.extent().isInfinite()) return {};
    const double sampleCount = number("inputSampleCount", 40.0);
    const double start = number("inputStart", 0.0);
    const double blur = number("inputBlur", 0.0);
    // The kernel divides by the sample count and by 1 - start, and a blur beyond
    // the photo's size would read a halo of unbounded size.
    if (!(sampleCount >= 1.0 && sampleCount <= 4096.0) || !(start < 1.0) || !std::isfinite(start) || !(std::fabs(blur) <= 1e5))
        return {};
    Vector size = vector("inputSize", Vector::of(0, 0));
    if (size.x == 0 && size.y == 0) size = Vector::of(input.extent().w, input.extent().h);
    if (!(size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y))) return {};
    const int halo = reach();
    // Each output rectangle reads its input that far around it; the kernel's
    // samples are clamped to the input's extent, so photos get no dark rim.
    RoiCallback roi = [halo](int, const IRect& rect) { return rect.outset(halo); };
    return kernel_->apply(input.extent(), std::move(roi), {input, Vector::of(size.x, size.y), sampleCount, start, blur});
}

}  // namespace brimlux::engine
