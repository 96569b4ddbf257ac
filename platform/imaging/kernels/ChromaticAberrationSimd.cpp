// SPDX-License-Identifier: MIT
// The aberration kernel vectorised across pixels. Each lane is one output pixel
// and computes exactly what the literal kernel computes, in the same order,
// except that its sample positions are computed directly (not by repeated
// subtraction) and that red, green and blue share a position and its bilinear
// weights where their sample lines overlap: with an even sample count n the
// green line starts n/2 steps and the blue line n steps after the red one, so
// 2n positions serve 3n samples.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/ChromaticAberrationSimd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cmath>
#include <vector>

#include "ChromaticAberration.h"

// This file is compiled once per SIMD target; the shared types come once.
#ifndef BRIMLUX_ABERRATION_ROW_ARGS
#define BRIMLUX_ABERRATION_ROW_ARGS
namespace brimlux::imaging {
struct AberrationRowArgs {
    const float* planes[3];
    int stride;
    int tileX, tileY, tileW, tileH;
    float sizeX, sizeY, start, blur, sampleCount;
    int n;  // even
};

}  // namespace brimlux::imaging
#endif

HWY_BEFORE_NAMESPACE();
namespace brimlux::imaging {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void AberrationRow(const AberrationRowArgs& a, int y, int x0, int count, float* outR, float* outG, float* outB) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int N = int(hn::Lanes(df));
    const auto half = hn::Set(df, 0.5f);
    const auto two = hn::Set(df, 2.f);
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.f);
    const auto sizeX = hn::Set(df, a.sizeX), sizeY = hn::Set(df, a.sizeY);
    const auto halfSizeX = hn::Set(df, a.sizeX / 2.f), halfSizeY = hn::Set(df, a.sizeY / 2.f);
    const auto startV = hn::Set(df, a.start);
    const auto invRange = hn::Set(df, 1.f / (1.f - a.start));
    const auto blurV = hn::Set(df, a.blur);
    const auto invCount = hn::Set(df, 1.f / a.sampleCount);
    const auto sampleCountV = hn::Set(df, a.sampleCount);
    const auto minX = hn::Set(di, a.tileX), maxX = hn::Set(di, a.tileX + a.tileW - 1);
    const auto minY = hn::Set(di, a.tileY), maxY = hn::Set(di, a.tileY + a.tileH - 1);
    const auto stride = hn::Set(di, a.stride);
    const auto oneI = hn::Set(di, 1);
    const auto dy = hn::Set(df, float(y) + 0.5f);
    const int n = a.n, halfN = n / 2;

    for (int i = 0; i < count; i += N) {
        const auto dx = hn::Add(hn::ConvertTo(df, hn::Iota(di, x0 + i)), half);
        const auto nx = hn::Mul(hn::Sub(hn::Div(dx, sizeX), half), two);
        const auto ny = hn::Mul(hn::Sub(hn::Div(dy, sizeY), half), two);
        const auto radius = hn::Sqrt(hn::Add(hn::Mul(nx, nx), hn::Mul(ny, ny)));
        const auto s = hn::Min(hn::Max(hn::Mul(hn::Sub(radius, startV), invRange), zero), one);
        auto vx = hn::Div(hn::Sub(dx, halfSizeX), sizeX);
        auto vy = hn::Div(hn::Sub(dy, halfSizeY), sizeY);
        const auto len = hn::Sqrt(hn::Add(hn::Mul(vx, vx), hn::Mul(vy, vy)));
        const auto hasDirection = hn::Gt(len, zero);
        vx = hn::IfThenElseZero(hasDirection, hn::Div(vx, len));
        vy = hn::IfThenElseZero(hasDirection, hn::Div(vy, len));
        const auto smear = hn::Mul(s, blurV);  // one smear unit in pixels
        // Position m (0 .. 2n-1) lies 1 + m / sampleCount units towards the centre.
        const auto baseX = hn::Sub(dx, hn::Mul(vx, smear));
        const auto baseY = hn::Sub(dy, hn::Mul(vy, smear));
        const auto stepX = hn::Neg(hn::Div(hn::Mul(vx, smear), sampleCountV));
        const auto stepY = hn::Neg(hn::Div(hn::Mul(vy, smear), sampleCountV));

        auto accR = zero, accG = zero, accB = zero;
        for (int m = 0; m < 2 * n; ++m) {
            const auto mv = hn::Set(df, float(m));
            const auto fx = hn::Sub(hn::MulAdd(mv, stepX, baseX), half);
            const auto fy = hn::Sub(hn::MulAdd(mv, stepY, baseY), half);
            const auto flx = hn::Floor(fx), fly = hn::Floor(fy);
            const auto ax = hn::Sub(fx, flx), ay = hn::Sub(fy, fly);
            const auto ix = hn::ConvertTo(di, flx), iy = hn::ConvertTo(di, fly);
            const auto x0i = hn::Sub(hn::Min(hn::Max(ix, minX), maxX), minX);
            const auto x1i = hn::Sub(hn::Min(hn::Max(hn::Add(ix, oneI), minX), maxX), minX);
            const auto y0i = hn::Mul(hn::Sub(hn::Min(hn::Max(iy, minY), maxY), minY), stride);
            const auto y1i = hn::Mul(hn::Sub(hn::Min(hn::Max(hn::Add(iy, oneI), minY), maxY), minY), stride);
            const auto i00 = hn::Add(y0i, x0i), i01 = hn::Add(y0i, x1i);
            const auto i10 = hn::Add(y1i, x0i), i11 = hn::Add(y1i, x1i);
            auto sample = [&](const float* plane) {
                const auto p00 = hn::GatherIndex(df, plane, i00);
                const auto p01 = hn::GatherIndex(df, plane, i01);
                const auto p10 = hn::GatherIndex(df, plane, i10);
                const auto p11 = hn::GatherIndex(df, plane, i11);
                const auto top = hn::MulAdd(hn::Sub(p01, p00), ax, p00);
                const auto bottom = hn::MulAdd(hn::Sub(p11, p10), ax, p10);
                return hn::MulAdd(hn::Sub(bottom, top), ay, top);
            };
            if (m < n) accR = hn::Add(accR, sample(a.planes[0]));
            if (m >= halfN && m < n + halfN) accG = hn::Add(accG, sample(a.planes[1]));
            if (m >= n) accB = hn::Add(accB, sample(a.planes[2]));
        }
        hn::StoreU(hn::Mul(accR, invCount), df, outR + i);
        hn::StoreU(hn::Mul(accG, invCount), df, outG + i);
        hn::StoreU(hn::Mul(accB, invCount), df, outB + i);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::imaging
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::imaging {

HWY_EXPORT(AberrationRow);

void chromaticAberrationFast(const KernelTileArgs& args) {
    const float sampleCount = args.numbers[0];
    const int n = int(std::floor(sampleCount));
    if (n < 2 || n % 2 != 0 || float(n) != sampleCount) {
        // The shared positions need an even whole sample count; other settings are rare.
        chromaticAberrationLiteral(args);
        return;
    }
    const Tile& src = *args.samplers[0];
    const IRect& sr = src.rect();
    AberrationRowArgs a{{src.plane(0), src.plane(1), src.plane(2)},
                        src.stride(),
                        sr.x,
                        sr.y,
                        sr.w,
                        sr.h,
                        float(args.vectors[0].x),
                        float(args.vectors[0].y),
                        args.numbers[1],
                        args.numbers[2],
                        sampleCount,
                        n};
    Tile& out = *args.out;
    const IRect& r = args.rect;
    // Whole vectors are written into padded rows, then the real pixels are copied.
    const size_t padded = size_t(r.w + 64);
    std::vector<float> rowR(padded), rowG(padded), rowB(padded);
    const auto row = HWY_DYNAMIC_DISPATCH(AberrationRow);
    for (int y = r.y; y < r.top(); ++y) {
        row(a, y, r.x, r.w, rowR.data(), rowG.data(), rowB.data());
        const int off = r.x - out.rect().x;
        std::copy(rowR.begin(), rowR.begin() + r.w, out.row(0, y) + off);
        std::copy(rowG.begin(), rowG.begin() + r.w, out.row(1, y) + off);
        std::copy(rowB.begin(), rowB.begin() + r.w, out.row(2, y) + off);
        std::fill(out.row(3, y) + off, out.row(3, y) + off + r.w, 1.f);
    }
}

}  // namespace brimlux::imaging
#endif
