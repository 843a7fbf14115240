#include "walk.hpp"

#include "direction_cache.hpp"
#include "heading_angle.hpp"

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

// A short walk is over before a cache of directions could pay for itself,
// so the cache is made only once a walk has taken this many steps.
constexpr std::uint64_t kStepsBeforeCaching = 256;
constexpr std::uint64_t kNoStepLimit = UINT64_MAX;

// The walk's whole state between two records.
struct WalkState {
    double x = 0.0;
    double y = 0.0;
    std::int32_t heading = kStartHeading;
    bool near_last_heading = true;  // the last turn stayed within the cache's band
};

// Takes steps until the terminator or a failure, which it leaves in `stop`
// and answers true, or until it has taken `limit` steps. `direction_of`
// gives the cosine and sine for the state's heading, either from the cache
// or computed into the scratch pair it is handed, so that a cached pair is
// read where it lies rather than copied. Inlined into each
// caller, so the state stays in registers: copying the reader's results or
// the state through memory on every step would cost more than the step.
template <typename DirectionOf>
[[gnu::always_inline]] inline bool take_steps(StepReader& reader, WalkState& state, std::uint64_t limit,
                                              StepResult& stop, DirectionOf direction_of) {
    StepRecord record;
    CosSin scratch;
    for (std::uint64_t taken = 0; taken < limit; ++taken) {
        StepResult result = reader.next_step(record);
        if (result.status != StepStatus::record || is_terminator(record)) {
            stop = result;
            return true;
        }
        const CosSin& direction = direction_of(state, scratch);
        state.x = move_along(state.x, record.distance, direction.cos);
        state.y = move_along(state.y, record.distance, direction.sin);
        state.near_last_heading = turn_stays_in_cache_band(record.turn);
        state.heading = turn_clockwise(state.heading, record.turn);
    }
    return false;
}

const CosSin& computed_direction(const WalkState& state, CosSin& scratch) {
    scratch = cos_sin(heading_to_radians(state.heading));
    return scratch;
}

}  // namespace

WalkOutcome follow_steps(StepReader& reader) {
    WalkState state;
    WalkOutcome outcome;
    bool finished = take_steps(reader, state, kStepsBeforeCaching, outcome.stop, computed_direction);
    if (!finished) {
        DirectionCachePtr cache = make_direction_cache();
        take_steps(reader, state, kNoStepLimit, outcome.stop,
                   [&cache](const WalkState& s, CosSin& scratch) -> const CosSin& {
                       return s.near_last_heading ? direction_for(*cache, s.heading)
                                                  : computed_direction(s, scratch);
                   });
    }
    outcome.position = Position{state.x, state.y};
    reader.close();
    return outcome;
}

}  // namespace walk
