// SPDX-License-Identifier: MIT
// The aberration kernel summed cell by cell. A channel's value is the mean of
// n bilinear samples at evenly spaced points A + k·D (k = 0 .. n-1) of a line.
// Inside one pixel cell the bilinear interpolant is a fixed blend of the
// cell's four corner pixels whose weights are products of fractions that are
// linear in k, so the samples falling into one cell add up, in closed form,
// to four corner weights built from m, Σj and Σj² over the cell's run of
// samples. The result is the literal kernel's sum up to float rounding, at the
// cost of one step per cell the line crosses instead of one per sample: far
// fewer where lines are short (previews, the middle of any photo).
//
// Lanes are neighbouring output pixels, each walking its own line; their lines
// cross about the same number of cells, so few steps are wasted on lanes that
// are done.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/imaging/kernels/ChromaticAberrationCells.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/imaging/kernels/AberrationGeometry-inl.h"
#include "platform/imaging/kernels/ChromaticAberration.h"

HWY_BEFORE_NAMESPACE();
namespace brimlux::imaging {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void AberrationCellsRow(const AberrationCellArgs& a, int y, int x0, int count, float* outR, float* outG, float* outB) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int N = int(hn::Lanes(df));
    const auto half = hn::Set(df, 0.5f), two = hn::Set(df, 2.f), zero = hn::Zero(df), one = hn::Set(df, 1.f);
    const auto blurV = hn::Set(df, a.blur);
    const auto sampleCountV = hn::Set(df, a.sampleCount);
    const auto invSampleCount = hn::Set(df, 1.f / a.sampleCount);
    const auto lastK = hn::Set(df, float(a.n - 1));
    const auto minX = hn::Set(di, a.tileX), maxX = hn::Set(di, a.tileX + a.tileW - 1);
    const auto minY = hn::Set(di, a.tileY), maxY = hn::Set(di, a.tileY + a.tileH - 1);
    const auto stride = hn::Set(di, a.stride);
    const auto oneI = hn::Set(di, 1);
    // Sample points (in the read's frame) whose four corners lie inside the tile.
    const auto loX = hn::Set(df, float(a.tileX)), hiX = hn::Set(df, float(a.tileX + a.tileW - 1));
    const auto loY = hn::Set(df, float(a.tileY)), hiY = hn::Set(df, float(a.tileY + a.tileH - 1));
    const auto third = hn::Set(df, 1.f / 3.f);
    // A run never ends on a direction without movement: its boundary is this far.
    const auto far = hn::Set(df, 1e30f);
    const auto still = hn::Set(df, 1e-20f);
    const auto dy = hn::Set(df, float(y) + 0.5f);
    const float offsets[3] = {1.f, 1.5f, 2.f};  // smear units before each channel's first sample
    float* outs[3] = {outR, outG, outB};

    for (int i = 0; i < count; i += N) {
        const auto dx = hn::Add(hn::ConvertTo(df, hn::Iota(di, x0 + i)), half);
        const auto line = aberration::lineGeometry(df, dx, dy, a.sizeX, a.sizeY, a.start);
        const auto s = line.strength, vx = line.dirX, vy = line.dirY;
        const auto ux = hn::Mul(hn::Mul(vx, s), blurV), uy = hn::Mul(hn::Mul(vy, s), blurV);
        // Sample k of a channel lies at A + k·D, in coordinates where pixel
        // centres are whole numbers (the bilinear read's own frame).
        const auto stepX = hn::Neg(hn::Div(ux, sampleCountV)), stepY = hn::Neg(hn::Div(uy, sampleCountV));
        const auto stepXY = hn::Mul(stepX, stepY);
        // The k at which a line reaches a cell's far edge is (edge - A) / D; the
        // edge ahead is the right (lower) one when D is positive. A line that
        // barely moves along an axis is taken as not moving (its samples could
        // not leave a cell), so that no reciprocal overflows.
        const auto movesX = hn::Ge(hn::Abs(stepX), still), movesY = hn::Ge(hn::Abs(stepY), still);
        const auto invX = hn::IfThenElse(movesX, hn::Div(one, hn::IfThenElse(movesX, stepX, one)), far);
        const auto invY = hn::IfThenElse(movesY, hn::Div(one, hn::IfThenElse(movesY, stepY, one)), far);
        const auto aheadX = hn::IfThenElseZero(hn::Or(hn::Not(movesX), hn::Gt(stepX, zero)), one);
        const auto aheadY = hn::IfThenElseZero(hn::Or(hn::Not(movesY), hn::Gt(stepY, zero)), one);

        for (int c = 0; c < 3; ++c) {
            const float* plane = a.planes[c];
            const auto offset = hn::Set(df, offsets[c]);
            const auto ax0 = hn::Sub(hn::NegMulAdd(ux, offset, dx), half);
            const auto ay0 = hn::Sub(hn::NegMulAdd(uy, offset, dy), half);
            // The ends of the lines bound every cell of every lane: when all lie
            // inside the tile with a pixel to spare, no corner needs clamping.
            const auto endX = hn::MulAdd(lastK, stepX, ax0), endY = hn::MulAdd(lastK, stepY, ay0);
            const bool interior =
                hn::AllTrue(df, hn::And(hn::And(hn::Ge(hn::Min(ax0, endX), loX), hn::Lt(hn::Max(ax0, endX), hiX)),
                                        hn::And(hn::Ge(hn::Min(ay0, endY), loY), hn::Lt(hn::Max(ay0, endY), hiY))));
            auto acc = zero;
            auto k = zero;  // the first sample of the current run
            for (;;) {
                const auto active = hn::Le(k, lastK);
                if (hn::AllFalse(df, active)) break;
                const auto px = hn::MulAdd(k, stepX, ax0), py = hn::MulAdd(k, stepY, ay0);
                const auto cellX = hn::Floor(px), cellY = hn::Floor(py);
                // The last sample still in this cell along each axis. A sample on
                // an edge may count to either cell: the interpolant is continuous.
                const auto endX = hn::Floor(hn::Mul(hn::Sub(hn::Add(cellX, aheadX), ax0), invX));
                const auto endY = hn::Floor(hn::Mul(hn::Sub(hn::Add(cellY, aheadY), ay0), invY));
                // At least the first sample, whatever rounding says.
                const auto end = hn::Max(k, hn::Min(hn::Min(endX, endY), lastK));
                const auto m = hn::IfThenElseZero(active, hn::Add(hn::Sub(end, k), one));
                // Over j = 0 .. m-1 the fractions are fx + j·stepX and fy + j·stepY.
                const auto fx = hn::Sub(px, cellX), fy = hn::Sub(py, cellY);
                const auto mLess1 = hn::Sub(m, one);
                const auto sumJ = hn::Mul(hn::Mul(m, mLess1), half);                             // Σ j
                const auto sumJ2 = hn::Mul(hn::Mul(sumJ, hn::MulAdd(mLess1, two, one)), third);  // Σ j²
                const auto sx = hn::MulAdd(m, fx, hn::Mul(stepX, sumJ));                         // Σ fraction x
                const auto sy = hn::MulAdd(m, fy, hn::Mul(stepY, sumJ));
                const auto sxy = hn::MulAdd(hn::Mul(m, fx), fy,
                                            hn::MulAdd(hn::MulAdd(fx, stepY, hn::Mul(fy, stepX)), sumJ, hn::Mul(stepXY, sumJ2)));
                const auto w11 = sxy, w10 = hn::Sub(sx, sxy), w01 = hn::Sub(sy, sxy);
                const auto w00 = hn::Add(hn::Sub(hn::Sub(m, sx), sy), sxy);
                // The four corners, each coordinate clamped into the tile as the
                // literal read clamps it (so lanes that are done read a valid pixel).
                const auto ix = hn::ConvertTo(di, cellX), iy = hn::ConvertTo(di, cellY);
                hn::Vec<decltype(di)> i00, i10, i01, i11;
                if (interior) {
                    i00 = hn::Add(hn::Mul(hn::Sub(iy, minY), stride), hn::Sub(ix, minX));
                    i10 = hn::Add(i00, oneI);
                    i01 = hn::Add(i00, stride);
                    i11 = hn::Add(i01, oneI);
                } else {
                    const auto x0i = hn::Sub(hn::Min(hn::Max(ix, minX), maxX), minX);
                    const auto x1i = hn::Sub(hn::Min(hn::Max(hn::Add(ix, oneI), minX), maxX), minX);
                    const auto y0i = hn::Mul(hn::Sub(hn::Min(hn::Max(iy, minY), maxY), minY), stride);
                    const auto y1i = hn::Mul(hn::Sub(hn::Min(hn::Max(hn::Add(iy, oneI), minY), maxY), minY), stride);
                    i00 = hn::Add(y0i, x0i);
                    i10 = hn::Add(y0i, x1i);
                    i01 = hn::Add(y1i, x0i);
                    i11 = hn::Add(y1i, x1i);
                }
                acc = hn::MulAdd(w00, hn::GatherIndex(df, plane, i00), acc);
                acc = hn::MulAdd(w10, hn::GatherIndex(df, plane, i10), acc);
                acc = hn::MulAdd(w01, hn::GatherIndex(df, plane, i01), acc);
                acc = hn::MulAdd(w11, hn::GatherIndex(df, plane, i11), acc);
                k = hn::Add(k, m);  // lanes already done stay past the end: m is 0 there
            }
            hn::StoreU(hn::Mul(acc, invSampleCount), df, outs[c] + i);
        }
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace brimlux::imaging
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace brimlux::imaging {

HWY_EXPORT(AberrationCellsRow);

void aberrationCellsRow(const AberrationCellArgs& args, int y, int x0, int count, float* outR, float* outG, float* outB) {
    HWY_DYNAMIC_DISPATCH(AberrationCellsRow)(args, y, x0, count, outR, outG, outB);
}

}  // namespace brimlux::imaging
#endif
