#pragma once

// What one call of the reader answers: a record, or how and where reading
// stopped.

#include <cstdint>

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
    // The file starts with the bytes EF BB BF, the byte-order mark some
    // Windows editors put before UTF-8 text. The format has no room for it,
    // so it is a failure, but one worth naming: the bytes are invisible in
    // the editor that wrote them.
    byte_order_mark,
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
    std::uint32_t windows_error = 0;  // on Windows, the Win32 error behind it, where there is one
};

}  // namespace walk
