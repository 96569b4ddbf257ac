// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "LargeMemory.h"
#include "Result.h"

namespace brimlux::imaging {

/// A colour cube as "CIColorCube" takes it: dimension N and N³ entries of four
/// floats (premultiplied RGBA), entry index r + N·g + N²·b (red fastest).
struct CubeData {
    int dimension = 0;
    std::span<const float> rgba;  // N³ · 4 floats, inside `storage`
    std::shared_ptr<const ByteBuffer> storage;

    /// Checks the dimension (2 to 64) and that the data holds exactly N³ entries.
    static Result<std::shared_ptr<const CubeData>> make(int dimension, const std::vector<float>& rgba);
    /// Over the filter's byte buffer ("inputCubeData": N³ · 16 bytes), shared, not copied:
    /// 33 cubes of 4 MiB are made at start-up.
    static Result<std::shared_ptr<const CubeData>> fromData(int dimension, std::shared_ptr<const ByteBuffer> bytes);

    /// Trilinear lookup of an RGB triple; inputs are clamped to [0, 1] (no
    /// extrapolation). The reference every faster path is tested against.
    std::array<float, 4> sample(float r, float g, float b) const {
        std::array<float, 4> out;
        sampleInto(r, g, b, out.data());
        return out;
    }
    inline void sampleInto(float r, float g, float b, float* out) const;
};

inline void CubeData::sampleInto(float r, float g, float b, float* out) const {
    const int n = dimension;
    const float scale = float(n - 1);
    auto lattice = [&](float c, int& i0, float& f) {
        // NaN falls to 0 like a value below range.
        const float u = (c > 0.f) ? (c < 1.f ? c : 1.f) * scale : 0.f;
        i0 = int(u);
        if (i0 > n - 2) i0 = n - 2;
        f = u - float(i0);
    };
    int r0, g0, b0;
    float fr, fg, fb;
    lattice(r, r0, fr);
    lattice(g, g0, fg);
    lattice(b, b0, fb);
    const size_t sr = 4, sg = size_t(n) * 4, sb = size_t(n) * n * 4;
    const float* base = rgba.data() + r0 * sr + g0 * sg + b0 * sb;
    for (int c = 0; c < 4; ++c) {
        const float* p = base + c;
        const float c00 = p[0] + (p[sr] - p[0]) * fr;
        const float c10 = p[sg] + (p[sg + sr] - p[sg]) * fr;
        const float c01 = p[sb] + (p[sb + sr] - p[sb]) * fr;
        const float c11 = p[sb + sg] + (p[sb + sg + sr] - p[sb + sg]) * fr;
        const float c0 = c00 + (c10 - c00) * fg;
        const float c1 = c01 + (c11 - c01) * fg;
        out[c] = c0 + (c1 - c0) * fb;
    }
}

using CubeDataPtr = std::shared_ptr<const CubeData>;

}  // namespace brimlux::imaging
