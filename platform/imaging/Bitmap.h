// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace brimlux::imaging {

/// An 8-bit RGBA raster, alpha premultiplied and stored last, rows top first,
/// no padding between rows. The role of the platform's bitmap image.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 4) {}

    int width() const { return width_; }
    int height() const { return height_; }
    size_t stride() const { return size_t(width_) * 4; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    uint8_t* row(int y) { return pixels_.data() + size_t(y) * stride(); }
    const uint8_t* row(int y) const { return pixels_.data() + size_t(y) * stride(); }
    uint8_t* pixel(int x, int y) { return row(y) + size_t(x) * 4; }
    const uint8_t* pixel(int x, int y) const { return row(y) + size_t(x) * 4; }
    size_t byteSize() const { return pixels_.size(); }

    /// True when every alpha byte is 255 (photos are; textures may not be).
    bool isOpaque() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

using BitmapPtr = std::shared_ptr<const Bitmap>;

}  // namespace brimlux::imaging
