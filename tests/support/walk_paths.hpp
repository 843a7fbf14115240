#pragma once

// Every way the library walks a reader's records, for the tests and the
// fuzzer that must see each one give the same digits: follow_steps as the
// machine chooses (the AVX2 copy where the processor has it), the copy for
// every processor, and the walk in blocks from the first record, on one
// thread, on two, and on two that give way to one and back every few
// blocks, through the library's own hook.

#include "input/step_reader.hpp"
#include "walk/walk.hpp"

namespace walk::reference {

// Holds a forced spread of threads for its lifetime, then gives the choice
// back to the machine.
class ForcedWalkThreads {
public:
    explicit ForcedWalkThreads(WalkThreads threads) { force_walk_threads(threads); }
    ~ForcedWalkThreads() { force_walk_threads(WalkThreads::by_machine); }
    ForcedWalkThreads(const ForcedWalkThreads&) = delete;
    ForcedWalkThreads& operator=(const ForcedWalkThreads&) = delete;
};

inline WalkOutcome follow_steps_in_blocks_on_one_thread(StepReader& reader) {
    ForcedWalkThreads forced(WalkThreads::one);
    return follow_steps(reader);
}

inline WalkOutcome follow_steps_in_blocks_on_two_threads(StepReader& reader) {
    ForcedWalkThreads forced(WalkThreads::two);
    return follow_steps(reader);
}

inline WalkOutcome follow_steps_in_blocks_giving_way_often(StepReader& reader) {
    ForcedWalkThreads forced(WalkThreads::two_giving_way_often);
    return follow_steps(reader);
}

using WalkFunction = WalkOutcome (*)(StepReader&);

struct WalkPath {
    const char* name;
    WalkFunction walk;
};

inline constexpr WalkPath kWalkPaths[] = {
    {"follow_steps", follow_steps},
    {"follow_steps_everywhere", follow_steps_everywhere},
    {"in blocks on one thread", follow_steps_in_blocks_on_one_thread},
    {"in blocks on two threads", follow_steps_in_blocks_on_two_threads},
    {"in blocks on two threads giving way to one", follow_steps_in_blocks_giving_way_often},
};

}  // namespace walk::reference
