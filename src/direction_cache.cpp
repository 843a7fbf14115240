#include "direction_cache.hpp"

#include <cstdlib>
#include <new>
#include <type_traits>

#include "heading_angle.hpp"

namespace walk {

// calloc'ed bytes are a valid cache only for a type without constructors.
static_assert(std::is_trivially_default_constructible_v<DirectionCache>);
static_assert(std::is_trivially_copyable_v<DirectionCache>);

void DirectionCacheDeleter::operator()(DirectionCache* cache) const { std::free(cache); }

DirectionCachePtr make_direction_cache() {
    void* memory = std::calloc(1, sizeof(DirectionCache));
    if (memory == nullptr) throw std::bad_alloc();
    return DirectionCachePtr(static_cast<DirectionCache*>(memory));
}

const CosSin& remember_direction(DirectionCache& cache, std::int32_t heading) {
    DirectionSlot& slot = cache.slots[direction_slot_index(heading)];
    slot.tag = direction_tag(heading);
    slot.direction = cos_sin(heading_to_radians(heading));
    return slot.direction;
}

}  // namespace walk
