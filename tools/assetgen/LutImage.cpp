// SPDX-License-Identifier: MIT
#include "LutImage.h"

#include <cmath>

#include <tbb/parallel_for.h>

namespace brimlux::assetgen {
namespace {

constexpr int kTilesPerRow = kLutImageSize / kCubeSize;

uint8_t toByte(double v) { return uint8_t(std::lround(clamp01(v) * 255.0)); }

}  // namespace

Rgb lutLatticeColour(int x, int y) {
    const int r = x % kCubeSize;
    const int g = y % kCubeSize;
    const int b = kTilesPerRow * (y / kCubeSize) + x / kCubeSize;
    constexpr double step = 1.0 / (kCubeSize - 1);
    return {r * step, g * step, b * step};
}

imaging::Bitmap renderLutImage(const LookTransform& look) {
    imaging::Bitmap image(kLutImageSize, kLutImageSize);
    // Every pixel depends on its lattice point alone, so rows may run in any
    // order on any thread and the bytes stay the same.
    tbb::parallel_for(0, kLutImageSize, [&](int y) {
        for (int x = 0; x < kLutImageSize; ++x) {
            const Rgb out = look.apply(lutLatticeColour(x, y));
            uint8_t* p = image.pixel(x, y);
            p[0] = toByte(out.r);
            p[1] = toByte(out.g);
            p[2] = toByte(out.b);
            p[3] = 255;
        }
    });
    return image;
}

Result<imaging::CubeDataPtr> cubeFromLutImage(const imaging::Bitmap& image, const std::string& name) {
    if (image.width() != kLutImageSize || image.height() != kLutImageSize)
        return Result<imaging::CubeDataPtr>::failure(name + ": a lookup image is 512 x 512, not " +
                                                     std::to_string(image.width()) + " x " +
                                                     std::to_string(image.height()));
    std::vector<float> rgba(size_t(kCubeSize) * kCubeSize * kCubeSize * 4);
    for (int y = 0; y < kLutImageSize; ++y) {
        for (int x = 0; x < kLutImageSize; ++x) {
            const int r = x % kCubeSize;
            const int g = y % kCubeSize;
            const int b = kTilesPerRow * (y / kCubeSize) + x / kCubeSize;
            float* entry = rgba.data() + 4 * (size_t(r) + size_t(kCubeSize) * (size_t(g) + size_t(kCubeSize) * b));
            const uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 4; ++c) entry[c] = float(p[c]) / 255.0f;
        }
    }
    auto cube = imaging::CubeData::make(kCubeSize, std::move(rgba));
    if (!cube) return Result<imaging::CubeDataPtr>::failure(name + ": " + cube.error());
    return cube;
}

}  // namespace brimlux::assetgen
