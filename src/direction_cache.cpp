#include "direction_cache.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "heading_angle.hpp"

namespace walk {

// Zeroed bytes are a valid cache only for a type without constructors.
static_assert(std::is_trivially_default_constructible_v<DirectionCache>);
static_assert(std::is_trivially_copyable_v<DirectionCache>);

namespace {

// Zeroed memory for a cache, or nullptr, made an empty cache: slot 0 marked
// empty (see DirectionSlot), and the memory owned.
DirectionCachePtr empty_cache_in(void* zeroed_memory) {
    if (zeroed_memory == nullptr) throw std::bad_alloc();
    DirectionCachePtr cache(static_cast<DirectionCache*>(zeroed_memory));
    cache->slots[0].tag = kEmptyFirstSlotTag;
    return cache;
}

}  // namespace

#if defined(__linux__)

// The cache is touched all over by a long walk, and on a virtual machine
// each first touch of a 4 KiB page can cost ten microseconds or more: 192
// of them are a tenth of a long walk's time. So the cache lives in a
// region of its own, aligned to a 2 MiB huge page, and the kernel is asked
// to back it with one: a single fault then maps and zeroes all of it. Where
// the kernel has no huge pages to give, it is ordinary zeroed memory.
namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kCacheRegionBytes =
    (sizeof(DirectionCache) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;

// kCacheRegionBytes of zeroed memory aligned to a huge page, or nullptr.
void* map_huge_page_region() {
    // Map one huge page more than needed, then give back what lies outside
    // the aligned region.
    const std::size_t mapped_bytes = kCacheRegionBytes + kHugePageBytes;
    void* mapped = mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const std::size_t head = aligned - start;
    const std::size_t tail = mapped_bytes - head - kCacheRegionBytes;
    if (head != 0) munmap(mapped, head);
    if (tail != 0) munmap(reinterpret_cast<void*>(aligned + kCacheRegionBytes), tail);
    void* region = reinterpret_cast<void*>(aligned);
    // Only advice: without it the region still works, page by page.
#if defined(MADV_HUGEPAGE)
    madvise(region, kCacheRegionBytes, MADV_HUGEPAGE);
#endif
    return region;
}

}  // namespace

void DirectionCacheDeleter::operator()(DirectionCache* cache) const { munmap(cache, kCacheRegionBytes); }

DirectionCachePtr make_direction_cache() { return empty_cache_in(map_huge_page_region()); }

#else

void DirectionCacheDeleter::operator()(DirectionCache* cache) const { std::free(cache); }

DirectionCachePtr make_direction_cache() { return empty_cache_in(std::calloc(1, sizeof(DirectionCache))); }

#endif

CosSin remember_direction(DirectionCache& cache, std::int32_t heading) {
    DirectionSlot& slot = cache.slots[direction_slot_index(heading)];
    const CosSin direction = cos_sin(heading_to_radians(heading));
    slot.tag = direction_tag(heading);
    slot.direction = split_direction(direction);
    return direction;
}

}  // namespace walk
