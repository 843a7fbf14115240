#include "walk.hpp"

#include "cos_sin.hpp"
#include "heading_angle.hpp"

namespace walk {

double move_along(double coordinate, std::int32_t distance, Extended factor) {
    Extended moved = extended_mul(extended_from_int32(distance), factor);
    return extended_to_double(extended_add(moved, extended_from_double(coordinate)));
}

Position take_step(Position from, std::int32_t heading, std::int32_t distance) {
    CosSin direction = cos_sin(heading_to_radians(heading));
    return Position{move_along(from.x, distance, direction.cos),
                    move_along(from.y, distance, direction.sin)};
}

std::int32_t turn_clockwise(std::int32_t heading, std::int32_t turn) {
    std::uint32_t wrapped = static_cast<std::uint32_t>(heading) - static_cast<std::uint32_t>(turn);
    return static_cast<std::int32_t>(wrapped);
}

WalkOutcome follow_steps(StepReader& reader) {
    WalkOutcome outcome;
    std::int32_t heading = kStartHeading;
    StepRecord record;
    outcome.stop = reader.next_step(record);
    while (outcome.stop.status == StepStatus::record && !is_terminator(record)) {
        outcome.position = take_step(outcome.position, heading, record.distance);
        heading = turn_clockwise(heading, record.turn);
        outcome.stop = reader.next_step(record);
    }
    reader.close();
    return outcome;
}

}  // namespace walk
