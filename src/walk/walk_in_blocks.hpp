#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "input/step_reader.hpp"
#include "walk/direction_cache.hpp"
#include "walk/walk.hpp"

namespace walk {

// Where a walk stands between two records.
struct WalkProgress {
    Position position;
    std::int32_t heading = kStartHeading;
    bool last_turn_in_band = true;  // the last turn stayed within the cache's band
};

// How many threads walk the blocks.
enum class BlockThreads {
    one,                    // this thread does every stage in turn
    two,                    // after the first blocks, a worker reads and prepares, while two threads pay
    two_from_the_start,     // for tests: two, the worker from the first block
    two_giving_way_often,   // for tests: two, giving way to one and back every few blocks
};

// Walks the rest of the reader's records, a block at a time, to the
// terminator or the first failure, and leaves in `stop` how reading ended,
// as follow_steps does. With two `threads`, a second thread reads and
// prepares the blocks while this one walks them, if one can be started,
// and for as long as the two run faster than one would; otherwise this
// thread does every stage in turn. The same digits either
// way. Answers false, having read nothing, when there is no memory for even
// one block.
bool walk_in_blocks(StepReader& reader, WalkProgress& progress, DirectionCache* cache, BlockThreads threads,
                    StepResult& stop);

// Whether two threads that walked `blocks` blocks in `window` were no
// faster than one thread, which took `alone_per_block` a block in its last
// stint alone: they took more than nine tenths of its time for as many
// (nanoseconds::max() for no stint alone yet: then they never are). Two
// threads that are, give way to one (walk_in_blocks.cpp).
bool two_threads_slower_than_alone(std::chrono::nanoseconds window, std::size_t blocks,
                                   std::chrono::nanoseconds alone_per_block);

// What a window of blocks on two threads tells them to do.
enum class WindowVerdict {
    go_on,        // as they are
    evict_lines,  // the worker evicts the lines it is about to fill, from now on
    give_way,     // to one thread, for a while
};

// The rule, once a window: `busy` when the two threads' waits together
// outlasted the window (they ran by turns, on a machine busy with other
// work); `slower` when, not busy, they took more than nine tenths of one
// thread's time (two_threads_slower_than_alone): processors far apart,
// most likely. A busy window gives way at once. A slower one has the
// worker evict, where it can and does not yet, and gives way otherwise.
WindowVerdict judge_window(bool busy, bool slower, bool evicting, bool can_evict);

// How many times, since the process started, two threads have given way to
// one: for the tests, which check that the hand-over is taken, and for the
// bench, which shows whether it was.
std::uint64_t hand_overs_to_one_thread();

// How many workers the walks of this process have started: for the tests,
// which check when the machine's choice starts one.
std::uint64_t workers_started();

// How many blocks a worker has evicted before filling them again, since
// the process started: for the tests, which check that the eviction runs.
std::uint64_t blocks_evicted();

}  // namespace walk
