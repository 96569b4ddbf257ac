// SPDX-License-Identifier: MIT
#include "LargeMemory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unordered_map>

namespace brimlux::imaging {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Huge blocks come straight from the kernel and go straight back to it. From
// malloc they did not: every free of a block above malloc's mapping threshold
// raises that threshold (up to 32 MiB), after which such blocks are carved from
// the heap and stay resident once freed. A 12 MP render peaked at 270 to 330 MB
// that way, against 175 MB with its buffers returned as they are freed.
struct Mapped {
    std::mutex mutex;  // guards sizes
    std::unordered_map<void*, size_t> sizes;
};

Mapped& mapped() {
    // Never destroyed: pools held by statics and threads free their blocks
    // during exit, after a static table would already be gone.
    static Mapped* m = new Mapped;
    return *m;
}

void* mapHuge(size_t bytes) {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = (bytes + page - 1) / page * page;
    // Huge pages for the whole 2 MiB runs only: a last huge page would make the
    // block's tail resident in full (a 2.7 MB tile held 4 MB).
    const size_t hugeRun = bytes / kHugePage * kHugePage;
    // One huge page more than needed, so an aligned run fits; the rest goes back.
    const size_t reserved = size + kHugePage;
    void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (begin + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > begin) munmap(raw, aligned - begin);
    const uintptr_t end = begin + reserved, used = aligned + size;
    if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off or scarce the kernel ignores it.
    madvise(block, hugeRun, MADV_HUGEPAGE);
#endif
    try {
        std::lock_guard lock(mapped().mutex);
        mapped().sizes.emplace(block, size);
    } catch (...) {
        munmap(block, size);
        throw;
    }
    return block;
}

}  // namespace

void* allocateLarge(size_t bytes) {
    if (bytes >= kHugePage) return mapHuge(bytes);
    const size_t rounded = (std::max<size_t>(bytes, 1) + 63) / 64 * 64;
    void* block = nullptr;
    if (posix_memalign(&block, 64, rounded) != 0) throw std::bad_alloc();
    return block;
}

void* reserveLarge(size_t bytes) {
    void* range =
        mmap(nullptr, std::max<size_t>(bytes, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
    // Pieces are given back a few rows at a time; a huge page would keep 2 MiB
    // resident for every row still in use.
    madvise(range, std::max<size_t>(bytes, 1), MADV_NOHUGEPAGE);
#endif
    return range;
}

void unreserveLarge(void* range, size_t bytes) noexcept {
    if (range) munmap(range, std::max<size_t>(bytes, 1));
}

void releasePages(void* begin, size_t bytes) noexcept {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void freeLarge(void* block) noexcept {
    if (!block) return;
    // Only a 2 MiB-aligned address can be a mapped block; the table decides.
    if (reinterpret_cast<uintptr_t>(block) % kHugePage == 0) {
        size_t size = 0;
        {
            std::lock_guard lock(mapped().mutex);
            auto it = mapped().sizes.find(block);
            if (it != mapped().sizes.end()) {
                size = it->second;
                mapped().sizes.erase(it);
            }
        }
        if (size) {
            munmap(block, size);
            return;
        }
    }
    std::free(block);
}

}  // namespace brimlux::imaging
