// SPDX-License-Identifier: MIT
#include "Tile.h"

#include <algorithm>
#include <new>

namespace brimlux::imaging {
namespace {

constexpr std::align_val_t kAlignment{64};
constexpr size_t kKeptPerThread = 12;

struct FreeBlock {
    float* data;
    size_t capacity;
};

// Blocks this thread released, for its next tiles. Freed when the thread ends.
struct ThreadPool {
    std::vector<FreeBlock> blocks;
    ~ThreadPool() {
        for (const FreeBlock& b : blocks) ::operator delete[](b.data, kAlignment);
    }
};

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
    if (best != blocks.end() && best->capacity <= floats * 2) {
        data_ = best->data;
        capacity_ = best->capacity;
        blocks.erase(best);
        return;
    }
    data_ = static_cast<float*>(::operator new[](floats * sizeof(float), kAlignment));
    capacity_ = floats;
}

TileMemory::~TileMemory() {
    if (!data_) return;
    auto& blocks = pool().blocks;
    if (blocks.size() >= kKeptPerThread) {
        auto smallest = std::min_element(blocks.begin(), blocks.end(),
                                         [](const FreeBlock& a, const FreeBlock& b) { return a.capacity < b.capacity; });
        ::operator delete[](smallest->data, kAlignment);
        blocks.erase(smallest);
    }
    blocks.push_back({data_, capacity_});
}

TileMemory& TileMemory::operator=(TileMemory&& o) noexcept {
    if (this != &o) {
        TileMemory old(std::move(*this));
        data_ = o.data_;
        capacity_ = o.capacity_;
        o.data_ = nullptr;
        o.capacity_ = 0;
    }
    return *this;
}

void Tile::reset(IRect rect) {
    rect_ = rect;
    stride_ = rect.empty() ? 0 : (rect.w + kRowAlign - 1) / kRowAlign * kRowAlign;
    planeSize_ = size_t(stride_) * size_t(std::max(rect.h, 0));
    memory_ = TileMemory(planeSize_ * 4);
    if (stride_ > rect.w)
        for (int c = 0; c < 4; ++c)
            for (int y = 0; y < rect.h; ++y) {
                float* r = plane(c) + size_t(y) * stride_;
                std::fill(r + rect.w, r + stride_, 0.f);
            }
}

void Tile::clear() { std::fill(memory_.data(), memory_.data() + planeSize_ * 4, 0.f); }

}  // namespace brimlux::imaging
