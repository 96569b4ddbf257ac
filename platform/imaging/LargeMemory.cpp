// SPDX-License-Identifier: MIT
#include "platform/imaging/LargeMemory.h"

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
    const size_t page = pageSize();
    const size_t size = (bytes + page - 1) / page * page;
    // Huge pages for the whole 2 MiB runs only: a last huge page would make the
    // block's tail resident in full (a 2.7 MB tile held 4 MB).
    const size_t hugeRun = bytes / kHugePage * kHugePage;  // from the block's start, which is aligned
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
    adviseHugePages(block, hugeRun);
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

void adviseHugePages(void* begin, size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) / kHugePage * kHugePage;
    // Only advice: where huge pages are off or scarce the kernel ignores it.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)begin, (void)bytes;
#endif
}

size_t pageSize() noexcept {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

void* mapMirroredRings(size_t bytes, int count) noexcept {
    if (bytes == 0 || count <= 0 || bytes % pageSize() != 0) return nullptr;
    const size_t total = bytes * size_t(count);
    const int fd = memfd_create("brimlux-rows", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* base = MAP_FAILED;
    if (ftruncate(fd, off_t(total)) == 0)
        base = mmap(nullptr, 2 * total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    bool mapped = base != MAP_FAILED;
    for (int i = 0; mapped && i < count; ++i) {
        auto* ring = static_cast<uint8_t*>(base) + 2 * bytes * size_t(i);
        for (int copy = 0; mapped && copy < 2; ++copy)
            mapped = mmap(ring + bytes * size_t(copy), bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd,
                          off_t(bytes * size_t(i))) != MAP_FAILED;
    }
    close(fd);  // the mappings keep the memory
    if (!mapped) {
        if (base != MAP_FAILED) munmap(base, 2 * total);
        return nullptr;
    }
    return base;
}

void unmapMirroredRings(void* rings, size_t bytes, int count) noexcept {
    if (rings) munmap(rings, 2 * bytes * size_t(count));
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
