#pragma once

// walk: follows the records from the origin. The heading's angle
// (heading_angle.hpp), the cosine and sine of recent headings
// (direction_cache.hpp), the loop over the records (record_loop.hpp), the
// walk itself, the same walk in blocks of records, on one thread or two
// (walk_in_blocks.cpp says what runs where; block_stages.hpp holds the
// stages), and the same walk showing every step to a watcher
// (watched_walk.hpp). This room uses input/, input/fast/, trig/, arith/ and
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
// extended precision, the result stored as a double. Inline: the walk's
// loops call it twice a record.
inline double move_along(double coordinate, std::int32_t distance, Extended factor) {
    Extended moved = extended_mul(extended_from_int32(distance), factor);
    return extended_to_double(extended_add(moved, extended_from_double(coordinate)));
}

// Walks `distance` along `heading` from `from`, computing the direction
// afresh.
Position take_step(Position from, std::int32_t heading, std::int32_t distance);

// The heading after a clockwise turn, wrapping modulo 2^32 like 32-bit
// two's complement; it is never reduced modulo 360.
inline std::int32_t turn_clockwise(std::int32_t heading, std::int32_t turn) {
    std::uint32_t wrapped = static_cast<std::uint32_t>(heading) - static_cast<std::uint32_t>(turn);
    return static_cast<std::int32_t>(wrapped);
}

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

// How a walk is spread over threads. By default the machine decides
// (by_machine): a walk that keeps missing its cache of directions goes on
// in blocks, on two threads where the process may use two or more
// processors, once its blocks have gone on a while on one (see
// follow_steps_classified in walk.cpp and walk_in_blocks.cpp). The others are for
// tests, which must see each path whatever the machine: every walk from
// the first record in blocks, on one thread or on two, or on two that give
// way to one and take over again every few blocks, so that the tests see
// the walk handed over between them.
enum class WalkThreads { by_machine, one, two, two_giving_way_often };

// Sets how every later walk of the process is spread over threads. For
// tests: walk itself never calls it, so only the machine decides.
void force_walk_threads(WalkThreads threads);

// follow_steps as compiled for every processor of the target. follow_steps
// takes a copy compiled for AVX-512's byte permutes, or for AVX2 and BMI2,
// where the processor has them; this one lets the tests walk the other
// copy there too.
WalkOutcome follow_steps_everywhere(StepReader& reader);

// Which copy of the loop over records reads the text, in follow_steps and
// in the blocks: by default the newest the processor runs (by_machine). For
// tests, which must see each copy the processor can run: the AVX2 copy
// (wide) where the processor has AVX2, even if it could run a newer one.
enum class ChunkReading { by_machine, wide };

// Sets which copy every later walk of the process reads with. For tests:
// walk itself never calls it.
void force_chunk_reading(ChunkReading reading);

// Whether a long walk on the machine's choice has its file read ahead only
// when enough of it is left for a thread to pay (by_size: see
// StepReader::kBytesLeftWorthReadingAhead), or whatever is left: for tests,
// which must see it on short files.
enum class ReadingAhead { by_size, whatever_is_left };

// Sets it for every later walk of the process. For tests: walk itself
// never calls it.
void force_reading_ahead(ReadingAhead reading);

// The copy this processor reads with, as forced or by the machine.
enum class ChunkCopy { whole, wide, everywhere };
ChunkCopy chunk_copy();

}  // namespace walk
