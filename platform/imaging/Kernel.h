// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/imaging/Geometry.h"
#include "platform/imaging/Image.h"

namespace brimlux::imaging {

/// An argument handed to a kernel: a sampler (an image), a vector or a number.
using KernelArgument = std::variant<Image, Vector, double>;

/// For a rectangle of output, the rectangle of input `inputIndex` the kernel reads.
using RoiCallback = std::function<IRect(int inputIndex, const IRect& outputRect)>;

/// Which implementation of a kernel runs: the literal per-pixel program, or a
/// faster evaluation that must stay within 1/255 of it.
enum class KernelEvaluation { fast, literal };

/// A per-pixel program with samplers. "Compiling" source text finds the kernel
/// that the text declares (`kernel vec4 name(sampler a, vec2 b, float c, ...)`) in
/// the registry of kernels written in C++, checking the declared parameters.
class Kernel {
public:
    struct Implementation;

    /// The kernel the text declares, or nothing when the text is malformed, names
    /// an unknown kernel or declares other parameters than the known one takes.
    static std::shared_ptr<const Kernel> fromSource(std::string_view source,
                                                    KernelEvaluation evaluation = KernelEvaluation::fast);

    const std::string& name() const;

    /// The kernel applied over `extent`, reading for each output rectangle the
    /// input rectangles `roi` names (reads outside them are clamped into them).
    /// Empty when the arguments do not match the parameters.
    Image apply(const IRect& extent, RoiCallback roi, std::vector<KernelArgument> arguments) const;

    explicit Kernel(const Implementation* impl, KernelEvaluation evaluation) : impl_(impl), evaluation_(evaluation) {}

private:
    const Implementation* impl_;
    KernelEvaluation evaluation_;
};

}  // namespace brimlux::imaging
