#include "walk/walk.hpp"

#include "arith/extended_precision_scope.hpp"
#include "input/fast/wide_chunk_masks.hpp"
#include "platform/processor.hpp"
#include "walk/direction_cache.hpp"
#include "walk/heading_angle.hpp"
#include "walk/record_loop.hpp"

namespace walk {

double move_along(double coordinate, std::int32_t distance, Extended factor) {
    Extended moved = extended_mul(extended_from_int32(distance), factor);
    return extended_to_double(extended_add(moved, extended_from_double(coordinate)));
}

Position take_step(Position from, std::int32_t heading, std::int32_t distance) {
    const CosSin direction = cos_sin(heading_to_radians(heading));
    return Position{move_along(from.x, distance, direction.cos),
                    move_along(from.y, distance, direction.sin)};
}

std::int32_t turn_clockwise(std::int32_t heading, std::int32_t turn) {
    std::uint32_t wrapped = static_cast<std::uint32_t>(heading) - static_cast<std::uint32_t>(turn);
    return static_cast<std::int32_t>(wrapped);
}

namespace {

// A short walk is over before a cache of directions could pay for itself
// (making one maps and zeroes 2 MiB), so the cache is made only once a walk
// has taken this many steps.
constexpr std::uint64_t kStepsBeforeCaching = 256;
constexpr std::uint64_t kNoStepLimit = UINT64_MAX;

// The walk's whole state between two records.
struct WalkState {
    double x = 0.0;
    double y = 0.0;
    std::int32_t heading = kStartHeading;
    bool last_turn_in_band = true;  // the last turn stayed within the cache's band (see turn_stays_in_cache_band)
};

// Takes steps until the terminator or a failure, which it leaves in `stop`
// and answers true, or until it has read `limit` records.
// `direction_of(heading, last_turn_in_band)` gives the cosine and sine for
// the heading, from the cache or computed. Inlined into each caller, and
// the state held in locals, so that it stays in registers: copying it
// through memory on every step would cost more than the step.
template <typename Classify, typename DirectionOf>
[[gnu::always_inline]] inline bool take_steps(StepReader& reader, WalkState& state, std::uint64_t limit,
                                              StepResult& stop, Classify classify, DirectionOf direction_of) {
    // Each coordinate is its own local: kept apart, the two chains of
    // roundings run side by side; as one pair, each would wait for the other.
    double x = state.x;
    double y = state.y;
    std::int32_t heading = state.heading;
    bool last_turn_in_band = state.last_turn_in_band;
    const RecordsEnd end = take_records(reader, limit, stop, classify, [&](const StepRecord& record) {
        const CosSin direction = direction_of(heading, last_turn_in_band);
        x = move_along(x, record.distance, direction.cos);
        y = move_along(y, record.distance, direction.sin);
        last_turn_in_band = turn_stays_in_cache_band(record.turn);
        heading = turn_clockwise(heading, record.turn);
    });
    state = WalkState{x, y, heading, last_turn_in_band};
    return end != RecordsEnd::limit;
}

CosSin computed_direction(std::int32_t heading) { return cos_sin(heading_to_radians(heading)); }

// The whole walk, with chunks of text classified by `classify`.
template <typename Classify>
[[gnu::always_inline]] inline WalkOutcome follow_steps_classified(StepReader& reader, Classify classify) {
    WalkState state;
    WalkOutcome outcome;
    const auto computed = [](std::int32_t heading, bool) { return computed_direction(heading); };
    bool finished = take_steps(reader, state, kStepsBeforeCaching, outcome.stop, classify, computed);
    if (!finished) {
        // Without memory for a cache the walk goes on computing every
        // direction: slower, the same digits.
        if (DirectionCachePtr cache = make_direction_cache()) {
            take_steps(reader, state, kNoStepLimit, outcome.stop, classify,
                       [&cache](std::int32_t heading, bool last_turn_in_band) {
                           return last_turn_in_band ? direction_for(*cache, heading) : computed_direction(heading);
                       });
        } else {
            take_steps(reader, state, kNoStepLimit, outcome.stop, classify, computed);
        }
    }
    outcome.position = Position{state.x, state.y};
    return outcome;
}

#if defined(WALK_WIDE_CHUNKS)
// The same walk for processors with AVX2 and BMI2: everything inlined here
// is compiled for them; what is not inlined is called as compiled for all.
[[WALK_WIDE_CHUNKS_TARGET]] WalkOutcome follow_steps_wide(StepReader& reader) {
    return follow_steps_classified(reader, WideChunkClassifier{});
}
#endif

}  // namespace

WalkOutcome follow_steps_everywhere(StepReader& reader) {
    ExtendedPrecisionScope precision;
    return follow_steps_classified(reader, ChunkClassifier{});
}

WalkOutcome follow_steps(StepReader& reader) {
    ExtendedPrecisionScope precision;
#if defined(WALK_WIDE_CHUNKS)
    if (processor_features().wide_chunks) return follow_steps_wide(reader);
#endif
    return follow_steps_everywhere(reader);
}

}  // namespace walk
