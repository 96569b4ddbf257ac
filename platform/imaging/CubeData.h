// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/LargeMemory.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

/// A colour cube as "CIColorCube" takes it: dimension N and N³ premultiplied
/// RGBA entries, entry index r + N·g + N²·b (red fastest). The entries are
/// either four floats or four bytes standing for byte / 255: a cube made from
/// an 8-bit lookup image loses nothing in bytes and takes a quarter of the
/// memory (1 MiB instead of 4 MiB at N = 64), which also keeps more of it in
/// the caches during a lookup.
struct CubeData {
    int dimension = 0;
    std::span<const float> rgba;     // N³ · 4 floats inside `storage`, or empty for a cube of bytes
    std::span<const uint8_t> rgba8;  // N³ · 4 bytes inside `storage`, or empty for a cube of floats
    std::shared_ptr<const ByteBuffer> storage;

    /// The largest table taken: 128³ entries of floats are 32 MiB, and people's
    /// own tables (65³ is common) must be usable at their own size.
    static constexpr int kMaxDimension = 128;

    /// Checks the dimension (2 to kMaxDimension) and that the data holds exactly N³ entries.
    static Result<std::shared_ptr<const CubeData>> make(int dimension, const std::vector<float>& rgba);
    /// Over the filter's byte buffer ("inputCubeData"), shared, not copied: N³ · 16
    /// bytes are entries of floats, N³ · 4 bytes entries of bytes; any other size
    /// is refused.
    static Result<std::shared_ptr<const CubeData>> fromData(int dimension, std::shared_ptr<const ByteBuffer> bytes);

    bool eightBit() const { return !rgba8.empty(); }
    /// Whether every entry's alpha is 1.
    bool opaque() const;

    /// Trilinear lookup of an RGB triple; inputs are clamped to [0, 1] (no
    /// extrapolation). The reference every faster path is tested against.
    std::array<float, 4> sample(float r, float g, float b) const {
        std::array<float, 4> out;
        sampleInto(r, g, b, out.data());
        return out;
    }
    inline void sampleInto(float r, float g, float b, float* out) const;

private:
    template <class T>
    void interpolate(const T* base, float fr, float fg, float fb, float* out) const;
};

template <class T>
inline void CubeData::interpolate(const T* base, float fr, float fg, float fb, float* out) const {
    const size_t n = size_t(dimension);
    const size_t sr = 4, sg = n * 4, sb = n * n * 4;
    for (int c = 0; c < 4; ++c) {
        const T* p = base + c;
        auto at = [p](size_t offset) { return float(p[offset]); };
        const float c00 = at(0) + (at(sr) - at(0)) * fr;
        const float c10 = at(sg) + (at(sg + sr) - at(sg)) * fr;
        const float c01 = at(sb) + (at(sb + sr) - at(sb)) * fr;
        const float c11 = at(sb + sg) + (at(sb + sg + sr) - at(sb + sg)) * fr;
        const float c0 = c00 + (c10 - c00) * fg;
        const float c1 = c01 + (c11 - c01) * fg;
        out[c] = c0 + (c1 - c0) * fb;
    }
}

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
    const size_t offset = size_t(r0) * 4 + size_t(g0) * n * 4 + size_t(b0) * n * n * 4;
    if (!eightBit()) {
        interpolate(rgba.data() + offset, fr, fg, fb, out);
        return;
    }
    // Interpolated in byte units and divided once: at the lattice points this is
    // exactly byte / 255, the value a cube of floats holds there.
    interpolate(rgba8.data() + offset, fr, fg, fb, out);
    for (int c = 0; c < 4; ++c) out[c] /= 255.f;
}

using CubeDataPtr = std::shared_ptr<const CubeData>;

}  // namespace brimlux::imaging
