// SPDX-License-Identifier: MIT
#include "platform/imaging/render/Tile.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "platform/imaging/LargeMemory.h"

namespace brimlux::imaging {
namespace {

// What one thread keeps for reuse: enough for the tiles of one render step
// (a tile, its halo'd input and a few strips), not a render's history.
constexpr size_t kKeptBytesPerThread = size_t(24) << 20;

// One released buffer. `capacity` counts floats, not bytes, so the pool's byte total multiplies it
// by sizeof(float).
struct FreeBlock {
    float* data;
    size_t capacity;
};

// Blocks this thread released, oldest first, for its next tiles. Freed when the thread ends.
struct ThreadPool {
    std::vector<FreeBlock> blocks;
    size_t bytes = 0;
    ~ThreadPool() {
        for (const FreeBlock& b : blocks) freeLarge(b.data);
    }
};

// Each thread has its own pool, so no lock is needed. A block joins the pool of the thread that
// destroys its TileMemory, whichever thread allocated it.
ThreadPool& pool() {
    thread_local ThreadPool p;
    return p;
}

}  // namespace

TileMemory::TileMemory(size_t floats) {
    if (floats == 0) return;
    auto& blocks = pool().blocks;
    // The smallest free block that fits, so large blocks stay for large tiles.
    auto best = blocks.end();
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
        if (it->capacity >= floats && (best == blocks.end() || it->capacity < best->capacity)) best = it;
    // A block more than twice the request stays in the pool: 1000 floats may take a free block of
    // 2000, but not one of 2001.
    if (best != blocks.end() && best->capacity <= floats * 2) {
        data_ = best->data;
        // The block's full capacity is kept, not the requested size, so its release adds back
        // exactly the bytes subtracted here.
        capacity_ = best->capacity;
        pool().bytes -= capacity_ * sizeof(float);
        blocks.erase(best);
        return;
    }
    data_ = static_cast<float*>(allocateLarge(floats * sizeof(float)));
    capacity_ = floats;
}

TileMemory::~TileMemory() {
    if (!data_) return;
    ThreadPool& p = pool();
    const size_t bytes = capacity_ * sizeof(float);
    // A block above the whole budget could never fit, and trying would evict every other block
    // first.
    if (bytes > kKeptBytesPerThread) {
        freeLarge(data_);
        return;
    }
    while (p.bytes + bytes > kKeptBytesPerThread && !p.blocks.empty()) {
        freeLarge(p.blocks.front().data);
        p.bytes -= p.blocks.front().capacity * sizeof(float);
        p.blocks.erase(p.blocks.begin());
    }
    p.blocks.push_back({data_, capacity_});
    p.bytes += bytes;
}

TileMemory& TileMemory::operator=(TileMemory&& o) noexcept {
    if (this != &o) {
        // `old` takes the current block and returns it to the pool on leaving this scope;
        // overwriting `data_` directly would leak it.
        TileMemory old(std::move(*this));
        data_ = o.data_;
        capacity_ = o.capacity_;
        o.data_ = nullptr;
        o.capacity_ = 0;
    }
    return *this;
}

namespace {

int strideFor(const IRect& rect) { return rect.empty() ? 0 : (rect.w + Tile::kRowAlign - 1) / Tile::kRowAlign * Tile::kRowAlign; }

}  // namespace

Tile Tile::rowsOf(Tile& whole, int y0, int y1) {
    Tile view;
    view.rect_ = IRect{whole.rect_.x, y0, whole.rect_.w, y1 - y0};
    view.stride_ = whole.stride_;
    view.planeSize_ = whole.planeSize_;
    view.mapping_ = whole.mapping_;
    // Only plane 0's address is moved. Because `planeSize_` stays that of `whole`, plane(c) still
    // lands on row y0 of each channel.
    view.data_ = whole.row(0, y0);
    return view;
}

Tile Tile::mirroredRing(int x, int width, int rows) {
    Tile t;
    if (width <= 0 || rows <= 0) return t;
    const int stride = strideFor(IRect{x, 0, width, 1});
    // Whole pages a plane: the mirror maps pages.
    const size_t rowBytes = size_t(stride) * sizeof(float), page = pageSize();
    // The fewest rows that fill whole pages. Width 100 gives a stride of 112 floats, 448 bytes;
    // with 4096-byte pages the gcd is 64, so the unit is 64 rows (7 pages), and a request for 50
    // rows gets 64.
    const size_t unit = page / std::gcd(rowBytes, page);
    const size_t ringRows = (size_t(rows) + unit - 1) / unit * unit;
    const size_t bytes = ringRows * rowBytes;
    void* rings = mapMirroredRings(bytes, 4);
    if (!rings) return t;
    t.rect_ = IRect{x, 0, width, int(2 * ringRows)};
    t.stride_ = stride;
    t.planeSize_ = 2 * ringRows * size_t(stride);
    t.mapping_ = std::shared_ptr<void>(rings, [bytes](void* p) { unmapMirroredRings(p, bytes, 4); });
    t.data_ = static_cast<float*>(rings);
    return t;
}

void Tile::reset(IRect rect) {
    rect_ = rect;
    stride_ = strideFor(rect);
    planeSize_ = size_t(stride_) * size_t(std::max(rect.h, 0));
    mapping_.reset();
    // The new block is taken before the old one is released, so a reset cannot pick up its own
    // previous buffer.
    memory_ = TileMemory(planeSize_ * 4);
    data_ = memory_.data();
    if (stride_ > rect.w)
        for (int c = 0; c < 4; ++c)
            for (int y = 0; y < rect.h; ++y) {
                float* r = plane(c) + size_t(y) * stride_;
                std::fill(r + rect.w, r + stride_, 0.f);
            }
}

void Tile::clear() {
    for (int c = 0; c < 4; ++c) std::fill(plane(c), plane(c) + size_t(stride_) * size_t(std::max(rect_.h, 0)), 0.f);
}

}  // namespace brimlux::imaging
