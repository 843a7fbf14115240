#pragma once

// The walk of follow_steps, with each step shown to a watcher as it is
// taken: for programs that need every position and not just the last.

#include <cstdint>

#include "input/step_reader.hpp"
#include "walk/walk.hpp"

namespace walk {

// One step as it was walked.
struct WalkedStep {
    std::uint64_t number = 0;  // counts from 1
    std::int32_t heading = 0;  // the heading walked along, before the turn
    StepRecord record;
    Position position;  // after the step
};

// Called once per step, in order, with the caller's context.
using StepWatcher = void (*)(void* context, const WalkedStep& step);

// Follows the reader's records exactly as follow_steps does, to the same
// position by the same roundings, and hands every step to `watch` before
// the next record is used. The terminator is not a step.
WalkOutcome follow_steps_watched(StepReader& reader, StepWatcher watch, void* context);

// The same with any callable `watch(const WalkedStep&)`.
template <typename Watch>
WalkOutcome follow_steps_watched(StepReader& reader, Watch& watch) {
    return follow_steps_watched(
        reader, [](void* context, const WalkedStep& step) { (*static_cast<Watch*>(context))(step); }, &watch);
}

}  // namespace walk
