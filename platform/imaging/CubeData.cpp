// SPDX-License-Identifier: MIT
#include "CubeData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimlux::imaging {

Result<CubeDataPtr> CubeData::make(int dimension, std::vector<float> rgba) {
    if (dimension < 2 || dimension > 64)
        return Result<CubeDataPtr>::failure("colour cube dimension " + std::to_string(dimension) +
                                            " is outside 2 to 64");
    const size_t expected = size_t(dimension) * dimension * dimension * 4;
    if (rgba.size() != expected)
        return Result<CubeDataPtr>::failure("colour cube data holds " + std::to_string(rgba.size() / 4) +
                                            " entries; dimension " + std::to_string(dimension) + " needs " +
                                            std::to_string(expected / 4));
    auto cube = std::make_shared<CubeData>();
    cube->dimension = dimension;
    cube->rgba = std::move(rgba);
    return CubeDataPtr(std::move(cube));
}

Result<CubeDataPtr> CubeData::fromBytes(int dimension, const std::string& bytes) {
    if (bytes.size() % sizeof(float) != 0)
        return Result<CubeDataPtr>::failure("colour cube data of " + std::to_string(bytes.size()) +
                                            " bytes is not a whole number of floats");
    std::vector<float> rgba(bytes.size() / sizeof(float));
    std::memcpy(rgba.data(), bytes.data(), rgba.size() * sizeof(float));
    return make(dimension, std::move(rgba));
}

}  // namespace brimlux::imaging
