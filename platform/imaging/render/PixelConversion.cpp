// SPDX-License-Identifier: MIT
// Reading a bitmap into float planes is a large part of a thumbnail run's work
// (12 MP are read to make 33 small pictures), so it is vectorised.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further SIMD target, so it must follow the
// file if that moves.
#define HWY_TARGET_INCLUDE "platform/imaging/render/PixelConversion.cpp"
#include "platform/imaging/render/PixelConversion.h"

#include <algorithm>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// Converts pixel rows between interleaved 8-bit RGBA and four float planes. On the way in,
// unpackRgbaSpan zero-fills pixels outside the source, hands opaque device RGB spans to the vector
// code and decodes the others pixel by pixel. On the way out, packDeviceDithered clamps, dithers
// and interleaves. The vector functions are compiled once per SIMD target, and the lower-case
// wrappers choose a version for the running CPU. Both end in a scalar loop, so a row may have any
// length.
HWY_BEFORE_NAMESPACE();
namespace brimlux::imaging {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The source alpha byte is loaded but ignored and 1 is written, so the caller must already know
// the pixels are opaque.
void UnpackOpaqueDevice(const uint8_t* rgba, float* r, float* g, float* b, float* a, int count) {
    const hn::ScalableTag<float> df;
    const hn::Rebind<uint8_t, decltype(df)> d8;
    const hn::Rebind<int32_t, decltype(df)> d32;
    const int N = int(hn::Lanes(df));
    const auto scale = hn::Set(df, 255.f), one = hn::Set(df, 1.f);
    // A division, not a multiplication by 1 / 255, which could round differently from the scalar
    // loop and the tables.
    auto toFloat = [&](auto v8) { return hn::Div(hn::ConvertTo(df, hn::PromoteTo(d32, v8)), scale); };
    int i = 0;
    for (; i + N <= count; i += N) {
        hn::Vec<decltype(d8)> vr, vg, vb, va;
        hn::LoadInterleaved4(d8, rgba + size_t(i) * 4, vr, vg, vb, va);
        hn::StoreU(toFloat(vr), df, r + i);
        hn::StoreU(toFloat(vg), df, g + i);
        hn::StoreU(toFloat(vb), df, b + i);
        hn::StoreU(one, df, a + i);
    }
    for (; i < count; ++i) {
        const uint8_t* p = rgba + size_t(i) * 4;
        r[i] = float(p[0]) / 255.f;
        g[i] = float(p[1]) / 255.f;
        b[i] = float(p[2]) / 255.f;
        a[i] = 1.f;
    }
}

void PackDeviceDithered(const float* r, const float* g, const float* b, const float* a, const float* threshold, uint8_t* rgba,
                        int count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::Rebind<uint8_t, decltype(df)> d8;
    const int N = int(hn::Lanes(df));
    const auto zero = hn::Zero(df), one = hn::Set(df, 1.f), k255 = hn::Set(df, 255.f), half = hn::Set(df, 0.5f);
    // Comparisons, not Max, keep NaN out: it fails both and lands on 0.
    auto unit = [&](auto v) { return hn::IfThenElse(hn::Gt(v, one), one, hn::IfThenElseZero(hn::Gt(v, zero), v)); };
    // The conversion truncates, so t decides the rounding: 0.5 · 255 = 127.5 becomes 127 with t =
    // 0.25 and 128 with t = 0.75.
    auto byte = [&](auto v, auto t) { return hn::DemoteTo(d8, hn::ConvertTo(di, hn::MulAdd(v, k255, t))); };
    int i = 0;
    for (; i + N <= count; i += N) {
        const auto alpha = unit(hn::LoadU(df, a + i));
        const auto t = hn::LoadU(df, threshold + i);
        // Premultiplied colour may not exceed alpha, in value or in bytes.
        const auto ab = byte(alpha, half);
        // The outer Min is needed because t may be larger than the 0.5 used for alpha: with colour
        // and alpha both 0.35 (89.25) and t = 0.9, colour would reach 90 while alpha is 89.
        const auto vr = hn::Min(byte(hn::Min(unit(hn::LoadU(df, r + i)), alpha), t), ab);
        const auto vg = hn::Min(byte(hn::Min(unit(hn::LoadU(df, g + i)), alpha), t), ab);
        const auto vb = hn::Min(byte(hn::Min(unit(hn::LoadU(df, b + i)), alpha), t), ab);
        hn::StoreInterleaved4(vr, vg, vb, ab, d8, rgba + size_t(i) * 4);
    }
    for (; i < count; ++i) {
        // NaN fails both comparisons and gives 0, as in the vector loop.
        auto clamp = [](float v) { return v > 1.f ? 1.f : v > 0.f ? v : 0.f; };
        const float alpha = clamp(a[i]);
        const uint8_t ab = uint8_t(alpha * 255.f + 0.5f);
        uint8_t* p = rgba + size_t(i) * 4;
        const float c[3] = {r[i], g[i], b[i]};
        for (int k = 0; k < 3; ++k) p[k] = std::min(uint8_t(std::min(clamp(c[k]), alpha) * 255.f + threshold[i]), ab);
        p[3] = ab;
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::imaging
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "platform/imaging/render/ColorTransfer.h"

namespace brimlux::imaging {

// Builds the table of per-target versions that HWY_DYNAMIC_DISPATCH picks from, which is why it
// sits in the part compiled only once.
HWY_EXPORT(UnpackOpaqueDevice);
HWY_EXPORT(PackDeviceDithered);

void packDeviceDithered(const float* r, const float* g, const float* b, const float* a, const float* threshold, uint8_t* rgba,
                        int count) {
    HWY_DYNAMIC_DISPATCH(PackDeviceDithered)(r, g, b, a, threshold, rgba, count);
}

void unpackOpaqueDevice(const uint8_t* rgba, float* r, float* g, float* b, float* a, int count) {
    HWY_DYNAMIC_DISPATCH(UnpackOpaqueDevice)(rgba, r, g, b, a, count);
}

void unpackRgbaSpan(const uint8_t* row, const IRect& e, bool opaque, WorkingSpace space, PixelSpan& out) {
    const int n = out.count;
    if (!row) {
        for (int c = 0; c < 4; ++c) std::fill(out.c[c], out.c[c] + n, 0.f);
        return;
    }
    const bool linear = space == WorkingSpace::linearSRGB;
    // The vector path has no bounds test and writes alpha 1 everywhere, so the whole span must lie
    // inside the extent; even an opaque image is transparent beyond it.
    if (!linear && opaque && out.x >= e.x && out.x + n <= e.right()) {
        // `row` begins at pixel e.x: with e.x = 10 and out.x = 14, reading starts at byte 16.
        unpackOpaqueDevice(row + size_t(out.x - e.x) * 4, out.c[0], out.c[1], out.c[2], out.c[3], n);
        return;
    }
    const float* decode = linear ? srgbToLinearTable() : unitTable();
    for (int i = 0; i < n; ++i) {
        const int x = out.x + i;
        if (x < e.x || x >= e.right()) {
            out.c[0][i] = out.c[1][i] = out.c[2][i] = out.c[3][i] = 0.f;
            continue;
        }
        const uint8_t* p = row + size_t(x - e.x) * 4;
        const uint8_t a = p[3];
        // Device RGB keeps the stored premultiplied values at any alpha, and at alpha 255
        // premultiplying changed nothing, so the table serves both.
        if (a == 255 || !linear) {
            out.c[0][i] = decode[p[0]];
            out.c[1][i] = decode[p[1]];
            out.c[2][i] = decode[p[2]];
            out.c[3][i] = unitTable()[a];
        } else {
            // The transfer applies to colour, not to colour × alpha.
            const float af = a / 255.f;
            // Divides alpha out, decodes, then multiplies it back; a = 0 is caught before it can
            // divide by zero. For colour 64 and alpha 128 that is 0.5, then about 0.214, then
            // about 0.107.
            for (int c = 0; c < 3; ++c) out.c[c][i] = a ? srgbToLinear(p[c] / 255.f / af) * af : 0.f;
            out.c[3][i] = af;
        }
    }
}

}  // namespace brimlux::imaging
#endif
