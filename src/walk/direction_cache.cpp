#include "walk/direction_cache.hpp"

#include <cstdint>
#include <type_traits>

#include "platform/zeroed_pages.hpp"
#include "walk/heading_angle.hpp"

namespace walk {

// Zeroed bytes are a valid cache only for a type without constructors.
static_assert(std::is_trivially_default_constructible_v<DirectionCache>);
static_assert(std::is_trivially_copyable_v<DirectionCache>);

namespace {

// Zeroed memory for a cache, or nullptr, made an empty cache: slot 0 marked
// empty (see DirectionSlot), and the memory owned; or no cache.
DirectionCachePtr empty_cache_in(void* zeroed_memory) {
    if (zeroed_memory == nullptr) return nullptr;
    DirectionCachePtr cache(static_cast<DirectionCache*>(zeroed_memory));
    cache->slots[0].tag = kEmptyFirstSlotTag;
    return cache;
}

}  // namespace

void DirectionCacheDeleter::operator()(DirectionCache* cache) const {
    free_zeroed_pages(cache, sizeof(DirectionCache));
}

DirectionCachePtr make_direction_cache() { return empty_cache_in(allocate_zeroed_pages(sizeof(DirectionCache))); }

CosSin remember_direction(DirectionCache& cache, std::int32_t heading) {
    const CosSin direction = cos_sin(heading_to_radians(heading));
    remember_split_direction(cache, heading, split_direction(direction));
    return direction;
}

}  // namespace walk
