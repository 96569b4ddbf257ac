// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/imaging/Geometry.h"

namespace brimlux::imaging {

/// Float storage for tiles, recycled per thread: a render allocates and frees
/// tiles of the same few sizes over and over, and fresh memory from the system
/// costs a page fault per 4 KiB on first touch.
class TileMemory {
public:
    TileMemory() = default;
    explicit TileMemory(size_t floats);
    ~TileMemory();
    TileMemory(TileMemory&& o) noexcept : data_(o.data_), capacity_(o.capacity_) { o.data_ = nullptr, o.capacity_ = 0; }
    TileMemory& operator=(TileMemory&& o) noexcept;
    TileMemory(const TileMemory&) = delete;
    TileMemory& operator=(const TileMemory&) = delete;

    float* data() const { return data_; }

private:
    float* data_ = nullptr;
    size_t capacity_ = 0;
};

/// Float RGBA pixels of one region, premultiplied, one plane per channel.
/// Row 0 is the bottom row of the region (y = rect.y), like the working space.
/// Rows are padded to whole SIMD vectors so vector loops never need a scalar
/// tail; the padding is zero, the pixels start unset (whoever fills a tile
/// writes every pixel, or calls clear() first).
class Tile {
public:
    static constexpr int kRowAlign = 16;

    Tile() = default;
    explicit Tile(IRect rect) { reset(rect); }
    /// Rows `y0 .. y1 - 1` of `whole`, sharing its memory (nothing is copied
    /// and nothing owned but a ring's mapping: `whole` must outlive the view
    /// unless it is a ring). Writes go to `whole`.
    static Tile rowsOf(Tile& whole, int y0, int y1);
    /// A ring of at least `rows` rows over columns x .. x + width - 1: a tile
    /// over rows 0 .. 2n - 1 in which row r + n is row r itself (n, the ring's
    /// rows, is rect().h / 2). Any n consecutive rows of it are a plain tile
    /// (rowsOf), so rows kept while a window slides down a photo reuse the same
    /// memory. Empty where the system cannot map memory twice.
    static Tile mirroredRing(int x, int width, int rows);

    void reset(IRect rect);
    /// Sets every pixel to transparent black.
    void clear();

    const IRect& rect() const { return rect_; }
    /// Moves the region the pixels belong to, without touching them (a translation
    /// renders its input straight into its own output this way).
    void shift(int dx, int dy) {
        rect_.x += dx;
        rect_.y += dy;
    }
    int stride() const { return stride_; }
    float* plane(int c) { return data_ + planeSize_ * c; }
    const float* plane(int c) const { return data_ + planeSize_ * c; }
    /// Row `y` in working-space coordinates.
    float* row(int c, int y) { return plane(c) + size_t(y - rect_.y) * stride_; }
    const float* row(int c, int y) const { return plane(c) + size_t(y - rect_.y) * stride_; }
    /// Pixel (x, y) in working-space coordinates.
    float at(int c, int x, int y) const { return row(c, y)[x - rect_.x]; }

private:
    IRect rect_;
    int stride_ = 0;
    size_t planeSize_ = 0;
    TileMemory memory_;
    std::shared_ptr<void> mapping_;  // the memory of a ring
    float* data_ = nullptr;          // memory_'s, a ring's, or a viewed tile's
};

}  // namespace brimlux::imaging
