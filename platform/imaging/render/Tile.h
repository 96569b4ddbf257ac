// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "../Geometry.h"

namespace brimlux::imaging {

/// Float RGBA pixels of one region, premultiplied, one plane per channel.
/// Row 0 is the bottom row of the region (y = rect.y), like the working space.
/// Rows are padded to whole SIMD vectors so vector loops never need a scalar tail.
class Tile {
public:
    static constexpr int kRowAlign = 16;

    Tile() = default;
    explicit Tile(IRect rect) { reset(rect); }

    void reset(IRect rect) {
        rect_ = rect;
        stride_ = rect.empty() ? 0 : (rect.w + kRowAlign - 1) / kRowAlign * kRowAlign;
        planeSize_ = size_t(stride_) * size_t(std::max(rect.h, 0));
        data_.assign(planeSize_ * 4, 0.f);
    }

    const IRect& rect() const { return rect_; }
    int stride() const { return stride_; }
    float* plane(int c) { return data_.data() + planeSize_ * c; }
    const float* plane(int c) const { return data_.data() + planeSize_ * c; }
    /// Row `y` in working-space coordinates.
    float* row(int c, int y) { return plane(c) + size_t(y - rect_.y) * stride_; }
    const float* row(int c, int y) const { return plane(c) + size_t(y - rect_.y) * stride_; }
    /// Pixel (x, y) in working-space coordinates.
    float at(int c, int x, int y) const { return row(c, y)[x - rect_.x]; }

private:
    IRect rect_;
    int stride_ = 0;
    size_t planeSize_ = 0;
    std::vector<float> data_;
};

}  // namespace brimlux::imaging
