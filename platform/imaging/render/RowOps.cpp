// SPDX-License-Identifier: MIT
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render/RowOps.cpp"
#include "RowOps.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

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
    hn::Store(hn::MulAdd(w, hn::Load(d, s), hn::Load(d, a)), d, a);
    for (int j = 0; j < rest; ++j) acc[i + j] = a[j];
}

void DotTaps(const float* src, const float* weights, const int* start, float* out, int count) {
    // At most 8 lanes whatever the target offers, so the sum's order (lanes
    // added, then halves folded) is the same for every output.
    const hn::CappedTag<float, 8> d;
    const int N = int(hn::Lanes(d));
    for (int i = 0; i < count; ++i) {
        const float* w = weights + size_t(i) * kDotTaps;
        const float* s = src + start[i];
        auto acc = hn::Mul(hn::LoadU(d, w), hn::LoadU(d, s));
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

HWY_EXPORT(AddScaled);
HWY_EXPORT(Unsharp);
HWY_EXPORT(DotTaps);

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
