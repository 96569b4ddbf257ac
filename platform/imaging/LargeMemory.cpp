// SPDX-License-Identifier: MIT
#include "LargeMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace brimlux::imaging {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

void* allocateLarge(size_t bytes) {
    const bool huge = bytes >= kHugePage;
    const size_t alignment = huge ? kHugePage : 64;
    const size_t rounded = (std::max<size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
    void* block = nullptr;
    if (posix_memalign(&block, alignment, rounded) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off or scarce the kernel ignores it.
    if (huge) madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void freeLarge(void* block) noexcept { std::free(block); }

}  // namespace brimlux::imaging
