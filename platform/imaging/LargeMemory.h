// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace brimlux::imaging {

/// Memory for pixel buffers, tiles and colour tables. Blocks of 2 MiB and more
/// are aligned to 2 MiB and marked for transparent huge pages: first touching
/// fresh memory costs one page fault per 2 MiB instead of one per 4 KiB, which
/// matters to a full-size render and to the preload of the 33 colour cubes, both
/// of which fill fresh memory. Such blocks are mapped from the
/// kernel and unmapped when freed, so a long render's peak memory is what it
/// holds at once, not what malloc kept. Small blocks are 64-byte aligned.
/// Never returns null (throws std::bad_alloc like new).
void* allocateLarge(size_t bytes);
void freeLarge(void* block) noexcept;

/// `count` rings of `bytes` each (a multiple of the page size), one after
/// another, each directly followed by a mirror of itself: byte i of a ring and
/// byte `bytes + i` are the same memory. Any run of up to `bytes` that starts
/// inside a ring is then contiguous, however it wraps, so a window of rows
/// sliding down a photo reuses the same pages instead of faulting in fresh
/// ones. Reads as zero until written. Null where the system cannot map memory
/// twice; the caller then does without.
void* mapMirroredRings(size_t bytes, int count) noexcept;
void unmapMirroredRings(void* rings, size_t bytes, int count) noexcept;
size_t pageSize() noexcept;

/// Asks for huge pages over the whole 2 MiB runs inside [begin, begin + bytes)
/// of memory not yet touched (a large vector just reserved): filling it then
/// costs a page fault per 2 MiB instead of one per 4 KiB. Only advice.
void adviseHugePages(void* begin, size_t bytes) noexcept;

struct LargeMemoryDeleter {
    void operator()(void* block) const noexcept { freeLarge(block); }
};

/// An owned, fixed-size run of bytes in large memory (the "data" a filter takes,
/// such as a colour cube). Its contents start unset.
class ByteBuffer {
public:
    explicit ByteBuffer(size_t size) : size_(size), bytes_(static_cast<uint8_t*>(allocateLarge(size))) {}
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    size_t size_;
    std::unique_ptr<uint8_t, LargeMemoryDeleter> bytes_;
};

}  // namespace brimlux::imaging
