// SPDX-License-Identifier: MIT
#include "platform/imaging/kernels/ChromaticAberration.h"

#include <cmath>
#include <hwy/highway.h>

#include "platform/imaging/kernels/AberrationGeometry-inl.h"

namespace brimlux::imaging {

// Evaluates the kernel one pixel and one sample at a time. For each pixel of args.rect,
// lineGeometry supplies a strength and a direction; from these each channel gets its own starting
// offset, while all three share one step. The inner loop sums the reads and the means go to the
// output tile, whose rows are addressed relative to its own rect, so args.rect must lie inside it.
void chromaticAberrationLiteral(const KernelTileArgs& args) {
    const Tile& src = *args.samplers[0];
    const float sizeX = float(args.vectors[0].x), sizeY = float(args.vectors[0].y);
    const float sampleCount = args.numbers[0], start = args.numbers[1], blur = args.numbers[2];
    const int n = int(std::floor(sampleCount));
    Tile& out = *args.out;
    const IRect& r = args.rect;
    for (int y = r.y; y < r.top(); ++y) {
        float* outR = out.row(0, y) + (r.x - out.rect().x);
        float* outG = out.row(1, y) + (r.x - out.rect().x);
        float* outB = out.row(2, y) + (r.x - out.rect().x);
        float* outA = out.row(3, y) + (r.x - out.rect().x);
        for (int i = 0; i < r.w; ++i) {
            const float dx = float(r.x + i) + 0.5f, dy = float(y) + 0.5f;
            const auto line =
                HWY_NAMESPACE::aberration::lineGeometry(HWY_NAMESPACE::aberration::Scalar{}, dx, dy, sizeX, sizeY, start);
            const float s = line.strength, vx = line.dirX, vy = line.dirY;
            const float ux = vx * s * blur, uy = vy * s * blur;
            // At strength 0 all offsets and steps vanish, and each sample reads the pixel itself.
            float redX = -vx * s * (blur * 1.0f), redY = -vy * s * (blur * 1.0f);
            float greenX = -vx * s * (blur * 1.5f), greenY = -vy * s * (blur * 1.5f);
            float blueX = -vx * s * (blur * 2.0f), blueY = -vy * s * (blur * 2.0f);
            float accR = 0, accG = 0, accB = 0;
            // If strength times blur is 8 pixels and sampleCount is 4, the step is 2: red reads at
            // 8, 10, 12 and 14 pixels, blue from 16 to 22.
            const float stepX = ux / sampleCount, stepY = uy / sampleCount;
            for (int k = 0; k < n; ++k) {
                accR += sampleBilinear(src, 0, dx + redX, dy + redY);
                redX -= stepX;
                redY -= stepY;
                accG += sampleBilinear(src, 1, dx + greenX, dy + greenY);
                greenX -= stepX;
                greenY -= stepY;
                accB += sampleBilinear(src, 2, dx + blueX, dy + blueY);
                blueX -= stepX;
                blueY -= stepY;
            }
            outR[i] = accR / sampleCount;
            outG[i] = accG / sampleCount;
            outB[i] = accB / sampleCount;
            // The input's alpha is not read; the result is opaque.
            outA[i] = 1.f;
        }
    }
}

}  // namespace brimlux::imaging
