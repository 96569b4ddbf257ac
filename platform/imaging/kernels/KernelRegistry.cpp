// SPDX-License-Identifier: MIT
#include "platform/imaging/kernels/KernelRegistry.h"

#include "platform/imaging/kernels/ChromaticAberration.h"

namespace brimlux::imaging {

// Finds a kernel by exact, case-sensitive name in a static table built on the first call, so the
// returned pointer stays valid and must not be freed; an unknown name gives null, which the caller
// has to check.
const Kernel::Implementation* findKernel(const std::string& name) {
    static const Kernel::Implementation kernels[] = {
        {"chromaticAberrationFunction",
         {KernelParam::sampler, KernelParam::vec2, KernelParam::float1, KernelParam::float1, KernelParam::float1},
         /*outputOpaque=*/true,
         chromaticAberrationLiteral,
         chromaticAberrationFast,
         chromaticAberrationReads},
    };
    for (const auto& k : kernels)
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace brimlux::imaging
