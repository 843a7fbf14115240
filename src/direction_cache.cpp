#include "direction_cache.hpp"

#include "heading_angle.hpp"

namespace walk {

void clear_direction_cache(DirectionCache& cache) {
    for (std::size_t i = 0; i < kDirectionSlots; ++i) {
        // Slot i holds i + 1, whose own slot is i + 1 (or 0 for the last).
        cache.slots[i].heading = static_cast<std::int32_t>(i + 1);
        cache.slots[i].direction = CosSin{};
    }
}

const CosSin& remember_direction(DirectionCache& cache, std::int32_t heading) {
    DirectionSlot& slot = cache.slots[direction_slot_index(heading)];
    slot.heading = heading;
    slot.direction = cos_sin(heading_to_radians(heading));
    return slot.direction;
}

}  // namespace walk
