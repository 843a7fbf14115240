#include "walk.hpp"

#include <memory>

#include "direction_cache.hpp"
#include "heading_angle.hpp"

namespace walk {

double move_along(double coordinate, std::int32_t distance, Extended factor) {
    Extended moved = extended_mul(extended_from_int32(distance), factor);
    return extended_to_double(extended_add(moved, extended_from_double(coordinate)));
}

Position step_along(Position from, CosSin direction, std::int32_t distance) {
    return Position{move_along(from.x, distance, direction.cos),
                    move_along(from.y, distance, direction.sin)};
}

Position take_step(Position from, std::int32_t heading, std::int32_t distance) {
    return step_along(from, cos_sin(heading_to_radians(heading)), distance);
}

std::int32_t turn_clockwise(std::int32_t heading, std::int32_t turn) {
    std::uint32_t wrapped = static_cast<std::uint32_t>(heading) - static_cast<std::uint32_t>(turn);
    return static_cast<std::int32_t>(wrapped);
}

WalkOutcome follow_steps(StepReader& reader) {
    WalkOutcome outcome;
    // On the heap: a few hundred KiB, allocated once per walk.
    auto cache = std::make_unique<DirectionCache>();
    clear_direction_cache(*cache);
    std::int32_t heading = kStartHeading;
    StepRecord record;
    outcome.stop = reader.next_step(record);
    while (outcome.stop.status == StepStatus::record && !is_terminator(record)) {
        outcome.position = step_along(outcome.position, direction_for(*cache, heading), record.distance);
        heading = turn_clockwise(heading, record.turn);
        outcome.stop = reader.next_step(record);
    }
    reader.close();
    return outcome;
}

}  // namespace walk
