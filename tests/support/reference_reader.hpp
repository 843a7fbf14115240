#pragma once

// A deliberately plain reader of "distance,turn" records, kept only as an
// oracle for StepReader in the tests and the fuzzer.
//
// It works in two obvious stages instead of StepReader's buffered single
// pass. First the whole input is translated the way the text is defined to
// be read: every carriage return dropped (but still counted as a column),
// the data ended by the first Ctrl-Z, and each surviving character tagged
// with the line and column it stood at. Then the record pattern is applied
// one character at a time, with one character of push-back. The numbers are
// built up in 64 bits and only then reduced modulo 2^32, which is how the
// format defines their value, rather than StepReader's running 32-bit
// reduction.
//
// It holds the whole input and is slow; never use it for real reading.

#include <cstdint>
#include <string_view>
#include <vector>

#include "input/step_reader.hpp"
#include "input/step_record.hpp"

namespace walk::reference {

struct PlacedChar {
    char c;
    TextPosition where;
};

// The text as the pattern sees it, and where the data ended.
struct TranslatedText {
    std::vector<PlacedChar> chars;
    TextPosition end;
};

inline TranslatedText translate_text(std::string_view bytes) {
    TranslatedText text;
    text.chars.reserve(bytes.size());
    TextPosition at{1, 1};
    for (char byte : bytes) {
        if (byte == '\x1a') break;
        if (byte != '\r') text.chars.push_back(PlacedChar{byte, at});
        if (byte == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    text.end = at;
    return text;
}

inline bool is_pattern_whitespace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_decimal_digit(int c) { return c >= '0' && c <= '9'; }

class ReferenceReader {
public:
    explicit ReferenceReader(std::string_view bytes)
        : text_(translate_text(bytes)), starts_with_byte_order_mark_(bytes.starts_with("\xEF\xBB\xBF")) {}

    StepResult next_step(StepRecord& record) {
        skip_whitespace();
        int c = get();
        unget(c);
        if (c == kEndOfData) return stop(StepStatus::end_of_data, 0, Expected::nothing);

        StepRecord read;
        if (!read_number(read.distance)) {
            // A byte-order mark is named only where it stands: at the very
            // start, where the first record was to begin.
            const bool at_mark = starts_with_byte_order_mark_ && here() == TextPosition{1, 1};
            return stop(at_mark ? StepStatus::byte_order_mark : StepStatus::malformed, 0, Expected::distance_digits);
        }
        c = get();
        if (c != ',') {
            unget(c);
            return stop(StepStatus::malformed, 1, Expected::comma);
        }
        skip_whitespace();
        if (!read_number(read.turn)) return stop(StepStatus::malformed, 1, Expected::turn_digits);
        skip_whitespace();
        record = read;
        return stop(StepStatus::record, 2, Expected::nothing);
    }

private:
    static constexpr int kEndOfData = -1;

    int get() {
        if (next_ == text_.chars.size()) return kEndOfData;
        return static_cast<unsigned char>(text_.chars[next_++].c);
    }

    // Puts back the character that get() just returned.
    void unget(int c) {
        if (c != kEndOfData) --next_;
    }

    // The position of the next unread character, or of the end of the data.
    TextPosition here() const {
        return next_ < text_.chars.size() ? text_.chars[next_].where : text_.end;
    }

    void skip_whitespace() {
        int c = get();
        while (is_pattern_whitespace(c)) c = get();
        unget(c);
    }

    bool read_number(std::int32_t& value) {
        int c = get();
        bool negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            c = get();
        }
        if (!is_decimal_digit(c)) {
            unget(c);
            return false;
        }
        std::uint64_t magnitude = 0;
        while (is_decimal_digit(c)) {
            magnitude = magnitude * 10u + static_cast<std::uint64_t>(c - '0');
            c = get();
        }
        unget(c);
        std::uint64_t signed_value = negative ? 0u - magnitude : magnitude;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(signed_value & 0xFFFFFFFFu));
        return true;
    }

    StepResult stop(StepStatus status, int fields, Expected expected) const {
        StepResult result;
        result.status = status;
        result.fields_converted = fields;
        result.expected = expected;
        result.where = here();
        return result;
    }

    TranslatedText text_;
    bool starts_with_byte_order_mark_;
    std::size_t next_ = 0;
};

}  // namespace walk::reference
