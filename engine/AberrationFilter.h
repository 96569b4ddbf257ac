// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/imaging/Filter.h"
#include "platform/imaging/Kernel.h"

namespace brimlux::engine {

/// Transverse chromatic aberration: towards the edges the red, green and blue
/// channels are smeared towards the centre by 1, 1.5 and 2 smear units, so edges
/// grow coloured fringes while the centre stays unchanged. Built on our own
/// per-pixel kernel; all parameters are fixed at construction.
class AberrationFilter final : public imaging::Filter {
public:
    /// The kernel's source text, compiled by every instance.
    static const char* const kKernelSource;

    AberrationFilter(imaging::Image inputImage, imaging::Vector vector, int sampleCount, float start, int blur,
                     imaging::KernelEvaluation evaluation = imaging::KernelEvaluation::fast);

    /// The kernel over the input's extent, or nothing when the kernel did not compile.
    imaging::Image outputImage() const override;
    std::shared_ptr<imaging::Filter> clone() const override { return std::make_shared<AberrationFilter>(*this); }

    /// How far from an output pixel the kernel reads, in pixels.
    int reach() const;

    std::shared_ptr<const imaging::Kernel> transverseChromaticAberrationKernel;
    imaging::Vector vector;
    int sampleCount;
    float start;
    int blur;
    imaging::Image inputImage;
};

}  // namespace brimlux::engine
