// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "platform/imaging/Filter.h"
#include "platform/imaging/Kernel.h"

namespace brimlux::engine {

/// Transverse chromatic aberration: towards the edges the red, green and blue
/// channels are smeared towards the centre by 1, 1.5 and 2 smear units, so edges
/// grow coloured fringes while the centre stays unchanged. Built on our own
/// per-pixel kernel, as a named filter with these keys:
/// - "inputImage";
/// - "inputSize": the vector the kernel measures positions by (its centre is at
///   half of it, its corners at radius 1); (0, 0), the default, stands for the
///   input's width and height;
/// - "inputSampleCount": samples per channel along each line (default 40);
/// - "inputStart": the normalised radius where the effect begins (default 0);
/// - "inputBlur": one smear unit at full strength, in pixels (default 0).
class AberrationFilter final : public imaging::FilterBase<AberrationFilter> {
public:
    static constexpr const char* kName = "BrimluxAberration";
    /// The kernel's source text, compiled by every instance.
    static const char* const kKernelSource;

    explicit AberrationFilter(imaging::KernelEvaluation evaluation = imaging::KernelEvaluation::fast);

    /// The kernel over the input's extent, or nothing without an input, with
    /// unusable parameters, or when the kernel did not compile.
    imaging::Image outputImage() const override;
    using Filter::outputImage;

    /// How far from an output pixel the kernel reads, in pixels.
    int reach() const;

private:
    std::shared_ptr<const imaging::Kernel> kernel_;
};

}  // namespace brimlux::engine
