// SPDX-License-Identifier: MIT
#include <utility>

#include "engine/LutManager.h"
#include "fuzz/FuzzInput.h"
#include "platform/imaging/CubeData.h"
#include "platform/imaging/codec/ImageFile.h"

// A lookup image as the engine loads one: decoded, cut into a cube, sampled.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    imaging::DecodeOptions options;
    options.maxPixels = fuzz::kMaxPixels;
    auto decoded = imaging::decodeImageData(fuzz::bytesOf(data, size), "fuzz-lut.png", options);
    if (!decoded.ok()) return 0;
    // The cube whose lookup image has this width (8 x 8 tiles of 64 for the
    // shipped ones); smaller cubes keep the fuzzer fast.
    int dimension = 4;
    for (auto [n, tilesPerRow] : {std::pair{4, 2}, std::pair{16, 4}, std::pair{64, 8}})
        if (decoded->bitmap->width() == n * tilesPerRow) dimension = n;
    auto cube =
        engine::LutManager::colorCubeData(imaging::Picture(decoded->bitmap, 1.0, decoded->metadata.orientation), dimension);
    if (!cube.ok()) return 0;
    auto made = imaging::CubeData::fromData(dimension, cube.value());
    if (!made.ok()) return 0;
    for (float v : {0.f, 0.37f, 1.f}) (void)made.value()->sample(v, 1.f - v, v * 0.5f);
    return 0;
}
