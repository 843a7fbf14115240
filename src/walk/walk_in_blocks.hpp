#pragma once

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

// Walks the rest of the reader's records, a block at a time, to the
// terminator or the first failure, and leaves in `stop` how reading ended,
// as follow_steps does. With `two_threads`, a second thread reads and
// prepares the blocks while this one walks them, if one can be started;
// otherwise this thread does every stage in turn. The same digits either
// way. Answers false, having read nothing, when there is no memory for even
// one block.
bool walk_in_blocks(StepReader& reader, WalkProgress& progress, DirectionCache* cache, bool two_threads,
                    StepResult& stop);

}  // namespace walk
