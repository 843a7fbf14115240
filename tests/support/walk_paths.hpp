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

// Holds a forced spread of threads for its lifetime, then gives the choice
// back to the machine.
class ForcedWalkThreads {
public:
    explicit ForcedWalkThreads(WalkThreads threads) { force_walk_threads(threads); }
    ~ForcedWalkThreads() { force_walk_threads(WalkThreads::by_machine); }
    ForcedWalkThreads(const ForcedWalkThreads&) = delete;
    ForcedWalkThreads& operator=(const ForcedWalkThreads&) = delete;
};

// Holds a forced copy of the reading loop for its lifetime, then gives the
// choice back to the machine.
class ForcedChunkReading {
public:
    explicit ForcedChunkReading(ChunkReading reading) { force_chunk_reading(reading); }
    ~ForcedChunkReading() { force_chunk_reading(ChunkReading::by_machine); }
    ForcedChunkReading(const ForcedChunkReading&) = delete;
    ForcedChunkReading& operator=(const ForcedChunkReading&) = delete;
};

// Holds a forced choice of when a file is read ahead for its lifetime,
// then gives the choice back to the machine.
class ForcedReadingAhead {
public:
    explicit ForcedReadingAhead(ReadingAhead reading) { force_reading_ahead(reading); }
    ~ForcedReadingAhead() { force_reading_ahead(ReadingAhead::by_size); }
    ForcedReadingAhead(const ForcedReadingAhead&) = delete;
    ForcedReadingAhead& operator=(const ForcedReadingAhead&) = delete;
};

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
