// SPDX-License-Identifier: MIT
#include "CubeData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimlux::imaging {

Result<CubeDataPtr> CubeData::make(int dimension, const std::vector<float>& rgba) {
    auto bytes = std::make_shared<ByteBuffer>(rgba.size() * sizeof(float));
    std::memcpy(bytes->data(), rgba.data(), bytes->size());
    return fromData(dimension, std::move(bytes));
}

Result<CubeDataPtr> CubeData::fromData(int dimension, std::shared_ptr<const ByteBuffer> bytes) {
    if (dimension < 2 || dimension > 64)
        return Result<CubeDataPtr>::failure("colour cube dimension " + std::to_string(dimension) +
                                            " is outside 2 to 64");
    const size_t expected = size_t(dimension) * dimension * dimension * 4 * sizeof(float);
    const size_t size = bytes ? bytes->size() : 0;
    if (size != expected)
        return Result<CubeDataPtr>::failure("colour cube data of " + std::to_string(size) + " bytes; dimension " +
                                            std::to_string(dimension) + " needs " + std::to_string(expected));
    auto cube = std::make_shared<CubeData>();
    cube->dimension = dimension;
    cube->rgba = std::span<const float>(reinterpret_cast<const float*>(bytes->data()), expected / sizeof(float));
    cube->storage = std::move(bytes);
    return CubeDataPtr(std::move(cube));
}

}  // namespace brimlux::imaging
