// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/imaging/Kernel.h"
#include "platform/imaging/render/Tile.h"

namespace brimlux::imaging {

enum class KernelParam { sampler, vec2, float1 };

/// What a kernel's tile function receives: one materialised tile per sampler
/// (covering what the ROI asked for, clamped to the input's extent), the other
/// arguments in declaration order, and the output tile to fill over `rect`.
struct KernelTileArgs {
    std::vector<const Tile*> samplers;
    std::vector<Vector> vectors;
    std::vector<float> numbers;
    IRect rect;  // the part of `out` to compute (inside the kernel's extent)
    Tile* out;
};

struct Kernel::Implementation {
    std::string name;
    std::vector<KernelParam> params;
    bool outputOpaque;
    void (*literal)(const KernelTileArgs&);
    void (*fast)(const KernelTileArgs&);
    /// The input pixels the kernel reads for output `rect` given its vector and
    /// number arguments, or an infinite rectangle when it cannot say. Narrows
    /// the filter's ROI, which must hold for every rectangle alike. May be null.
    IRect (*reads)(const std::vector<Vector>& vectors, const std::vector<float>& numbers, const IRect& rect) = nullptr;
};

IRect chromaticAberrationReads(const std::vector<Vector>& vectors, const std::vector<float>& numbers, const IRect& rect);

/// Every kernel the application knows, by name.
const Kernel::Implementation* findKernel(const std::string& name);

/// Bilinear sample of plane `c` at working-space point (px, py), pixel centres on
/// half-integers, coordinates clamped into the tile (nearest edge pixel).
inline float sampleBilinear(const Tile& t, int c, float px, float py) {
    const IRect& r = t.rect();
    const float fx = px - 0.5f, fy = py - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    const float ax = fx - flx, ay = fy - fly;
    const int x0 = std::clamp(int(flx), r.x, r.right() - 1), x1 = std::clamp(int(flx) + 1, r.x, r.right() - 1);
    const int y0 = std::clamp(int(fly), r.y, r.top() - 1), y1 = std::clamp(int(fly) + 1, r.y, r.top() - 1);
    const float* row0 = t.row(c, y0);
    const float* row1 = t.row(c, y1);
    const float top = row0[x0 - r.x] + (row0[x1 - r.x] - row0[x0 - r.x]) * ax;
    const float bottom = row1[x0 - r.x] + (row1[x1 - r.x] - row1[x0 - r.x]) * ax;
    return top + (bottom - top) * ay;
}

}  // namespace brimlux::imaging
