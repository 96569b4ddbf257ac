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

/// Address space for a buffer that is filled and emptied piece by piece (a
/// window of rows sliding down a photo): nothing is resident until written,
/// and releasePages gives pieces back at once. Reads as zero until written.
/// Never returns null (throws std::bad_alloc).
void* reserveLarge(size_t bytes);
void unreserveLarge(void* range, size_t bytes) noexcept;
/// Gives back the whole pages inside [begin, begin + bytes) of a reserved range.
void releasePages(void* begin, size_t bytes) noexcept;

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
