// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/imaging/kernels/KernelRegistry.h"

namespace brimlux::imaging {

/// The transverse chromatic aberration kernel, as written: for each channel the
/// mean of n bilinear samples along a line from the pixel towards the centre.
void chromaticAberrationLiteral(const KernelTileArgs& args);

/// The same result within 1/255, evaluated with SIMD: each channel's samples
/// summed per pixel cell in closed form where the lines cross few cells, and
/// elsewhere sampled with the red, green and blue lines sharing their
/// positions and bilinear weights where they overlap.
void chromaticAberrationFast(const KernelTileArgs& args);

/// The SIMD target the sampled way of the fast evaluation runs on: the fastest
/// of those giving the same bytes, measured once a process (0 where there is
/// no such choice and Highway's dispatch decides).
int64_t aberrationSampledTarget();
/// Holds the sampled way to `target` (a Highway target bit; 0 lets it choose
/// again), so benchmarks and tests can compare targets.
void holdAberrationSampledTarget(int64_t target);

/// The input tile's layout and the kernel's arguments, as both evaluations read them.
struct AberrationGeometry {
    int stride;
    int tileX, tileY, tileW, tileH;
    float sizeX, sizeY, start, blur, sampleCount;
    int n;  // floor(sampleCount), at least 1 (even for the sampled way)
};

/// What a row of the cell-by-cell evaluation reads: the input tile's planes as floats.
struct AberrationCellArgs : AberrationGeometry {
    const float* planes[3];
};

/// Output pixels x0 .. x0 + count - 1 of row y, each channel's sum taken cell by
/// cell. Writes whole vectors: the rows need room for up to 63 more floats.
void aberrationCellsRow(const AberrationCellArgs& args, int y, int x0, int count, float* outR, float* outG, float* outB);

}  // namespace brimlux::imaging
