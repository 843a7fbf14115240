#pragma once

// Every way the library walks a reader's records, for the tests and the
// fuzzer that must see each one give the same digits: follow_steps as the
// machine chooses (the copy for AVX-512's byte permutes, or for AVX2, where
// the processor has them), the AVX2 copy even where a newer one would be
// chosen, the copy for every processor, and the walk in blocks from the
// first record, on one thread, on two, and on two that give way to one and
// back every few blocks, through the library's own hooks.

#include "input/step_reader.hpp"
#include "walk/walk.hpp"

namespace walk::reference {

// Holds a choice forced through `force` for its lifetime, then gives it
// back to the machine, `machines` being the machine's own.
template <typename Choice, void (*force)(Choice), Choice machines>
class Forced {
public:
    explicit Forced(Choice choice) { force(choice); }
    ~Forced() { force(machines); }
    Forced(const Forced&) = delete;
    Forced& operator=(const Forced&) = delete;
};

// The spread of threads; the copy of the reading loop; when a file is
// read ahead.
using ForcedWalkThreads = Forced<WalkThreads, force_walk_threads, WalkThreads::by_machine>;
using ForcedChunkReading = Forced<ChunkReading, force_chunk_reading, ChunkReading::by_machine>;
using ForcedReadingAhead = Forced<ReadingAhead, force_reading_ahead, ReadingAhead::by_size>;

// The AVX2 copy, in the loop and in the blocks, where the processor has
// AVX2; elsewhere the copy for every processor.
inline WalkOutcome follow_steps_with_wide_chunks(StepReader& reader) {
    ForcedChunkReading forced(ChunkReading::wide);
    return follow_steps(reader);
}

// The AVX2 copy in blocks on two threads, which read with it.
inline WalkOutcome follow_steps_in_blocks_with_wide_chunks(StepReader& reader) {
    ForcedChunkReading forced_reading(ChunkReading::wide);
    ForcedWalkThreads forced_threads(WalkThreads::two);
    return follow_steps(reader);
}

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
    {"follow_steps with AVX2 chunks", follow_steps_with_wide_chunks},
    {"follow_steps_everywhere", follow_steps_everywhere},
    {"in blocks on two threads, AVX2 chunks", follow_steps_in_blocks_with_wide_chunks},
    {"in blocks on one thread", follow_steps_in_blocks_on_one_thread},
    {"in blocks on two threads", follow_steps_in_blocks_on_two_threads},
    {"in blocks on two threads giving way to one", follow_steps_in_blocks_giving_way_often},
};

}  // namespace walk::reference
