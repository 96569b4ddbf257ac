// SPDX-License-Identifier: MIT
#undef HWY_TARGET_INCLUDE
// Names this file for foreach_target.h, which includes it once more per extra target.
#define HWY_TARGET_INCLUDE "platform/imaging/render/RowOps.cpp"
#include "platform/imaging/render/RowOps.h"

#include <algorithm>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// Arithmetic over rows of floats: weighted accumulation, clamping, a lighten blend, fixed-length
// weighted sums and unsharp masking. Each function is written once against Highway's vectors,
// compiled for several SIMD targets, and reached through a lower-case wrapper that dispatches at
// run time. They keep no state between calls. Caller rows are loaded and stored unaligned, so they
// may start at any element, and no output past `count` is written.
HWY_BEFORE_NAMESPACE();
namespace brimlux::imaging::rowops {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void AddScaled(float* acc, const float* src, float weight, int count) {
    const hn::ScalableTag<float> d;
    const int N = int(hn::Lanes(d));
    const auto w = hn::Set(d, weight);
    int i = 0;
    for (; i + N <= count; i += N) hn::StoreU(hn::MulAdd(w, hn::LoadU(d, src + i), hn::LoadU(d, acc + i)), d, acc + i);
    if (i == count) return;
    // The last partial vector, through a padded copy: the same arithmetic as the rest.
    HWY_ALIGN float a[hn::MaxLanes(d)] = {}, s[hn::MaxLanes(d)] = {};
    const int rest = count - i;
    for (int j = 0; j < rest; ++j) a[j] = acc[i + j], s[j] = src[i + j];
    // The aligned Load and Store depend on HWY_ALIGN above. MulAdd is kept for the tail because a
    // fused multiply-add can round differently from separate scalar operations, and a value would
    // then depend on its position in the row.
    hn::Store(hn::MulAdd(w, hn::Load(d, s), hn::Load(d, a)), d, a);
    for (int j = 0; j < rest; ++j) acc[i + j] = a[j];
}

void ClampRow(float* out, const float* in, float lo, float hi, int count) {
    const hn::ScalableTag<float> d;
    const int N = int(hn::Lanes(d));
    const auto vlo = hn::Set(d, lo), vhi = hn::Set(d, hi);
    // Comparisons rather than Min and Max: NaN fails the first and lands on lo.
    auto one = [&](auto v) { return hn::IfThenElse(hn::Gt(v, vhi), vhi, hn::IfThenElse(hn::Ge(v, vlo), v, vlo)); };
    int i = 0;
    // Each vector is loaded before its place is stored, so `out` may be the same row as `in`.
    for (; i + N <= count; i += N) hn::StoreU(one(hn::LoadU(d, in + i)), d, out + i);
    // Tests in the same order as the vector code, so NaN ends at lo here too. With lo = 0 and hi =
    // 1, 1.5 gives 1 and -0.2 gives 0.
    for (; i < count; ++i) out[i] = in[i] > hi ? hi : in[i] >= lo ? in[i] : lo;
}

// Works on premultiplied colour: the larger cross product where both layers cover, plus each
// layer's share where the other does not. With cs = 0.4, as = 0.5, cb = 0.6 and ab = 1 this is
// max(0.4, 0.3) + 0 + 0.3 = 0.7.
void LightenRow(float* out, const float* cs, const float* as, const float* cb, const float* ab, int count) {
    const hn::ScalableTag<float> d;
    const int N = int(hn::Lanes(d));
    const auto one = hn::Set(d, 1.f);
    int i = 0;
    for (; i + N <= count; i += N) {
        const auto s = hn::LoadU(d, cs + i), b = hn::LoadU(d, cb + i);
        const auto sa = hn::LoadU(d, as + i), ba = hn::LoadU(d, ab + i);
        const auto v =
            hn::Add(hn::Add(hn::Max(hn::Mul(s, ba), hn::Mul(b, sa)), hn::Mul(s, hn::Sub(one, ba))), hn::Mul(b, hn::Sub(one, sa)));
        hn::StoreU(v, d, out + i);
    }
    for (; i < count; ++i) out[i] = std::max(cs[i] * ab[i], cb[i] * as[i]) + cs[i] * (1.f - ab[i]) + cb[i] * (1.f - as[i]);
}

// Output i is the dot product of its own run of kDotTaps weights with the source from start[i] on.
// All kDotTaps source values are read even where a weight is zero, so they must all exist.
void DotTaps(const float* src, const float* weights, const int* start, float* out, int count) {
    // At most 8 lanes whatever the target offers, so the sum's order (lanes
    // added, then halves folded) is the same for every output.
    const hn::CappedTag<float, 8> d;
    const int N = int(hn::Lanes(d));
    for (int i = 0; i < count; ++i) {
        const float* w = weights + size_t(i) * kDotTaps;
        const float* s = src + start[i];
        auto acc = hn::Mul(hn::LoadU(d, w), hn::LoadU(d, s));
        // There is no tail loop, so kDotTaps has to be a multiple of N.
        for (int k = N; k < kDotTaps; k += N) acc = hn::MulAdd(hn::LoadU(d, w + k), hn::LoadU(d, s + k), acc);
        out[i] = hn::GetLane(hn::SumOfLanes(d, acc));
    }
}

void Unsharp(float* out, const float* orig, const float* blurred, float intensity, int count) {
    const hn::ScalableTag<float> d;
    const int N = int(hn::Lanes(d));
    const auto k = hn::Set(d, intensity);
    auto one = [&](auto o, auto b) { return hn::MulAdd(k, hn::Sub(o, b), o); };
    int i = 0;
    for (; i + N <= count; i += N) hn::StoreU(one(hn::LoadU(d, orig + i), hn::LoadU(d, blurred + i)), d, out + i);
    if (i == count) return;
    HWY_ALIGN float o[hn::MaxLanes(d)] = {}, b[hn::MaxLanes(d)] = {};
    const int rest = count - i;
    for (int j = 0; j < rest; ++j) o[j] = orig[i + j], b[j] = blurred[i + j];
    hn::Store(one(hn::Load(d, o), hn::Load(d, b)), d, o);
    for (int j = 0; j < rest; ++j) out[i + j] = o[j];
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::imaging::rowops
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::imaging::rowops {

// A new row function needs an export here as well as a wrapper below.
HWY_EXPORT(AddScaled);
HWY_EXPORT(Unsharp);
HWY_EXPORT(DotTaps);
HWY_EXPORT(ClampRow);
HWY_EXPORT(LightenRow);

void clampRow(float* out, const float* in, float lo, float hi, int count) {
    HWY_DYNAMIC_DISPATCH(ClampRow)(out, in, lo, hi, count);
}

void lightenRow(float* out, const float* cs, const float* as, const float* cb, const float* ab, int count) {
    HWY_DYNAMIC_DISPATCH(LightenRow)(out, cs, as, cb, ab, count);
}

void dotTaps(const float* src, const float* weights, const int* start, float* out, int count) {
    HWY_DYNAMIC_DISPATCH(DotTaps)(src, weights, start, out, count);
}

void addScaled(float* acc, const float* src, float weight, int count) {
    HWY_DYNAMIC_DISPATCH(AddScaled)(acc, src, weight, count);
}

void unsharp(float* out, const float* orig, const float* blurred, float intensity, int count) {
    HWY_DYNAMIC_DISPATCH(Unsharp)(out, orig, blurred, intensity, count);
}

}  // namespace brimlux::imaging::rowops
#endif
