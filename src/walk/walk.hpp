#pragma once

// walk: follows the records from the origin. The heading's angle
// (heading_angle.hpp), the cosine and sine of recent headings
// (direction_cache.hpp), the loop over the records (record_loop.hpp) and the
// walk itself. This room uses input/, input/fast/, trig/, arith/ and
// platform/.

#include <cstdint>

#include "trig/cos_sin.hpp"
#include "arith/extended.hpp"
#include "input/step_reader.hpp"

namespace walk {

struct Position {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Position&, const Position&) = default;
};

// Degrees counter-clockwise from +x: the walker starts facing +y.
inline constexpr std::int32_t kStartHeading = 90;

// coordinate + distance * factor: the product and the sum rounded to the
// extended precision, the result stored as a double.
double move_along(double coordinate, std::int32_t distance, Extended factor);

// Walks `distance` along `heading` from `from`, computing the direction
// afresh.
Position take_step(Position from, std::int32_t heading, std::int32_t distance);

// The heading after a clockwise turn, wrapping modulo 2^32 like 32-bit
// two's complement; it is never reduced modulo 360.
std::int32_t turn_clockwise(std::int32_t heading, std::int32_t turn);

struct WalkOutcome {
    Position position;
    // How reading ended: a record (the terminator) when the walk completed,
    // otherwise the failure that stopped it.
    StepResult stop;

    bool completed() const { return stop.status == StepStatus::record; }
};

// Follows the reader's records up to the terminating 0,0 record. Each record
// is used once, when it is read; nothing after the terminator is read. Directions come
// from a bounded cache, which changes the speed and never the digits. The
// arithmetic is done at 64-bit precision, rounding to nearest, whatever the
// caller's x87 control word, which is left as it was
// (arith/extended_precision_scope.hpp). move_along and take_step above leave
// that to their caller.
WalkOutcome follow_steps(StepReader& reader);

// follow_steps as compiled for every processor of the target. follow_steps
// takes a copy compiled for AVX2 and BMI2 where the processor has them;
// this one lets the tests walk the other copy there too.
WalkOutcome follow_steps_everywhere(StepReader& reader);

}  // namespace walk
