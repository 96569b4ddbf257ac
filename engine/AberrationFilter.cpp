// SPDX-License-Identifier: MIT
#include "AberrationFilter.h"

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

AberrationFilter::AberrationFilter(Image inputImage_, Vector vector_, int sampleCount_, float start_, int blur_,
                                   KernelEvaluation evaluation)
    : Filter("AberrationFilter"),
      transverseChromaticAberrationKernel(Kernel::fromSource(kKernelSource, evaluation)),
      vector(vector_),
      sampleCount(sampleCount_),
      start(start_),
      blur(blur_),
      inputImage(std::move(inputImage_)) {}

int AberrationFilter::reach() const {
    // The farthest sample: blue starts 2 smear units out and walks (n - 1) / n more;
    // a smear unit is at most `blur` pixels. One more pixel for bilinear reads.
    const int n = std::max(sampleCount, 1);
    const double units = 2.0 + double(n - 1) / double(n);
    return int(std::ceil(std::fabs(double(blur)) * units)) + 2;
}

Image AberrationFilter::outputImage() const {
    if (!transverseChromaticAberrationKernel || inputImage.empty()) return {};
    const int halo = reach();
    // Each output rectangle reads its input that far around it; the kernel's
    // samples are clamped to the input's extent, so photos get no dark rim.
    RoiCallback roi = [halo](int, const IRect& rect) { return rect.outset(halo); };
    return transverseChromaticAberrationKernel->apply(
        inputImage.extent(), std::move(roi),
        {inputImage, Vector::of(vector.x, vector.y), double(sampleCount), double(start), double(blur)});
}

}  // namespace brimlux::engine
