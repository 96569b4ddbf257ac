// SPDX-License-Identifier: MIT
#pragma once

#include "KernelRegistry.h"

namespace brimlux::imaging {

/// The transverse chromatic aberration kernel, as written: for each channel the
/// mean of n bilinear samples along a line from the pixel towards the centre.
void chromaticAberrationLiteral(const KernelTileArgs& args);

/// The same result within 1/255, evaluated with SIMD: the red, green and blue
/// sample lines share their positions and bilinear weights where they overlap.
void chromaticAberrationFast(const KernelTileArgs& args);

}  // namespace brimlux::imaging
