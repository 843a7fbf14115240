#include "walk.hpp"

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
    DirectionCachePtr cache = make_direction_cache();
    // The state lives in plain locals, and each reader result is looked at
    // where it was built: copying them whole on every step costs more than
    // the step's arithmetic.
    double x = 0.0;
    double y = 0.0;
    std::int32_t heading = kStartHeading;
    bool near_last_heading = true;
    StepRecord record;
    WalkOutcome outcome;
    for (;;) {
        StepResult result = reader.next_step(record);
        if (result.status != StepStatus::record || is_terminator(record)) {
            outcome.stop = result;
            break;
        }
        const CosSin direction =
            near_last_heading ? direction_for(*cache, heading) : cos_sin(heading_to_radians(heading));
        x = move_along(x, record.distance, direction.cos);
        y = move_along(y, record.distance, direction.sin);
        near_last_heading = turn_stays_in_cache_band(record.turn);
        heading = turn_clockwise(heading, record.turn);
    }
    outcome.position = Position{x, y};
    reader.close();
    return outcome;
}

}  // namespace walk
