#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "decimal_word.hpp"
#include "text_chunk.hpp"
#include "step_record.hpp"

namespace walk {

// Where something happened in the file: lines are counted by line feeds
// from 1, columns by bytes from 1 (carriage returns included, since an
// editor shows them as part of the line).
struct TextPosition {
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

enum class StepStatus {
    record,       // both fields converted
    end_of_data,  // the data ended before the first number of a record
    malformed,    // the record broke the pattern after `fields_converted` fields
    read_error,   // the operating system failed a read; see `error_number`
};

// What the pattern wanted at the place where a malformed record stopped.
enum class Expected {
    nothing,
    distance_digits,
    comma,
    turn_digits,
};

struct StepResult {
    StepStatus status = StepStatus::end_of_data;
    int fields_converted = 0;
    Expected expected = Expected::nothing;
    TextPosition where;    // of the offending character, or of the end of data
    int error_number = 0;  // errno of a failed read
};

// Reads "distance,turn" records from a text stream, one record per call to
// next_step, or many per call to next_steps, in one pass and in constant
// memory. next_steps takes only the usual compact records, a 64-byte chunk
// of text at a time (see text_chunk.hpp), and leaves the rest to next_step.
//
// Three paths read a record, fastest first, each leaving what it cannot take
// untouched for the next: the compact path (a plain "distance,turn" line,
// numbers converted a word at a time), the plain path (any whitespace, a
// byte at a time within the buffer), and the careful path (a character at
// a time through peek, refilling the buffer, reporting faults).
//
// The text is translated before the pattern sees it: every carriage return
// is dropped wherever it stands, and the first Ctrl-Z ends the data. Numbers
// are decimal; their value is the written number reduced modulo 2^32.
class StepReader {
public:
    // Opens `path` read-only. It never creates the file. Check open_error().
    explicit StepReader(const char* path);
    // Reads records from bytes held in memory; the caller keeps them alive.
    explicit StepReader(std::string_view bytes);
    ~StepReader();

    StepReader(const StepReader&) = delete;
    StepReader& operator=(const StepReader&) = delete;

    // errno of a failed open, or 0 when the reader is ready.
    int open_error() const { return open_error_; }

    StepResult next_step(StepRecord& record);

    // Reads up to `capacity` records into `records` and answers how many,
    // stopping early after a 0,0 record. It takes only records of the usual
    // compact form that it can read many at a time, so it may answer 0 when
    // records remain: next_step reads whatever comes next. The records, and
    // the position after them, are those next_step would have given.
    // On x86-64 processors with AVX2 it classifies chunks 32 bytes per
    // compare (WideChunkClassifier), elsewhere with ChunkClassifier.
    std::size_t next_steps(StepRecord* records, std::size_t capacity);

    // next_steps with the chunks classified by `classify`, a ChunkClassifier
    // or another that gives the same masks on this processor.
    template <typename Classify>
    std::size_t next_steps_classified(StepRecord* records, std::size_t capacity, Classify classify);

    // What next_steps does, handing each record to `take(const StepRecord&)`
    // as it is read instead of storing it: the caller's work on one record
    // then overlaps the reading of the next. `take` answers whether to go
    // on; reading stops after a record it answers false for, and next_steps
    // answers false for a 0,0 record.
    // `classify` is a ChunkClassifier or another that gives the same masks.
    template <typename Classify, typename Take>
    std::size_t read_usual_records(std::size_t capacity, Classify classify, Take&& take);

    // Where the next record starts: after a record, the position next_step
    // reports with it.
    TextPosition position() const;

    // What next_step answers for the record it has just read; after
    // next_steps, the answer for the last record it read.
    StepResult record_read() const;

    // Releases the file early; later reads see the end of the data.
    void close();

private:
    static constexpr int kEnd = -1;
    // Large enough that refills and the records cut by a buffer's edge are
    // rare; small enough to keep the whole program within a few MiB.
    static constexpr std::size_t kBufferSize = std::size_t{1} << 16;
    // next_steps looks at a chunk and, for a number starting in it, at the
    // 16 bytes after that number's first digit.
    static constexpr std::size_t kChunkReach = 64 + 16;

    bool read_compact_record(StepRecord& record);
    StepResult next_step_slowly(StepRecord& record);
    bool read_plain_record(StepRecord& record);
    int peek();
    void advance();
    bool refill();
    void skip_whitespace();
    bool read_number(std::int32_t& value);
    StepResult failure(int fields, Expected expected);

    std::FILE* file_ = nullptr;
    unsigned char* storage_ = nullptr;  // owned buffer for file input
    const unsigned char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t data_offset_ = 0;  // file offset of data_[0]
    std::uint64_t line_ = 1;
    std::uint64_t line_start_ = 0;  // file offset of the current line's first byte
    bool at_file_end_ = false;
    int read_error_ = 0;
    int open_error_ = 0;
};

// The fast path is here, inline, so that the walk's loop runs it without a
// call per record: the call, the saved registers and the result passed
// through memory would cost more than the reading itself.

inline TextPosition StepReader::position() const {
    std::uint64_t offset = data_offset_ + pos_;
    return TextPosition{line_, offset - line_start_ + 1};
}

// The usual record: a line that holds "distance,turn", each an optional
// sign and at most 15 digits, directly followed by the next record's first
// character. Each number is found and converted a word or two at a time,
// so no branch depends on how many digits it has. Any other form, or a
// record near the buffer's end, is left unread for next_step_slowly.
//
// Where the next record starts is found apart from the numbers, from the
// line feed alone when it lies within 16 bytes: that keeps the chain of
// work from one record to the next short, and the processor overlaps the
// conversion of successive records.
inline bool StepReader::read_compact_record(StepRecord& record) {
    // The longest record read here is 34 bytes with its line feed, and the
    // last load ends within 35 bytes of its start.
    if (end_ - pos_ < 48) return false;
    const unsigned char* text = data_ + pos_;
    int line_feed_index = first_line_feed_index(load_text_word(text), load_text_word(text + 8));

    unsigned char first = text[0];
    const unsigned char* distance_text = text + ((first == '-') | (first == '+'));
    std::uint64_t distance_word = load_text_word(distance_text);
    int distance_digits = digit_run_length(distance_text, distance_word);
    const unsigned char* comma = distance_text + distance_digits;
    if (distance_digits == 0 || *comma != ',') return false;

    unsigned char second = comma[1];
    const unsigned char* turn_text = comma + 1 + ((second == '-') | (second == '+'));
    std::uint64_t turn_word = load_text_word(turn_text);
    int turn_digits = digit_run_length(turn_text, turn_word);
    const unsigned char* turn_end = turn_text + turn_digits;
    const unsigned char* line_end = line_feed_index < 16 ? text + line_feed_index : turn_end;
    unsigned char next = line_end[1];
    bool next_starts_record = is_digit_text(next) || next == '-' || next == '+';
    if (turn_digits == 0 || turn_end != line_end || *line_end != '\n' || !next_starts_record) return false;

    const TwoValues values = two_digit_run_values(distance_text, distance_digits, turn_text, turn_digits);
    record.distance = static_cast<std::int32_t>(first == '-' ? 0u - values.first : values.first);
    record.turn = static_cast<std::int32_t>(second == '-' ? 0u - values.second : values.second);
    pos_ = static_cast<std::size_t>(line_end + 1 - data_);
    ++line_;
    line_start_ = data_offset_ + pos_;
    return true;
}

// The result of a record read in full, whatever path read it.
inline StepResult StepReader::record_read() const {
    StepResult result;
    result.status = StepStatus::record;
    result.fields_converted = 2;
    result.where = position();
    return result;
}

inline StepResult StepReader::next_step(StepRecord& record) {
    if (!read_compact_record(record)) return next_step_slowly(record);
    return record_read();
}

// Chunk after chunk, each starting where the last record taken ended, so
// that its first byte starts a record. A chunk's records are taken in
// order up to the first one that breaks the usual form; the part of the
// chunk after the last record taken is looked at again as the start of the
// next chunk.
template <typename Classify, typename Take>
[[gnu::always_inline]] inline std::size_t StepReader::read_usual_records(std::size_t capacity, Classify classify,
                                                                         Take&& take) {
    // A record takes at least four bytes, so a chunk holds fewer than this.
    constexpr std::size_t kMostChunkRecords = kChunkBytes / 4;
    std::size_t count = 0;
    if (capacity == 0 || end_ - pos_ < kChunkReach) return 0;
    const unsigned char* text = data_ + pos_;
    ChunkRecords records = usual_records(classify(text));
    for (;;) {
        const bool near_capacity = capacity - count < kMostChunkRecords;
        if (near_capacity) keep_first_records(records, capacity - count);
        const std::uint64_t offered = records.line_feeds;
        if (offered == 0) break;
        // The next chunk starts after this one's last record once all of
        // them are taken, as they nearly always are: classifying it now,
        // before taking them, lets the processor overlap the two. Near the
        // capacity, where this chunk may end the batch, it waits.
        const unsigned char* next_text = text + highest_bit_index(offered) + 1;
        const bool next_fits = static_cast<std::size_t>(data_ + end_ - next_text) >= kChunkReach;
        const bool classify_ahead = next_fits && !near_capacity;
        ChunkRecords next_records;
        if (classify_ahead) next_records = usual_records(classify(next_text));
        bool stopped = false;
        while (records.separators != 0) {
            StepRecord record;
            take_chunk_record(text, records, record);
            if (!take(static_cast<const StepRecord&>(record))) {
                stopped = true;
                break;
            }
        }
        // The line feeds of the records taken: one each, and at least one,
        // since a record offered is taken even when `take` stops after it.
        const std::uint64_t taken = offered & ~records.separators;
        const auto records_taken = static_cast<std::size_t>(set_bit_count(taken));
        count += records_taken;
        pos_ += static_cast<std::size_t>(highest_bit_index(taken) + 1);
        line_ += records_taken;
        line_start_ = data_offset_ + pos_;
        if (stopped || count == capacity || !next_fits) break;
        text = next_text;
        records = classify_ahead ? next_records : usual_records(classify(next_text));
    }
    return count;
}

template <typename Classify>
[[gnu::always_inline]] inline std::size_t StepReader::next_steps_classified(StepRecord* records,
                                                                            std::size_t capacity,
                                                                            Classify classify) {
    std::size_t count = 0;
    read_usual_records(capacity, classify, [&](const StepRecord& record) {
        records[count++] = record;
        return !is_terminator(record);
    });
    return count;
}

}  // namespace walk
