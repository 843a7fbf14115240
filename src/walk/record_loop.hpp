#pragma once

// The walk's loop over the records, whole: the usual records a chunk at a
// time straight from the reader's buffer (input/fast/), and next_step for
// whatever else comes. Each record but the terminator is handed to the
// caller's step as it is read; the processor then overlaps the reading of
// one record with the arithmetic of the last, whose roundings form a chain
// from step to step.

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "input/fast/usual_records.hpp"
#include "input/step_reader.hpp"

namespace walk {

// A limit of records that is never reached.
inline constexpr std::uint64_t kNoStepLimit = UINT64_MAX;

enum class RecordsEnd {
    terminator,  // the 0,0 record was read
    failure,     // reading stopped short; the result says why
    limit,       // `limit` records were read, the walk goes on
};

// Whether `classify` took every record the chunk offers at once, into
// `taken`: a classifier may offer take_whole_chunk (whole_chunk_records.hpp)
// for that; with the others the loop takes a chunk's records one at a time.
template <typename Classify>
[[gnu::always_inline]] inline bool took_whole_chunk(const Classify& classify, const unsigned char* text,
                                                    const ChunkRecords& records, StepRecord* taken) {
    if constexpr (requires { classify.take_whole_chunk(text, records, taken); }) {
        classify.take_whole_chunk(text, records, taken);
        return true;
    } else {
        return false;
    }
}

// Reads records until the terminator, a failure, or `limit` records (the
// terminator counted), and hands each but the terminator to
// `step(const StepRecord&)`. `stop` is left as next_step would answer for
// the last record read, or the failure. `classify` gives a chunk's masks: a
// ChunkClassifier, or another that gives the same masks on this processor.
//
// Forced inline into each caller, so that the caller's state stays in
// registers: a call per record, and the state passed through memory, would
// cost more than the step.
template <typename Classify, typename Step>
[[gnu::always_inline]] inline RecordsEnd take_records(StepReader& reader, std::uint64_t limit, StepResult& stop,
                                                      Classify classify, Step&& step) {
    while (limit != 0) {
        // Chunk after chunk, each starting where the last record taken
        // ended, so that its first byte starts a record. A chunk's records
        // are taken in order up to the first one that breaks the usual form;
        // the part of the chunk after the last record taken is looked at
        // again as the start of the next chunk.
        std::uint64_t count = 0;
        bool ended = false;
        const unsigned char* text = reader.unread_text();
        const unsigned char* const end = text + reader.unread_bytes();
        if (static_cast<std::size_t>(end - text) >= kChunkReach) {
            ChunkRecords records = usual_records(classify(text));
            for (;;) {
                const bool near_limit = limit - count < kMostChunkRecords;
                if (near_limit) keep_first_records(records, static_cast<std::size_t>(limit - count));
                const std::uint64_t offered = records.line_feeds;
                if (offered == 0) break;
                // Each record offered has a comma and a line feed, and two
                // numbers; a line feed at the chunk's last byte is never
                // offered, since the next record must start in the chunk.
                assert(set_bit_count(records.separators) == 2 * set_bit_count(offered));
                assert(set_bit_count(records.digit_starts & through_last_bit(offered)) ==
                       2 * set_bit_count(offered));
                assert((offered >> 63) == 0);
                // The next chunk starts after this one's last record once all
                // of them are taken, as they nearly always are: classifying
                // it now, before taking them, lets the processor overlap the
                // two. Near the limit, where this chunk may end the run, it
                // waits.
                const unsigned char* next_text = text + highest_bit_index(offered) + 1;
                const bool next_fits = static_cast<std::size_t>(end - next_text) >= kChunkReach;
                const bool classify_ahead = next_fits && !near_limit;
                ChunkRecords next_records;
                if (classify_ahead) next_records = usual_records(classify(next_text));
                // The line feeds of the records taken, the terminator's too:
                // all those offered, unless the walk ended among them.
                std::uint64_t taken = 0;
                StepRecord chunk_records[kMostChunkRecords];
                if (took_whole_chunk(classify, text, records, chunk_records)) {
                    std::uint64_t left = offered;
                    for (const StepRecord* record = chunk_records; left != 0; ++record) {
                        left &= left - 1;
                        if (is_terminator(*record)) {
                            ended = true;
                            break;
                        }
                        step(*record);
                    }
                    taken = offered & ~left;
                } else {
                    while (records.separators != 0) {
                        StepRecord record;
                        take_chunk_record(text, records, record);
                        if (is_terminator(record)) {
                            ended = true;
                            break;
                        }
                        step(static_cast<const StepRecord&>(record));
                    }
                    taken = offered & ~records.separators;
                }
                assert(ended || taken == offered);
                const auto records_taken = static_cast<std::uint64_t>(set_bit_count(taken));
                count += records_taken;
                assert(text == reader.unread_text());
                reader.skip_usual_lines(static_cast<std::size_t>(highest_bit_index(taken) + 1), records_taken);
                if (ended || count == limit || !next_fits) break;
                text = next_text;
                records = classify_ahead ? next_records : usual_records(classify(next_text));
            }
        }
        if (ended) {
            stop = reader.record_read();
            return RecordsEnd::terminator;
        }
        if (count == 0) {
            StepRecord record;
            stop = reader.next_step(record);
            if (stop.status != StepStatus::record) return RecordsEnd::failure;
            if (is_terminator(record)) return RecordsEnd::terminator;
            step(static_cast<const StepRecord&>(record));
            count = 1;
        }
        limit -= count;
    }
    stop = reader.record_read();
    return RecordsEnd::limit;
}

}  // namespace walk
