// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/imaging/LargeMemory.h"

namespace brimlux::imaging {

/// An 8-bit RGBA raster, alpha premultiplied and stored last, rows top first,
/// no padding between rows. The role of the platform's bitmap image.
class Bitmap {
public:
    Bitmap() = default;
    /// A bitmap of that size whose pixels are not yet set (every user writes them all;
    /// clearing 48 MB that is overwritten at once costs a pass over memory).
    Bitmap(int width, int height)
        : width_(width),
          height_(height),
          pixels_(static_cast<uint8_t*>(allocateLarge(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4))) {}
    Bitmap(const Bitmap& other) : Bitmap(other.width_, other.height_) {
        std::copy(other.data(), other.data() + other.byteSize(), data());
    }
    Bitmap& operator=(const Bitmap& other) {
        if (this != &other) *this = Bitmap(other);
        return *this;
    }
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    size_t stride() const { return size_t(width_) * 4; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    uint8_t* data() { return pixels_.get(); }
    const uint8_t* data() const { return pixels_.get(); }
    uint8_t* row(int y) { return data() + size_t(y) * stride(); }
    const uint8_t* row(int y) const { return data() + size_t(y) * stride(); }
    uint8_t* pixel(int x, int y) { return row(y) + size_t(x) * 4; }
    const uint8_t* pixel(int x, int y) const { return row(y) + size_t(x) * 4; }
    size_t byteSize() const { return size_t(std::max(width_, 0)) * size_t(std::max(height_, 0)) * 4; }

    /// True when every alpha byte is 255 (photos are; textures may not be).
    bool isOpaque() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<uint8_t, LargeMemoryDeleter> pixels_;
};

using BitmapPtr = std::shared_ptr<const Bitmap>;

}  // namespace brimlux::imaging
