#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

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
// next_step, in one pass and in constant memory.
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

    // Releases the file early; later reads see the end of the data.
    void close();

private:
    static constexpr int kEnd = -1;
    // Large enough that refills and the records cut by a buffer's edge are
    // rare; small enough to keep the whole program within a few MiB.
    static constexpr std::size_t kBufferSize = std::size_t{1} << 18;

    bool read_plain_record(StepRecord& record);
    int peek();
    void advance();
    bool refill();
    void skip_whitespace();
    bool read_number(std::int32_t& value);
    TextPosition position() const;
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

}  // namespace walk
