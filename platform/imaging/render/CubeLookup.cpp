// SPDX-License-Identifier: MIT
// The colour cube over opaque pixels with SIMD gathers: a lookup spends most of
// its time waiting on its eight corner loads, and gathers keep several in flight.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/imaging/render/CubeLookup.cpp"
#include "platform/imaging/render/CubeLookup.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace brimlux::imaging {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void LookUpOpaque(const CubeData& cube, const float* r, const float* g, const float* b, float* outR, float* outG, float* outB,
                  float* outA, int count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int N = int(hn::Lanes(df));
    const int n = cube.dimension;
    const bool eightBit = cube.eightBit();
    const float* table = cube.rgba.data();
    // A byte entry is one 32-bit word: one gather per corner fetches all four channels.
    const int32_t* words = reinterpret_cast<const int32_t*>(cube.rgba8.data());
    const auto zero = hn::Zero(df), one = hn::Set(df, 1.f), scale = hn::Set(df, float(n - 1));
    const auto maxIndex = hn::Set(di, n - 2);
    // Strides in entries; a cube of floats has four floats an entry.
    const auto strideG = hn::Set(di, n), strideB = hn::Set(di, n * n);
    const int sr = 1, sg = n, sb = n * n;
    const auto byteMask = hn::Set(di, 0xFF);
    const auto byteScale = hn::Set(df, 255.f);

    auto lattice = [&](auto c, auto& index, auto& frac) {
        // Clamp to [0, 1] first; Max(NaN, 0) gives 0 on every target we run on.
        const auto u = hn::Mul(hn::Min(hn::Max(c, zero), one), scale);
        index = hn::Min(hn::ConvertTo(di, u), maxIndex);
        frac = hn::Sub(u, hn::ConvertTo(df, index));
    };
    // The same order of lerps as the scalar reference: red, then green, then blue.
    auto trilinear = [&](const auto* corner, auto fr, auto fg, auto fb) {
        const auto c00 = hn::MulAdd(hn::Sub(corner[1], corner[0]), fr, corner[0]);
        const auto c10 = hn::MulAdd(hn::Sub(corner[3], corner[2]), fr, corner[2]);
        const auto c01 = hn::MulAdd(hn::Sub(corner[5], corner[4]), fr, corner[4]);
        const auto c11 = hn::MulAdd(hn::Sub(corner[7], corner[6]), fr, corner[6]);
        const auto c0 = hn::MulAdd(hn::Sub(c10, c00), fg, c00);
        const auto c1 = hn::MulAdd(hn::Sub(c11, c01), fg, c01);
        return hn::MulAdd(hn::Sub(c1, c0), fb, c0);
    };
    const int offsets[8] = {0, sr, sg, sg + sr, sb, sb + sr, sb + sg, sb + sg + sr};
    auto one_vector = [&](int i, const float* R, const float* G, const float* B, float* oR, float* oG, float* oB, float* oA) {
        hn::Vec<decltype(di)> ir, ig, ib;
        hn::Vec<decltype(df)> fr, fg, fb;
        lattice(hn::LoadU(df, R + i), ir, fr);
        lattice(hn::LoadU(df, G + i), ig, fg);
        lattice(hn::LoadU(df, B + i), ib, fb);
        const auto entry = hn::Add(hn::Add(ir, hn::Mul(ig, strideG)), hn::Mul(ib, strideB));
        float* outs[4] = {oR + i, oG + i, oB + i, oA + i};
        hn::Vec<decltype(df)> corner[8];
        if (eightBit) {
            hn::Vec<decltype(di)> word[8];
            for (int k = 0; k < 8; ++k) word[k] = hn::GatherIndex(di, words + offsets[k], entry);
            auto channel = [&](auto w, int c) {
                switch (c) {
                    case 0: return hn::ConvertTo(df, hn::And(w, byteMask));
                    case 1: return hn::ConvertTo(df, hn::And(hn::ShiftRight<8>(w), byteMask));
                    case 2: return hn::ConvertTo(df, hn::And(hn::ShiftRight<16>(w), byteMask));
                    default: return hn::ConvertTo(df, hn::And(hn::ShiftRight<24>(w), byteMask));
                }
            };
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 8; ++k) corner[k] = channel(word[k], c);
                // Divided once, after the lerps in byte units, as the reference does.
                hn::StoreU(hn::Div(trilinear(corner, fr, fg, fb), byteScale), df, outs[c]);
            }
            return;
        }
        const auto base = hn::ShiftLeft<2>(entry);
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 8; ++k) corner[k] = hn::GatherIndex(df, table + c + offsets[k] * 4, base);
            hn::StoreU(trilinear(corner, fr, fg, fb), df, outs[c]);
        }
    };
    int i = 0;
    for (; i + N <= count; i += N) one_vector(i, r, g, b, outR, outG, outB, outA);
    if (i == count) return;
    // The last partial vector through padded copies, with the same arithmetic.
    HWY_ALIGN float in[3][hn::MaxLanes(df)] = {}, out[4][hn::MaxLanes(df)] = {};
    const int rest = count - i;
    for (int j = 0; j < rest; ++j) in[0][j] = r[i + j], in[1][j] = g[i + j], in[2][j] = b[i + j];
    one_vector(0, in[0], in[1], in[2], out[0], out[1], out[2], out[3]);
    for (int j = 0; j < rest; ++j)
        outR[i + j] = out[0][j], outG[i + j] = out[1][j], outB[i + j] = out[2][j], outA[i + j] = out[3][j];
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::imaging
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::imaging {

HWY_EXPORT(LookUpOpaque);

void lookUpOpaque(const CubeData& cube, const float* r, const float* g, const float* b, float* outR, float* outG, float* outB,
                  float* outA, int count) {
    HWY_DYNAMIC_DISPATCH(LookUpOpaque)(cube, r, g, b, outR, outG, outB, outA, count);
}

}  // namespace brimlux::imaging
#endif
