// SPDX-License-Identifier: MIT
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/PreviewMix.cpp"
#include "PreviewMix.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace brimlux::engine::previewmix {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void Quantize(const float* in, int16_t* out, int count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::Rebind<int16_t, decltype(df)> d16;
    const int N = int(hn::Lanes(df));
    const auto scale = hn::Set(df, kScale);
    const auto lo = hn::Set(df, -32768.f), hi = hn::Set(df, 32767.f);
    auto one = [&](auto v) { return hn::DemoteTo(d16, hn::NearestInt(hn::Min(hi, hn::Max(lo, hn::Mul(v, scale))))); };
    (void)di;
    int i = 0;
    for (; i + N <= count; i += N) hn::StoreU(one(hn::LoadU(df, in + i)), d16, out + i);
    if (i == count) return;
    // The last partial vector, through a padded copy: the same arithmetic as the rest.
    HWY_ALIGN float v[hn::MaxLanes(df)] = {};
    HWY_ALIGN int16_t q[hn::MaxLanes(df)] = {};
    const int rest = count - i;
    for (int j = 0; j < rest; ++j) v[j] = in[i + j];
    hn::StoreU(one(hn::Load(df, v)), d16, q);
    for (int j = 0; j < rest; ++j) out[i + j] = q[j];
}

void Compose(const Sources& sources, float t, uint8_t* rgba, int count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Rebind<int16_t, decltype(df)> d16;
    const int N = int(hn::Lanes(df));
    const auto inv = hn::Set(df, 1.f / kScale);
    const auto vt = hn::Set(df, t), vu = hn::Set(df, 1.f - t);
    const auto zero = hn::Zero(df), one = hn::Set(df, 1.f), k255 = hn::Set(df, 255.f), half = hn::Set(df, 0.5f);
    const auto opaque = hn::Set(du, 0xFF000000u);
    const bool look = sources.look[0], photo = sources.photo[0], dust = sources.dust[0];

    auto at = [&](const int16_t* p, int i) { return hn::Mul(hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, p + i))), inv); };
    // The chain's own arithmetic: the blend as the atop compositing does it
    // (look · t + photo · (1 − t)), the lighten over an opaque backdrop
    // (max(cs, cb · αs) + cb · (1 − αs)), then clamp, · 255, + 0.5, truncate.
    auto pixels = [&](const Sources& s, int i) {
        auto packed = opaque;
        for (int c = 0; c < 3; ++c) {
            auto v = look && photo ? hn::Add(hn::Mul(at(s.look[c], i), vt), hn::Mul(at(s.photo[c], i), vu))
                     : look        ? at(s.look[c], i)
                                   : at(s.photo[c], i);
            if (dust) {
                const auto as = at(s.dust[3], i);
                v = hn::Add(hn::Max(at(s.dust[c], i), hn::Mul(v, as)), hn::Mul(v, hn::Sub(one, as)));
            }
            v = hn::Min(one, hn::Max(zero, v));
            const auto byte = hn::BitCast(du, hn::ConvertTo(di, hn::Add(hn::Mul(v, k255), half)));
            packed = hn::Or(packed, c == 0 ? byte : c == 1 ? hn::ShiftLeft<8>(byte) : hn::ShiftLeft<16>(byte));
        }
        return packed;
    };

    int i = 0;
    for (; i + N <= count; i += N) hn::StoreU(pixels(sources, i), du, reinterpret_cast<uint32_t*>(rgba + size_t(i) * 4));
    if (i == count) return;
    const int rest = count - i;
    HWY_ALIGN int16_t tail[10][hn::MaxLanes(df)] = {};
    Sources padded;
    auto copy = [&](const int16_t* from, int slot) -> const int16_t* {
        if (!from) return nullptr;
        for (int j = 0; j < rest; ++j) tail[slot][j] = from[i + j];
        return tail[slot];
    };
    for (int c = 0; c < 3; ++c) {
        padded.look[c] = copy(sources.look[c], c);
        padded.photo[c] = copy(sources.photo[c], 3 + c);
    }
    for (int c = 0; c < 4; ++c) padded.dust[c] = copy(sources.dust[c], 6 + c);
    HWY_ALIGN uint32_t out[hn::MaxLanes(df)] = {};
    hn::Store(pixels(padded, 0), du, out);
    for (int j = 0; j < rest; ++j)
        for (int b = 0; b < 4; ++b) rgba[size_t(i + j) * 4 + size_t(b)] = uint8_t(out[j] >> (8 * b));
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::engine::previewmix
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::engine::previewmix {

HWY_EXPORT(Quantize);
HWY_EXPORT(Compose);

void quantize(const float* in, int16_t* out, int count) { HWY_DYNAMIC_DISPATCH(Quantize)(in, out, count); }

void compose(const Sources& sources, float t, uint8_t* rgba, int count) {
    HWY_DYNAMIC_DISPATCH(Compose)(sources, t, rgba, count);
}

}  // namespace brimlux::engine::previewmix
#endif
