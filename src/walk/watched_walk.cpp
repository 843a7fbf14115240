/*
 * Walks the reader's records one by one and shows the watcher each step between its move and its
 * turn. One lambda carries the walk's state by reference through both passes. The first pass
 * computes every direction directly; if it stops at kStepsBeforeCaching, the second goes on from
 * there with a cache.
 */
#include "walk/watched_walk.hpp"

#include "arith/extended_precision_scope.hpp"
#include "input/fast/chunk_masks.hpp"
#include "walk/direction_cache.hpp"
#include "walk/heading_angle.hpp"
#include "walk/record_loop.hpp"

namespace walk {

WalkOutcome follow_steps_watched(StepReader& reader, StepWatcher watch, void* context) {
    // The x87 unit at 64 bits, to nearest, as follow_steps holds it.
    ExtendedPrecisionScope precision;
    WalkedStep step;
    step.heading = kStartHeading;
    bool last_turn_in_band = true;  // the last turn stayed within the cache's band
    DirectionCachePtr cache;
    WalkOutcome outcome;
    auto take = [&](const StepRecord& record) {
        // The flag was set by the previous record's turn, the one that produced this heading;
        // outside the band the direction is computed afresh.
        const CosSin direction = cache && last_turn_in_band ? direction_for(*cache, step.heading)
                                                            : cos_sin(heading_to_radians(step.heading));
        step.number += 1;
        step.record = record;
        step.position.x = move_along(step.position.x, record.distance, direction.cos);
        step.position.y = move_along(step.position.y, record.distance, direction.sin);
        watch(context, step);
        last_turn_in_band = turn_stays_in_cache_band(record.turn);
        step.heading = turn_clockwise(step.heading, record.turn);
    };
    RecordsEnd end = take_records(reader, kStepsBeforeCaching, outcome.stop, ChunkClassifier{}, take);
    if (end == RecordsEnd::limit) {
        // If this gives null, the lambda simply keeps computing each direction itself.
        cache = make_direction_cache();
        take_records(reader, kNoStepLimit, outcome.stop, ChunkClassifier{}, take);
    }
    outcome.position = step.position;
    return outcome;
}

}  // namespace walk
