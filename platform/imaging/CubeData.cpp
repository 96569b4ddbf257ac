// SPDX-License-Identifier: MIT
#include "platform/imaging/CubeData.h"

#include <algorithm>
#include <cstring>

namespace brimlux::imaging {

// Builds checked colour cubes and tells whether a cube is fully opaque. A vector of floats is
// copied into a fresh buffer and then takes the same path as ready-made bytes, so the dimension
// and size checks sit in one place. The byte count alone picks the entry format, and the span that
// results points into a buffer the cube keeps alive.
Result<CubeDataPtr> CubeData::make(int dimension, const std::vector<float>& rgba) {
    auto bytes = std::make_shared<ByteBuffer>(rgba.size() * sizeof(float));
    std::memcpy(bytes->data(), rgba.data(), bytes->size());
    return fromData(dimension, std::move(bytes));
}

Result<CubeDataPtr> CubeData::fromData(int dimension, std::shared_ptr<const ByteBuffer> bytes) {
    if (dimension < 2 || dimension > kMaxDimension)
        return Result<CubeDataPtr>::failure("colour cube dimension " + std::to_string(dimension) + " is outside 2 to " +
                                            std::to_string(kMaxDimension));
    const size_t entries = size_t(dimension) * dimension * dimension;
    const size_t size = bytes ? bytes->size() : 0;
    // At dimension 2 there are 8 entries, so 128 bytes mean floats and 32 mean bytes; the two
    // sizes can never coincide.
    const size_t floats = entries * 4 * sizeof(float), eightBit = entries * 4;
    if (size != floats && size != eightBit)
        return Result<CubeDataPtr>::failure("colour cube data of " + std::to_string(size) + " bytes; dimension " +
                                            std::to_string(dimension) + " needs " + std::to_string(floats) + " (floats) or " +
                                            std::to_string(eightBit) + " (bytes)");
    auto cube = std::make_shared<CubeData>();
    cube->dimension = dimension;
    if (size == floats)
        cube->rgba = std::span<const float>(reinterpret_cast<const float*>(bytes->data()), entries * 4);
    else
        cube->rgba8 = std::span<const uint8_t>(bytes->data(), entries * 4);
    // Moving the pointer leaves the buffer where it is, so the span set above stays valid for as
    // long as the cube lives.
    cube->storage = std::move(bytes);
    return CubeDataPtr(std::move(cube));
}

bool CubeData::opaque() const {
    if (eightBit()) {
        for (size_t i = 3; i < rgba8.size(); i += 4)
            if (rgba8[i] != 255) return false;
        return true;
    }
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] < 1.f) return false;
    return true;
}

}  // namespace brimlux::imaging
