// SPDX-License-Identifier: MIT
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once for each instruction set Highway builds for,
// so the path must keep naming this very file, as seen from the include root, if it is moved or
// renamed.
#define HWY_TARGET_INCLUDE "engine/PreviewMix.cpp"
#include "engine/PreviewMix.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// Converts float chain values into the layers' compact integer forms and mixes such layers into
// finished 8-bit pixels. Pack and Quantize write the two forms that Compose reads back, so the
// scales and bit positions on both sides must change together. The code from here to
// HWY_AFTER_NAMESPACE is compiled once per instruction set, and the plain functions at the end
// pick one build at run time. Each loop takes whole vectors first and sends the remaining pixels
// through zero-filled local arrays, so nothing past count is read or written.
HWY_BEFORE_NAMESPACE();
namespace brimlux::engine::previewmix {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Clamping comes before the conversion to integers, so a value out of range stops at the end of
// the 16-bit range: 0.5 becomes 4096, while 5.0 would be 40960 and is stored as 32767.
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

// Red takes bits 0 to 10, green 11 to 21 and blue 22 to 31. A chain value of 0 becomes (0 + 1) ·
// 2047 / 3 = 682.3, stored as 682 in red and green, and 341 in blue.
void Pack(const float* r, const float* g, const float* b, uint32_t* out, int count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToUnsigned<decltype(df)> du;
    const int N = int(hn::Lanes(df));
    const auto low = hn::Set(df, kPackedLow), zero = hn::Zero(df);
    const auto scale11 = hn::Set(df, 2047.f / kPackedSpan), scale10 = hn::Set(df, 1023.f / kPackedSpan);
    const auto top11 = hn::Set(df, 2047.f), top10 = hn::Set(df, 1023.f);
    // Max with zero first: it gives 0 for NaN.
    auto level = [&](auto v, auto scale, auto top) {
        // The upper clamp also keeps the fields apart: a red level of 2048 would set the lowest
        // bit of green.
        return hn::BitCast(du, hn::NearestInt(hn::Min(hn::Max(hn::Mul(hn::Sub(v, low), scale), zero), top)));
    };
    auto word = [&](const float* pr, const float* pg, const float* pb) {
        return hn::Or(
            hn::Or(level(hn::LoadU(df, pr), scale11, top11), hn::ShiftLeft<11>(level(hn::LoadU(df, pg), scale11, top11))),
            hn::ShiftLeft<22>(level(hn::LoadU(df, pb), scale10, top10)));
    };
    int i = 0;
    for (; i + N <= count; i += N) hn::StoreU(word(r + i, g + i, b + i), du, out + i);
    if (i == count) return;
    // The last partial vector, through padded copies: the same arithmetic as the rest.
    HWY_ALIGN float v[3][hn::MaxLanes(df)] = {};
    HWY_ALIGN uint32_t q[hn::MaxLanes(df)] = {};
    const int rest = count - i;
    for (int j = 0; j < rest; ++j) v[0][j] = r[i + j], v[1][j] = g[i + j], v[2][j] = b[i + j];
    hn::Store(word(v[0], v[1], v[2]), du, q);
    for (int j = 0; j < rest; ++j) out[i + j] = q[j];
}

// Works out each channel in floats and rounds only at the end. With t = 0.25, look 0.8 and photo
// 0.4 the mix is 0.5; a dust colour of 0.3 with alpha 0.5 gives max(0.3, 0.25) + 0.25 = 0.55;
// times 255 plus a threshold of 0.5 is 140.75, written as 140.
void Compose(const Sources& sources, float t, const float* threshold, uint8_t* rgba, int count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Rebind<int16_t, decltype(df)> d16;
    const int N = int(hn::Lanes(df));
    const auto inv = hn::Set(df, 1.f / kScale);
    const auto vt = hn::Set(df, t), vu = hn::Set(df, 1.f - t);
    const auto zero = hn::Zero(df), one = hn::Set(df, 1.f), k255 = hn::Set(df, 255.f);
    const auto low = hn::Set(df, kPackedLow);
    const auto step11 = hn::Set(df, kPackedSpan / 2047.f), step10 = hn::Set(df, kPackedSpan / 1023.f);
    const auto mask11 = hn::Set(du, 0x7FFu);
    const auto opaque = hn::Set(du, 0xFF000000u);
    // Plane 0 alone decides whether there is dust, so the four planes must be given together or
    // not at all.
    const bool look = sources.look, photo = sources.photo, dust = sources.dust[0];

    auto at = [&](const int16_t* p, int i) { return hn::Mul(hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, p + i))), inv); };
    auto level = [&](auto q, auto step) { return hn::MulAdd(hn::ConvertTo(df, hn::BitCast(di, q)), step, low); };
    // The three chain values of a layer's words.
    auto unpack = [&](const uint32_t* p, int i, hn::Vec<decltype(df)>* v) {
        const auto w = hn::LoadU(du, p + i);
        v[0] = level(hn::And(w, mask11), step11);
        v[1] = level(hn::And(hn::ShiftRight<11>(w), mask11), step11);
        // Blue needs no mask, as the shift leaves only its own ten bits.
        v[2] = level(hn::ShiftRight<22>(w), step10);
    };
    // The chain's own arithmetic: the blend as the atop compositing does it
    // (look · t + photo · (1 − t)), the lighten over an opaque backdrop
    // (max(cs, cb · αs) + cb · (1 − αs)), then clamp, · 255, + the dither
    // threshold, truncate.
    auto pixels = [&](const Sources& s, const float* th, int i) {
        const auto dither = hn::LoadU(df, th + i);
        hn::Vec<decltype(df)> a[3] = {zero, zero, zero}, b[3] = {zero, zero, zero};
        if (look) unpack(s.look, i, a);
        if (photo) unpack(s.photo, i, b);
        const auto as = dust ? at(s.dust[3], i) : zero;
        const auto keep = hn::Sub(one, as);
        auto packed = opaque;
        for (int c = 0; c < 3; ++c) {
            // With just one layer t is not applied, so a caller may leave out a layer only when
            // its weight is 0.
            auto v = look && photo ? hn::Add(hn::Mul(a[c], vt), hn::Mul(b[c], vu)) : look ? a[c] : b[c];
            if (dust) v = hn::Add(hn::Max(at(s.dust[c], i), hn::Mul(v, as)), hn::Mul(v, keep));
            // The clamp and a threshold below 1 keep the truncated value at 255 or less; 256 would
            // spill into the next channel's byte.
            v = hn::Min(one, hn::Max(zero, v));
            const auto byte = hn::BitCast(du, hn::ConvertTo(di, hn::MulAdd(v, k255, dither)));
            packed = hn::Or(packed, c == 0 ? byte : c == 1 ? hn::ShiftLeft<8>(byte) : hn::ShiftLeft<16>(byte));
        }
        return packed;
    };

    int i = 0;
    for (; i + N <= count; i += N)
        hn::StoreU(pixels(sources, threshold, i), du, reinterpret_cast<uint32_t*>(rgba + size_t(i) * 4));
    if (i == count) return;
    const int rest = count - i;
    HWY_ALIGN uint32_t words[2][hn::MaxLanes(df)] = {};
    HWY_ALIGN int16_t tail[4][hn::MaxLanes(df)] = {};
    HWY_ALIGN float thresholds[hn::MaxLanes(df)] = {};
    for (int j = 0; j < rest; ++j) thresholds[j] = threshold[i + j];
    // Sources left null stay null here, in step with the look, photo and dust flags that the
    // lambda took from the original sources.
    Sources padded;
    if (sources.look) {
        for (int j = 0; j < rest; ++j) words[0][j] = sources.look[i + j];
        padded.look = words[0];
    }
    if (sources.photo) {
        for (int j = 0; j < rest; ++j) words[1][j] = sources.photo[i + j];
        padded.photo = words[1];
    }
    for (int c = 0; c < 4; ++c) {
        if (!sources.dust[c]) continue;
        for (int j = 0; j < rest; ++j) tail[c][j] = sources.dust[c][i + j];
        padded.dust[c] = tail[c];
    }
    HWY_ALIGN uint32_t out[hn::MaxLanes(df)] = {};
    hn::Store(pixels(padded, thresholds, 0), du, out);
    for (int j = 0; j < rest; ++j)
        for (int b = 0; b < 4; ++b) rgba[size_t(i + j) * 4 + size_t(b)] = uint8_t(out[j] >> (8 * b));
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::engine::previewmix
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::engine::previewmix {

HWY_EXPORT(Pack);
HWY_EXPORT(Quantize);
HWY_EXPORT(Compose);

void pack(const float* r, const float* g, const float* b, uint32_t* out, int count) {
    HWY_DYNAMIC_DISPATCH(Pack)(r, g, b, out, count);
}

void quantize(const float* in, int16_t* out, int count) { HWY_DYNAMIC_DISPATCH(Quantize)(in, out, count); }

void compose(const Sources& sources, float t, const float* threshold, uint8_t* rgba, int count) {
    HWY_DYNAMIC_DISPATCH(Compose)(sources, t, threshold, rgba, count);
}

}  // namespace brimlux::engine::previewmix
#endif
