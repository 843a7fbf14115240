#include "platform/zeroed_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_WIN32)
#include <windows.h>
#else
#include <cstring>
#endif

namespace walk {

#if defined(__linux__)

// A table touched all over by a long run: on a virtual machine each first
// touch of a 4 KiB page can cost ten microseconds or more, 512 of them for
// 2 MiB. So the table lives in a region of its own, aligned to a 2 MiB huge
// page, and the kernel is asked to back it with one: a single fault then
// maps and zeroes all of it. Where the kernel has no huge pages to give, it
// is ordinary zeroed memory.
namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

std::size_t whole_huge_pages(std::size_t bytes) {
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void* allocate_zeroed_pages(std::size_t bytes) {
    // Map one huge page more than needed, then give back what lies outside
    // the aligned region.
    const std::size_t region_bytes = whole_huge_pages(bytes);
    const std::size_t mapped_bytes = region_bytes + kHugePageBytes;
    void* mapped = mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const std::size_t head = aligned - start;
    const std::size_t tail = mapped_bytes - head - region_bytes;
    if (head != 0) munmap(mapped, head);
    if (tail != 0) munmap(reinterpret_cast<void*>(aligned + region_bytes), tail);
    void* region = reinterpret_cast<void*>(aligned);
    // Only advice: without it the region still works, page by page.
#if defined(MADV_HUGEPAGE)
    madvise(region, region_bytes, MADV_HUGEPAGE);
#endif
    return region;
}

void free_zeroed_pages(void* pages, std::size_t bytes) { munmap(pages, whole_huge_pages(bytes)); }

#elif defined(_WIN32)

// Committed pages come zeroed and aligned to the 64 KiB allocation
// granularity.
void* allocate_zeroed_pages(std::size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void free_zeroed_pages(void* pages, std::size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

#else

// calloc promises only the alignment of the largest plain type, often 16
// bytes; the table's slots are whole cache lines.
void* allocate_zeroed_pages(std::size_t bytes) {
    constexpr std::size_t kAlignment = 64;
    const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    void* pages = std::aligned_alloc(kAlignment, rounded);
    if (pages != nullptr) std::memset(pages, 0, rounded);
    return pages;
}

void free_zeroed_pages(void* pages, std::size_t) { std::free(pages); }

#endif

}  // namespace walk
