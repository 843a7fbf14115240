#pragma once

// The walk done the obvious way, as the oracle for the walk's loop, its
// compiled copies and its cache: a record at a time, each direction
// computed afresh by take_step.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/step_reader.hpp"
#include "walk/walk.hpp"

namespace walk::reference {

// The same position to the bit: digits alone could hide a difference.
inline bool same_position(Position a, Position b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

// The text of a step file holding `steps`, one a line, and the terminator.
inline std::string step_file_text(const std::vector<StepRecord>& steps) {
    std::string text;
    for (const StepRecord& step : steps) {
        text += std::to_string(step.distance) + ',' + std::to_string(step.turn) + '\n';
    }
    return text + "0,0\n";
}

// Where `steps` lead from the start, none of them a terminator.
inline Position plain_walk(const std::vector<StepRecord>& steps) {
    Position position;
    std::int32_t heading = kStartHeading;
    for (const StepRecord& step : steps) {
        position = take_step(position, heading, step.distance);
        heading = turn_clockwise(heading, step.turn);
    }
    return position;
}

// The walk of `text`, read through next_step alone, up to its terminator or
// the first failure.
inline WalkOutcome plain_walk_of_text(std::string_view text) {
    StepReader reader{text};
    std::vector<StepRecord> steps;
    WalkOutcome outcome;
    for (;;) {
        StepRecord record;
        outcome.stop = reader.next_step(record);
        if (outcome.stop.status != StepStatus::record || is_terminator(record)) break;
        steps.push_back(record);
    }
    outcome.position = plain_walk(steps);
    return outcome;
}

}  // namespace walk::reference
