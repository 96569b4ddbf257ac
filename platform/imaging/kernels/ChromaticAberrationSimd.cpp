// SPDX-License-Identifier: MIT
// The aberration kernel vectorised across pixels. Each lane is one output pixel
// and computes what the literal kernel computes, in the same order, except:
// - sample positions are computed directly (not by repeated subtraction);
// - red, green and blue share a position and its bilinear weights where their
//   sample lines overlap: with an even sample count n the green line starts n/2
//   steps and the blue line n steps after the red one, so 2n positions serve 3n
//   samples;
// - the input is read as 15-bit fixed point over [-1, 2] (steps of 1/10922, far
//   below an 8-bit level), so one 32-bit gather fetches two horizontal
//   neighbours, and one multiply-add of 16-bit pairs weighs them with 14-bit
//   weights: a bilinear sample costs two gathers and two such instructions
//   (on 512-bit vectors, where a vector's taps lie within a window of columns,
//   two loads and two word permutations instead of the gathers);
// - away from the photo's edges no tap needs clamping, which a test per vector
//   of pixels finds from the ends of its lines.
// Gathers dominate this kernel, so everything above serves to make fewer of them.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/imaging/kernels/ChromaticAberrationSimd.cpp"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include <vector>

#include "platform/imaging/kernels/AberrationGeometry-inl.h"
#include "platform/imaging/kernels/ChromaticAberration.h"

// This file is compiled once per SIMD target; the shared types come once.
#ifndef BRIMLUX_ABERRATION_ROW_ARGS
#define BRIMLUX_ABERRATION_ROW_ARGS
namespace brimlux::imaging {
/// 15-bit fixed point for the kernel's input, v = q / kFixedScale + kFixedLow:
/// positive as a signed 16-bit number, so a pair of them multiplies with a pair
/// of 16-bit weights and adds in one instruction.
constexpr float kFixedLow = -1.f;
constexpr int kFixedTop = 32767;
constexpr float kFixedScale = float(kFixedTop) / 3.f;
/// Horizontal bilinear weights in fixed point: the two of a pair add up to this.
constexpr int kWeightOne = 1 << 14;
/// Columns a vector's taps may read from one window (two 512-bit loads); the
/// column arrays have this many elements of padding after the last plane.
constexpr uint32_t kWindowColumns = 32;

struct AberrationRowArgs : AberrationGeometry {
    /// Per pixel (x, y) of each plane, in fixed point, the pixel in the low 16
    /// bits and the one below it, (x, y + 1), in the high ones (the last row
    /// repeats itself): one 64-bit gather fetches the four taps of a bilinear
    /// sample, this column's pair and the next one's. Two elements of padding.
    const uint32_t* columns[3];
};

}  // namespace brimlux::imaging
#endif

// 512-bit targets fetch a vector's taps from one window of columns when they
// lie close together, which they do wherever the strength grows with the
// radius: there a row's sample positions are an affine function of x.
#undef BRIMLUX_ABERRATION_WINDOW
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
#define BRIMLUX_ABERRATION_WINDOW 1
#else
#define BRIMLUX_ABERRATION_WINDOW 0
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
    const auto zero = hn::Zero(df);
    const auto blurV = hn::Set(df, a.blur);
    const auto fixedToValue = hn::Set(df, 1.f / (a.sampleCount * kFixedScale * float(kWeightOne)));
    const auto low = hn::Set(df, kFixedLow);
    const auto sampleCountV = hn::Set(df, a.sampleCount);
    // Positions are the photo's; a tap's whole-pixel part is then moved to the
    // tile's corner, exactly, so the fractions that weigh the taps, and with them
    // the bytes, do not depend on where a tile starts.
    const auto tileX = hn::Set(df, float(a.tileX)), tileY = hn::Set(df, float(a.tileY));
    const auto zeroI = hn::Zero(di), minusOne = hn::Set(di, -1);
    const auto maxX = hn::Set(di, a.tileW - 1), maxY = hn::Set(di, a.tileH - 1);
    const auto stride = hn::Set(di, a.stride);
    const auto strideF = hn::Set(df, float(a.stride));
    // Offsets into the tile are exact in float below 2^24 pixels (a band's tile
    // is far smaller); one conversion then gives the offset.
    const bool floatOffsets = double(a.stride) * double(a.tileH) < double(1 << 24);
    const auto oneI = hn::Set(di, 1);
#if HWY_TARGET == HWY_SCALAR
    const auto low16 = hn::Set(di, 0xFFFF);
#else
    const hn::Repartition<int16_t, decltype(di)> d16;
    const hn::Repartition<int64_t, decltype(di)> d64;
    const hn::Half<decltype(di)> dh;
    const hn::Repartition<uint8_t, decltype(di)> d8;
    alignas(64) static constexpr uint8_t kToRows[64] = {
        0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, 0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15,
        0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, 0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};
    const auto toRows = hn::Load(d8, kToRows);
#endif
#if BRIMLUX_ABERRATION_WINDOW
    const hn::RebindToUnsigned<decltype(di)> du;
    const auto kWindowEnd = hn::Set(du, kWindowColumns - 1);  // column r + 1 is read too
    const auto pairUpper = hn::Set(di, 2 << 16), pairLower = hn::Set(di, 1 | 1 << 16);
#endif
    const auto weightOne = hn::Set(di, kWeightOne);
    const auto weightScale = hn::Set(df, float(kWeightOne));
    const auto dy = hn::Set(df, float(y) + 0.5f);
    const int n = a.n, halfN = n / 2;
    const float lastM = float(2 * n - 1);

    for (int i = 0; i < count; i += N) {
        const auto dx = hn::Add(hn::ConvertTo(df, hn::Iota(di, x0 + i)), half);
        const auto line = aberration::lineGeometry(df, dx, dy, a.sizeX, a.sizeY, a.start);
        const auto s = line.strength, vx = line.dirX, vy = line.dirY;
        const auto smear = hn::Mul(s, blurV);  // one smear unit in pixels
        // Position m (0 .. 2n-1) lies 1 + m / sampleCount units towards the centre.
        const auto baseX = hn::Sub(hn::Sub(dx, hn::Mul(vx, smear)), half);
        const auto baseY = hn::Sub(hn::Sub(dy, hn::Mul(vy, smear)), half);
        const auto stepX = hn::Neg(hn::Div(hn::Mul(vx, smear), sampleCountV));
        const auto stepY = hn::Neg(hn::Div(hn::Mul(vy, smear), sampleCountV));
        auto positionX = [&](auto mv) { return hn::MulAdd(mv, stepX, baseX); };
        auto positionY = [&](auto mv) { return hn::MulAdd(mv, stepY, baseY); };

        // The positions are monotonic in m, so the two ends of the line bound
        // every tap of every lane (padding lanes too). When all of them lie
        // inside the tile, as they do away from the photo's edges, no tap needs
        // clamping and the lower row is one stride below the upper.
        const auto endX0 = positionX(zero), endX1 = positionX(hn::Set(df, lastM));
        const auto endY0 = positionY(zero), endY1 = positionY(hn::Set(df, lastM));
        const auto loX = hn::ConvertTo(di, hn::Sub(hn::Floor(hn::Min(endX0, endX1)), tileX));
        const auto hiX = hn::ConvertTo(di, hn::Sub(hn::Floor(hn::Max(endX0, endX1)), tileX));
        const auto loY = hn::ConvertTo(di, hn::Sub(hn::Floor(hn::Min(endY0, endY1)), tileY));
        const auto hiY = hn::ConvertTo(di, hn::Sub(hn::Floor(hn::Max(endY0, endY1)), tileY));
        const bool interior = hn::AllTrue(
            di, hn::And(hn::And(hn::Gt(loX, minusOne), hn::Lt(hiX, maxX)), hn::And(hn::Gt(loY, minusOne), hn::Lt(hiY, maxY))));

        auto accR = hn::Zero(df), accG = hn::Zero(df), accB = hn::Zero(df);
        for (int m = 0; m < 2 * n; ++m) {
            const auto mv = hn::Set(df, float(m));
            const auto fx = positionX(mv);
            const auto fy = positionY(mv);
            const auto wholeX = hn::Floor(fx), wholeY = hn::Floor(fy);
            const auto ax = hn::Sub(fx, wholeX), ay = hn::Sub(fy, wholeY);
            const auto flx = hn::Sub(wholeX, tileX), fly = hn::Sub(wholeY, tileY);
            hn::Vec<decltype(di)> top, bottom, wq;
#if BRIMLUX_ABERRATION_WINDOW
            // Where every lane's taps lie within 32 columns of lane 0's, two loads
            // and a word permutation fetch what the gathers would.
            bool windowed = false;
            int32_t first = 0;
            hn::Vec<decltype(di)> upperWords, lowerWords;
#endif
            if (interior) {
                wq = hn::NearestInt(hn::Mul(ax, weightScale));
                top = floatOffsets ? hn::ConvertTo(di, hn::MulAdd(fly, strideF, flx))
                                   : hn::Add(hn::Mul(hn::ConvertTo(di, fly), stride), hn::ConvertTo(di, flx));
                bottom = top;  // the columns hold the row below
#if BRIMLUX_ABERRATION_WINDOW
                first = hn::GetLane(top);
                const auto rel = hn::BitCast(du, hn::Sub(top, hn::Set(di, first)));
                windowed = hn::AllTrue(du, hn::Lt(rel, kWindowEnd));
                // Column j's pixel is word 2j of the window, the one below it word
                // 2j + 1: the pair (x, x + 1) of a row is words 2r and 2r + 2.
                const auto twice = hn::BitCast(di, hn::ShiftLeft<1>(rel));
                upperWords = hn::Add(hn::Or(twice, hn::ShiftLeft<16>(twice)), pairUpper);
                lowerWords = hn::Add(upperWords, pairLower);
#endif
            } else {
                const auto ix = hn::ConvertTo(di, flx), iy = hn::ConvertTo(di, fly);
                // Pairs (x0, x0 + 1) are read together; where x is clamped at an edge
                // both taps are the edge pixel, which a zero weight for the right one gives.
                const auto inside = hn::And(hn::Gt(ix, minusOne), hn::Lt(ix, maxX));
                wq = hn::IfThenElseZero(inside, hn::NearestInt(hn::Mul(ax, weightScale)));
                const auto x0i = hn::Min(hn::Max(ix, zeroI), maxX);
                const auto y0i = hn::Mul(hn::Min(hn::Max(iy, zeroI), maxY), stride);
                const auto y1i = hn::Mul(hn::Min(hn::Max(hn::Add(iy, oneI), zeroI), maxY), stride);
                top = hn::Add(y0i, x0i);
                bottom = hn::Add(y1i, x0i);
            }
            // The left tap's weight in the low half of each 32-bit lane, the
            // right one's in the high half, matching the pixel pairs read.
#if HWY_TARGET == HWY_SCALAR
            const auto leftWeight = hn::Sub(weightOne, wq);
#else
            const auto weights = hn::BitCast(d16, hn::Or(hn::Sub(weightOne, wq), hn::ShiftLeft<16>(wq)));
#endif
            // Two pixel pairs, each 16-bit tap weighed and the pair summed, as floats.
            auto weigh = [&](const auto& pair) {
#if HWY_TARGET == HWY_SCALAR
                const auto weighed = hn::Add(hn::Mul(hn::And(pair, low16), leftWeight), hn::Mul(hn::ShiftRight<16>(pair), wq));
                return hn::ConvertTo(df, weighed);
#else
                auto odd = hn::Zero(di);
                const auto even = hn::ReorderWidenMulAccumulate(di, hn::BitCast(d16, pair), weights, hn::Zero(di), odd);
                return hn::ConvertTo(df, hn::RearrangeToOddPlusEven(even, odd));
#endif
            };
            // The taps at `at` (pixel indices): the pairs (x, x + 1) of the upper
            // row and of the lower one.
            auto pairsAt = [&](const uint32_t* q, const auto& at, auto& upper, auto& lower) {
#if HWY_TARGET == HWY_SCALAR
                uint64_t v;
                std::memcpy(&v, q + hn::GetLane(at), sizeof v);
                upper = hn::Set(di, int32_t((v & 0xFFFF) | ((v >> 16) & 0xFFFF0000u)));
                lower = hn::Set(di, int32_t(((v >> 16) & 0xFFFF) | ((v >> 32) & 0xFFFF0000u)));
#else
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
                // 32-bit indices scaled by the element's 4 bytes, as the instruction takes them.
                const hn::Vec<decltype(d64)> first{_mm512_i32gather_epi64(hn::LowerHalf(dh, at).raw, q, 4)};
                const hn::Vec<decltype(d64)> second{_mm512_i32gather_epi64(hn::UpperHalf(dh, at).raw, q, 4)};
#elif HWY_TARGET == HWY_AVX2
                const auto* base = reinterpret_cast<const long long*>(q);
                const hn::Vec<decltype(d64)> first{_mm256_i32gather_epi64(base, hn::LowerHalf(dh, at).raw, 4)};
                const hn::Vec<decltype(d64)> second{_mm256_i32gather_epi64(base, hn::UpperHalf(dh, at).raw, 4)};
#else
                const auto* base = reinterpret_cast<const int64_t*>(q);
                const auto first = hn::GatherOffset(d64, base, hn::ShiftLeft<2>(hn::PromoteTo(d64, hn::LowerHalf(dh, at))));
                const auto second = hn::GatherOffset(d64, base, hn::ShiftLeft<2>(hn::PromoteTo(d64, hn::UpperHalf(dh, at))));
#endif
                // (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1) to rows' pairs.
                const auto a = hn::BitCast(di, hn::TableLookupBytes(hn::BitCast(d8, first), toRows));
                const auto b = hn::BitCast(di, hn::TableLookupBytes(hn::BitCast(d8, second), toRows));
                upper = hn::ConcatEven(di, b, a);
                lower = hn::ConcatOdd(di, b, a);
#endif
            };
            auto sample = [&](const uint32_t* q) {
                hn::Vec<decltype(di)> upperPair, lowerPair;
#if BRIMLUX_ABERRATION_WINDOW
                if (windowed) {
                    const __m512i low = _mm512_loadu_si512(q + first), high = _mm512_loadu_si512(q + first + 16);
                    upperPair = hn::Vec<decltype(di)>{_mm512_permutex2var_epi16(low, upperWords.raw, high)};
                    lowerPair = hn::Vec<decltype(di)>{_mm512_permutex2var_epi16(low, lowerWords.raw, high)};
                } else
#endif
                {
                    pairsAt(q, top, upperPair, lowerPair);
                    if (!interior) {
                        // Rows clamped one by one: the lower pair is its own row's upper one.
                        hn::Vec<decltype(di)> unused;
                        pairsAt(q, bottom, lowerPair, unused);
                    }
                }
                const auto upper = weigh(upperPair);
                const auto lower = weigh(lowerPair);
                return hn::MulAdd(hn::Sub(lower, upper), ay, upper);
            };
            if (m < n) accR = hn::Add(accR, sample(a.columns[0]));
            if (m >= halfN && m < n + halfN) accG = hn::Add(accG, sample(a.columns[1]));
            if (m >= n) accB = hn::Add(accB, sample(a.columns[2]));
        }
        // The mean of n samples q / scale + low.
        hn::StoreU(hn::MulAdd(accR, fixedToValue, low), df, outR + i);
        hn::StoreU(hn::MulAdd(accG, fixedToValue, low), df, outG + i);
        hn::StoreU(hn::MulAdd(accB, fixedToValue, low), df, outB + i);
    }
}

void ToFixed(const float* in, int16_t* out, size_t count) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::Rebind<int16_t, decltype(df)> d16;
    const size_t N = hn::Lanes(df);
    const auto low = hn::Set(df, kFixedLow), scale = hn::Set(df, kFixedScale);
    const auto zero = hn::Zero(df), top = hn::Set(df, float(kFixedTop)), half = hn::Set(df, 0.5f);
    // `count` is a whole number of rows of a padded tile: a multiple of 16.
    for (size_t i = 0; i < count; i += N) {
        auto q = hn::Mul(hn::Sub(hn::LoadU(df, in + i), low), scale);
        q = hn::Min(hn::Max(hn::Add(q, half), zero), top);  // NaN lands on 0 via Max
        hn::StoreU(hn::DemoteTo(d16, hn::ConvertTo(di, q)), d16, out + i);
    }
}

/// One plane of `rows` rows of `stride` floats as the columns AberrationRowArgs reads.
void ToFixedColumns(const float* plane, int stride, int rows, uint32_t* out) {
    thread_local std::vector<int16_t> fixed;
    const size_t w = size_t(stride);
    if (fixed.size() < 2 * w) fixed.resize(2 * w);
    int16_t* upper = fixed.data();
    int16_t* lower = fixed.data() + w;
    ToFixed(plane, lower, w);
    for (int y = 0; y < rows; ++y) {
        std::swap(upper, lower);
        if (y + 1 < rows)
            ToFixed(plane + size_t(y + 1) * w, lower, w);
        else
            std::copy(upper, upper + w, lower);
        uint32_t* q = out + size_t(y) * w;
        for (size_t x = 0; x < w; ++x) q[x] = uint32_t(uint16_t(upper[x])) | uint32_t(uint16_t(lower[x])) << 16;
    }
    out[w * size_t(rows)] = out[w * size_t(rows) + 1] = 0;
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::imaging
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::imaging {

HWY_EXPORT(AberrationRow);
HWY_EXPORT(ToFixedColumns);

namespace {

using SampledRow = void (*)(const AberrationRowArgs&, int, int, int, float*, float*, float*);

/// The sampled way compiled for `target`, among those that give the same bytes
/// (fused multiply-adds in the same order: AVX-512 and AVX2); null for others.
SampledRow sampledRowFor(int64_t target) {
#if HWY_TARGETS & HWY_AVX3_DL
    if (target == HWY_AVX3_DL) return &N_AVX3_DL::AberrationRow;
#endif
#if HWY_TARGETS & HWY_AVX3
    if (target == HWY_AVX3) return &N_AVX3::AberrationRow;
#endif
#if HWY_TARGETS & HWY_AVX2
    if (target == HWY_AVX2) return &N_AVX2::AberrationRow;
#endif
    (void)target;
    return nullptr;
}

struct Measured {
    int64_t target = 0;  // 0: Highway's choice
    SampledRow row = nullptr;
};

/// The fastest of the targets that give the same bytes, timed on a corner of
/// a made-up photo where lines are long. Gathers are most of this kernel, and
/// some processors with AVX-512 gather more slowly with it than with AVX2, so
/// the widest vectors are not taken on trust.
Measured measureSampledRow() {
    std::vector<int64_t> candidates;
    for (int64_t t : hwy::SupportedAndGeneratedTargets())
        if (sampledRowFor(t)) candidates.push_back(t);
    if (candidates.size() < 2) return {};
    // A 512 x 192 tile at the photo's corner: lines of up to 84 pixels towards
    // its centre stay inside it.
    constexpr int kW = 512, kH = 192, kCount = 256;
    const AberrationGeometry geometry{kW, 0, 0, kW, kH, 4032.f, 3024.f, 0.f, 28.f, 40.f, 40};
    std::vector<uint32_t> columns(size_t(kW) * kH * 3 + 6 + kWindowColumns);
    uint32_t v = 12345;
    for (uint32_t& c : columns) c = (v = v * 1103515245u + 12345u) & 0x3FFF3FFFu;
    const size_t plane = size_t(kW) * kH + 2;
    const AberrationRowArgs args{geometry, {columns.data(), columns.data() + plane, columns.data() + 2 * plane}};
    std::vector<float> out(3 * size_t(kCount + 64));
    auto time = [&](SampledRow row) {
        const auto start = std::chrono::steady_clock::now();
        for (int y = 96; y < 104; ++y)
            row(args, y, 100, kCount, out.data(), out.data() + kCount + 64, out.data() + 2 * (kCount + 64));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> best(candidates.size(), INFINITY);
    for (int round = 0; round < 6; ++round)  // interleaved, the first round warms up
        for (size_t i = 0; i < candidates.size(); ++i) {
            const double t = time(sampledRowFor(candidates[i]));
            if (round > 0) best[i] = std::min(best[i], t);
        }
    const size_t fastest = size_t(std::min_element(best.begin(), best.end()) - best.begin());
    return {candidates[fastest], sampledRowFor(candidates[fastest])};
}

std::atomic<int64_t> heldTarget{0};

/// What the sampled way runs on: a held target, else the fastest measured
/// (once a process), else Highway's choice.
SampledRow sampledRow(int64_t* target = nullptr) {
    if (const int64_t held = heldTarget.load(std::memory_order_relaxed)) {
        if (target) *target = held;
        if (SampledRow row = sampledRowFor(held)) return row;
        return HWY_DYNAMIC_DISPATCH(AberrationRow);
    }
    static const Measured measured = measureSampledRow();
    if (target) *target = measured.target;
    return measured.row ? measured.row : HWY_DYNAMIC_DISPATCH(AberrationRow);
}

/// Whether the cell-by-cell sums are the cheaper way for a line whose channel
/// part spans `length` pixels: a step per cell crossed (about length · √2 + 2
/// of them for each channel) costs under two positions of the sampled way
/// (counted instructions: 1.65), which takes 2n positions for all three channels.
bool cellsCheaper(float length, int n) { return 3.f * (length * 1.42f + 2.f) * 2.f < 2.f * float(n); }

}  // namespace

void chromaticAberrationFast(const KernelTileArgs& args) {
    const float sampleCount = args.numbers[0];
    const int n = int(std::floor(sampleCount));
    if (!(n >= 1 && n <= 1 << 16)) {
        chromaticAberrationLiteral(args);  // no samples (the literal kernel divides by the count) or absurdly many
        return;
    }
    const Tile& src = *args.samplers[0];
    const IRect& sr = src.rect();
    const float sizeX = float(args.vectors[0].x), sizeY = float(args.vectors[0].y);
    const float start = args.numbers[1], blur = args.numbers[2];
    const AberrationGeometry geometry{src.stride(), sr.x, sr.y, sr.w, sr.h, sizeX, sizeY, start, blur, sampleCount, n};
    const AberrationCellArgs cells{geometry, {src.plane(0), src.plane(1), src.plane(2)}};
    // The sampled way shares positions between channels, which needs an even
    // whole sample count; other settings are summed cell by cell throughout.
    const bool canSample = n >= 2 && n % 2 == 0 && float(n) == sampleCount;
    // A channel's line spans |blur| · strength · (n - 1) / count pixels, and the
    // strength grows with the normalised radius: the cells are cheaper inside
    // this radius.
    const float span = std::fabs(blur) * float(n - 1) / sampleCount;
    float cellRadius = 0.f;  // the strength where the cells stop paying, as a radius
    if (!canSample || cellsCheaper(span, n)) {
        cellRadius = INFINITY;
    } else {
        float lo = 0.f, hi = 1.f;  // the largest strength at which the cells are cheaper
        for (int i = 0; i < 20; ++i) {
            const float mid = 0.5f * (lo + hi);
            (cellsCheaper(span * mid, n) ? lo : hi) = mid;
        }
        cellRadius = lo <= 0.f ? 0.f : start + lo * (1.f - start);
    }

    // The planes in fixed point for the sampled way, made when a row first needs them.
    thread_local std::vector<uint32_t> columns;
    bool fixedReady = false;
    AberrationRowArgs sampled{};
    SampledRow sampledRowFn = nullptr;
    auto ensureFixed = [&] {
        if (fixedReady) return;
        sampledRowFn = sampledRow();
        // Two elements more a plane for the last pixel's 64-bit read.
        const size_t planeSize = size_t(src.stride()) * size_t(sr.h) + 2;
        if (columns.size() < planeSize * 3 + kWindowColumns) columns.resize(planeSize * 3 + kWindowColumns);
        const auto toColumns = HWY_DYNAMIC_DISPATCH(ToFixedColumns);
        for (int c = 0; c < 3; ++c) toColumns(src.plane(c), src.stride(), sr.h, columns.data() + planeSize * size_t(c));
        sampled = AberrationRowArgs{geometry, {columns.data(), columns.data() + planeSize, columns.data() + 2 * planeSize}};
        fixedReady = true;
    };

    Tile& out = *args.out;
    const IRect& r = args.rect;
    // Whole vectors are written into padded rows, then the real pixels are copied.
    const size_t padded = size_t(r.w + 64);
    thread_local std::vector<float> rowR, rowG, rowB;
    for (auto* row : {&rowR, &rowG, &rowB})
        if (row->size() < padded) row->resize(padded);
    for (int y = r.y; y < r.top(); ++y) {
        // The pixels within the radius: an interval of x around the centre. Only
        // speed depends on where it is cut, both ways give the kernel's values.
        int cellsFrom = r.x, cellsTo = r.right();
        if (std::isfinite(cellRadius)) {
            const float ny = HWY_NAMESPACE::aberration::normalised(HWY_NAMESPACE::aberration::Scalar{}, float(y) + 0.5f, sizeY);
            const float reach2 = cellRadius * cellRadius - ny * ny;
            if (reach2 <= 0.f) {
                cellsFrom = cellsTo = r.x;
            } else {
                // |nx| < reach, nx = ((x + 0.5) / sizeX - 0.5) · 2.
                const float reach = std::sqrt(reach2);
                const float left = (0.5f - 0.5f * reach) * sizeX - 0.5f, right = (0.5f + 0.5f * reach) * sizeX - 0.5f;
                cellsFrom = std::clamp(int(std::ceil(left)), r.x, r.right());
                cellsTo = std::clamp(int(std::floor(right)) + 1, std::max(cellsFrom, r.x), r.right());
            }
        }
        // Left to right: each call's whole last vector spills into the next part,
        // which then overwrites it.
        if (cellsFrom > r.x) {
            ensureFixed();
            sampledRowFn(sampled, y, r.x, cellsFrom - r.x, rowR.data(), rowG.data(), rowB.data());
        }
        if (cellsTo > cellsFrom) {
            const size_t at = size_t(cellsFrom - r.x);
            aberrationCellsRow(cells, y, cellsFrom, cellsTo - cellsFrom, rowR.data() + at, rowG.data() + at, rowB.data() + at);
        }
        if (r.right() > cellsTo) {
            ensureFixed();
            const size_t at = size_t(cellsTo - r.x);
            sampledRowFn(sampled, y, cellsTo, r.right() - cellsTo, rowR.data() + at, rowG.data() + at, rowB.data() + at);
        }
        const int off = r.x - out.rect().x;
        std::copy(rowR.begin(), rowR.begin() + r.w, out.row(0, y) + off);
        std::copy(rowG.begin(), rowG.begin() + r.w, out.row(1, y) + off);
        std::copy(rowB.begin(), rowB.begin() + r.w, out.row(2, y) + off);
        std::fill(out.row(3, y) + off, out.row(3, y) + off + r.w, 1.f);
    }
}

int64_t aberrationSampledTarget() {
    int64_t target = 0;
    sampledRow(&target);
    return target;
}

void holdAberrationSampledTarget(int64_t target) { heldTarget.store(target, std::memory_order_relaxed); }

}  // namespace brimlux::imaging
#endif
