// SPDX-License-Identifier: MIT
#include "tools/assetgen/LutImage.h"

#include <cmath>
#include <tbb/parallel_for.h>

#include "engine/LutManager.h"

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
    // Read exactly as the application reads its lookup images.
    auto data = engine::LutManager::colorCubeData(imaging::Picture(std::make_shared<const imaging::Bitmap>(image)), kCubeSize);
    if (!data) return Result<imaging::CubeDataPtr>::failure(name + ": " + data.error());
    auto cube = imaging::CubeData::fromData(kCubeSize, *data);
    if (!cube) return Result<imaging::CubeDataPtr>::failure(name + ": " + cube.error());
    return cube;
}

}  // namespace brimlux::assetgen
