#pragma once

// The usual records of a chunk, found from its masks and taken one by one.

#include <cstddef>
#include <cstdint>

#include "input/fast/chunk_masks.hpp"
#include "input/fast/decimal_word.hpp"
#include "input/fast/mask_bits.hpp"
#include "input/step_record.hpp"

namespace walk {

// Taking a chunk's records reads its 64 bytes and, for a number that starts
// in it, the 16 bytes after that number's first digit: a chunk needs this
// many bytes of text from its start.
inline constexpr std::size_t kChunkReach = kChunkBytes + 16;

// A record takes at least four bytes, so a chunk holds fewer than this.
inline constexpr std::size_t kMostChunkRecords = kChunkBytes / 4;

// The usual records of a chunk, as bit masks, for taking one by one.
struct ChunkRecords {
    std::uint64_t line_feeds = 0;       // where each record offered ends; not cleared as records are taken
    std::uint64_t separators = 0;       // the commas and line feeds of the records not yet taken
    std::uint64_t digit_starts = 0;     // each number's first digit, two a record
    std::uint64_t negative_starts = 0;  // those of them after a minus sign
};

// The usual records of a chunk that starts where a record starts: the
// records "[sign]digits,[sign]digits\n", with at most 15 digits a number,
// that come one after another from the chunk's first byte, each directly
// followed, within the chunk, by a digit or by a sign that is not itself
// followed by a comma or a line feed.
// The first byte that breaks this pattern ends the run; the records before
// it stand, and next_step reads what follows.
//
// Each test below marks the bytes where the pattern breaks; a record is
// taken when no mark falls on it or on the byte after it.
inline ChunkRecords usual_records(const ChunkMasks& masks) {
    const std::uint64_t separators = masks.commas | masks.line_feeds;
    const std::uint64_t signs = masks.minus_signs | masks.plus_signs;
    const std::uint64_t record_starts = 1 | (masks.line_feeds << 1);
    const std::uint64_t number_starts = record_starts | (masks.commas << 1);

    std::uint64_t breaks = ~(masks.digits | separators | signs);  // no record holds these
    breaks |= signs & ~number_starts;                   // a sign inside a number
    breaks |= number_starts & separators;               // an empty number or line
    breaks |= (separators >> 1) & ~masks.digits;        // a number that ends without a digit
    // A sign followed by anything but a digit needs no rule of its own: a
    // comma or line feed after it marks the sign (the rule just above),
    // another sign is marked as a sign inside a number, and any other byte
    // as one no record holds. Either mark ends the run before the record
    // that holds the sign. The first of these also refuses the record before
    // a sign that a comma or line feed follows (next_step reads it), which
    // is why the description above asks that of the sign after a record.
    // From the chunk's start, the separators must alternate, a comma first:
    // an odd count at each comma, an even one at each line feed.
    const std::uint64_t parity = masks.separator_parity;
    breaks |= (masks.commas & ~parity) | (masks.line_feeds & parity);
    // A number of more than 15 digits is left to next_step: a mark on the
    // sixteenth of sixteen digits in a row, inside the number, so that the
    // record before it still stands. Checked here once for the chunk, not
    // for each record as it is taken.
    std::uint64_t digit_runs = masks.digits;  // bit i: bytes i .. i + n - 1 are digits, for n = 1, 2, 4, 8, 16
    for (int run = 1; run < 16; run *= 2) digit_runs &= digit_runs >> run;
    breaks |= digit_runs << 15;

    const std::uint64_t before_first_break = (breaks & (0 - breaks)) - 1;  // all ones when none
    ChunkRecords records;
    records.line_feeds = masks.line_feeds & (before_first_break >> 1);
    records.separators = separators & through_last_bit(records.line_feeds);
    // The other masks may hold bits past the last record taken; the records
    // are taken in order, so those are never reached.
    records.digit_starts = (number_starts & ~signs) | (signs << 1);
    records.negative_starts = records.digit_starts & (masks.minus_signs << 1);
    return records;
}

// Keeps only the first `count` records.
inline void keep_first_records(ChunkRecords& records, std::size_t count) {
    std::uint64_t kept = 0;
    for (std::uint64_t rest = records.line_feeds; rest != 0 && count != 0; rest &= rest - 1, --count) {
        kept |= rest & (0 - rest);
    }
    records.line_feeds = kept;
    records.separators &= through_last_bit(kept);
}

// Takes the next record of `records` (which must hold one) into `record`.
[[gnu::always_inline]] inline void take_chunk_record(const unsigned char* text, ChunkRecords& records,
                                                     StepRecord& record) {
    const int comma = lowest_bit_index(records.separators);
    const std::uint64_t after_comma = records.separators & (records.separators - 1);
    const int line_feed = lowest_bit_index(after_comma);
    const int distance_at = lowest_bit_index(records.digit_starts);
    const std::uint64_t turn_starts = records.digit_starts & (records.digit_starts - 1);
    const int turn_at = lowest_bit_index(turn_starts);
    const int distance_digits = comma - distance_at;
    const int turn_digits = line_feed - turn_at;
    const TwoValues values = two_digit_run_values(text + distance_at, distance_digits, text + turn_at, turn_digits);
    const std::uint32_t distance = values.first;
    const std::uint32_t turn = values.second;
    // Written for a conditional move rather than a branch, which would guess
    // the signs wrong about half the time on a walk that turns both ways.
    record.distance = static_cast<std::int32_t>((records.negative_starts >> distance_at) & 1 ? 0u - distance : distance);
    record.turn = static_cast<std::int32_t>((records.negative_starts >> turn_at) & 1 ? 0u - turn : turn);
    records.separators = after_comma & (after_comma - 1);
    records.digit_starts = turn_starts & (turn_starts - 1);
}

}  // namespace walk
