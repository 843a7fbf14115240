#include "step_reader.hpp"

#include <cerrno>
#include <cstdlib>

#include "decimal_word.hpp"

namespace walk {
namespace {

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The whitespace of the pattern, less the carriage return, which never
// reaches the pattern, and the line feed, which the caller counts.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The plain path reads straight from the buffer, for the records that it
// holds whole: a cursor over the bytes between `at` and `end`, which never
// looks past `end`.
struct PlainCursor {
    const unsigned char* at;
    const unsigned char* end;
    std::uint64_t line_feeds = 0;
    const unsigned char* line_start = nullptr;  // just after the last line feed passed
};

// The helpers of the plain path are forced inline: as calls they would keep
// the cursor in memory, and the path would lose most of its speed.

// Skips whitespace and carriage returns (which the text never shows). False
// when the buffer ends first: the whitespace might go on in the next one.
[[gnu::always_inline]] inline bool skip_plain_whitespace(PlainCursor& cursor) {
    for (; cursor.at != cursor.end; ++cursor.at) {
        unsigned char c = *cursor.at;
        if (c == '\n') {
            ++cursor.line_feeds;
            cursor.line_start = cursor.at + 1;
        } else if (!is_blank(c) && c != kCarriageReturn) {
            return true;
        }
    }
    return false;
}

// An optional sign and decimal digits, built up modulo 2^32. Stops on the
// first character after the number that is not a carriage return. False
// when the number is missing, or might go on past the buffer's end, or
// a carriage return stands where it would join text (after the sign, or
// between digits): the careful path reads those.
[[gnu::always_inline]] inline bool read_plain_number(PlainCursor& cursor, std::uint32_t& value) {
    // Up to seven digits, a word at a time, when a sign and a word fit
    // before the end; the non-digit after them must not be a carriage
    // return, which could join more digits.
    if (cursor.end - cursor.at >= 16) {
        unsigned char first = *cursor.at;
        const unsigned char* digits = cursor.at + (first == '-' || first == '+' ? 1 : 0);
        std::uint64_t word = load_text_word(digits);
        int count = leading_digit_count(word);
        if (count >= 1 && count <= 7 && digits[count] != kCarriageReturn) {
            std::uint32_t magnitude = leading_digits_value(word, count);
            value = first == '-' ? 0u - magnitude : magnitude;
            cursor.at = digits + count;
            return true;
        }
    }
    bool negative = false;
    unsigned char c = *cursor.at;
    if (c == '+' || c == '-') {
        negative = c == '-';
        if (++cursor.at == cursor.end) return false;
        c = *cursor.at;
    }
    if (!is_digit_text(c)) return false;
    std::uint32_t magnitude = 0;
    do {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(c - '0');
        if (++cursor.at == cursor.end) return false;
        c = *cursor.at;
    } while (is_digit_text(c));
    while (c == kCarriageReturn) {
        if (++cursor.at == cursor.end) return false;
        c = *cursor.at;
        if (is_digit_text(c)) return false;
    }
    value = negative ? 0u - magnitude : magnitude;
    return true;
}

}  // namespace

StepReader::StepReader(const char* path) {
    // "rb": the text translation (dropping carriage returns, stopping at
    // Ctrl-Z) is done here, the same on every platform. "r" never creates.
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr) {
        open_error_ = errno != 0 ? errno : ENOENT;
        at_file_end_ = true;
        return;
    }
    // Our own buffer is the only one: fread then reads straight into it.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    storage_ = static_cast<unsigned char*>(std::malloc(kBufferSize));
    if (storage_ == nullptr) {
        open_error_ = ENOMEM;
        close();
        return;
    }
    data_ = storage_;
}

StepReader::StepReader(std::string_view bytes)
    : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
      end_(bytes.size()),
      at_file_end_(true) {}

StepReader::~StepReader() { close(); }

void StepReader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::free(storage_);
    storage_ = nullptr;
    data_offset_ += pos_;
    data_ = nullptr;
    pos_ = end_ = 0;
    at_file_end_ = true;
}

bool StepReader::refill() {
    if (at_file_end_) return false;
    data_offset_ += end_;
    pos_ = end_ = 0;
    errno = 0;
    std::size_t got = std::fread(storage_, 1, kBufferSize, file_);
    if (got == 0) {
        if (std::ferror(file_)) read_error_ = errno != 0 ? errno : EIO;
        at_file_end_ = true;
        return false;
    }
    end_ = got;
    return true;
}

// A record with any whitespace around its numbers, read straight from the
// buffer without a call per character: what the compact path leaves. It
// takes the record only when the buffer holds all of it and the character
// that ends its trailing whitespace, so that nothing can continue it in the
// next buffer; otherwise it changes nothing and returns false, and the
// careful path reads the record. Carriage returns in whitespace are skipped
// as the careful path drops them; a Ctrl-Z stops the whitespace as the end
// of data would.
[[gnu::always_inline]] inline bool StepReader::read_plain_record(StepRecord& record) {
    if (end_ - pos_ < 4) return false;
    PlainCursor cursor{data_ + pos_, data_ + end_};
    std::uint32_t distance = 0;
    std::uint32_t turn = 0;
    if (!skip_plain_whitespace(cursor) || !read_plain_number(cursor, distance)) return false;
    if (*cursor.at != ',') return false;
    ++cursor.at;
    if (!skip_plain_whitespace(cursor) || !read_plain_number(cursor, turn)) return false;
    if (!skip_plain_whitespace(cursor)) return false;

    record.distance = static_cast<std::int32_t>(distance);
    record.turn = static_cast<std::int32_t>(turn);
    pos_ = static_cast<std::size_t>(cursor.at - data_);
    if (cursor.line_feeds != 0) {
        line_ += cursor.line_feeds;
        line_start_ = data_offset_ + static_cast<std::uint64_t>(cursor.line_start - data_);
    }
    return true;
}

// The next character of the translated text, or kEnd. Carriage returns
// are consumed here, so no other step ever sees one. A Ctrl-Z is left in
// place: the data ends there for good.
int StepReader::peek() {
    for (;;) {
        if (pos_ == end_ && !refill()) return kEnd;
        unsigned char c = data_[pos_];
        if (c == kCarriageReturn) {
            ++pos_;
            continue;
        }
        if (c == kCtrlZ) return kEnd;
        return c;
    }
}

void StepReader::advance() { ++pos_; }

void StepReader::skip_whitespace() {
    for (;;) {
        int c = peek();
        if (is_blank(c)) {
            advance();
        } else if (c == '\n') {
            advance();
            ++line_;
            line_start_ = data_offset_ + pos_;
        } else {
            return;
        }
    }
}

// An optional sign, then one or more decimal digits. The value is built up
// modulo 2^32, which is the written number reduced modulo 2^32 whatever its
// length. Unsigned arithmetic, so the wrap is defined.
bool StepReader::read_number(std::int32_t& value) {
    int c = peek();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        advance();
        c = peek();
    }
    if (!is_digit(c)) return false;
    std::uint32_t magnitude = 0;
    do {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(c - '0');
        advance();
        c = peek();
    } while (is_digit(c));
    if (negative) magnitude = 0u - magnitude;
    value = static_cast<std::int32_t>(magnitude);
    return true;
}

StepResult StepReader::failure(int fields, Expected expected) {
    StepResult result;
    result.where = position();
    if (read_error_ != 0 && peek() == kEnd) {
        result.status = StepStatus::read_error;
        result.error_number = read_error_;
        return result;
    }
    result.status = StepStatus::malformed;
    result.fields_converted = fields;
    result.expected = expected;
    return result;
}

#if defined(WALK_WIDE_CHUNKS)
namespace {

// next_steps compiled for processors with AVX2 and BMI2.
[[WALK_WIDE_CHUNKS_TARGET]] std::size_t next_steps_wide(StepReader& reader, StepRecord* records,
                                                        std::size_t capacity) {
    return reader.next_steps_classified(records, capacity, WideChunkClassifier{});
}

}  // namespace
#endif

std::size_t StepReader::next_steps(StepRecord* records, std::size_t capacity) {
#if defined(WALK_WIDE_CHUNKS)
    if (processor_has_wide_chunks()) return next_steps_wide(*this, records, capacity);
#endif
    return next_steps_classified(records, capacity, ChunkClassifier{});
}

// The records the compact path leaves: first the plain path, then, when
// the record straddles the buffer's end or breaks the pattern, the careful
// path, a character at a time.
StepResult StepReader::next_step_slowly(StepRecord& record) {
    if (read_plain_record(record)) return record_read();
    skip_whitespace();
    if (peek() == kEnd) {
        StepResult result = failure(0, Expected::nothing);
        if (result.status != StepStatus::read_error) result.status = StepStatus::end_of_data;
        return result;
    }
    if (!read_number(record.distance)) return failure(0, Expected::distance_digits);
    if (peek() != ',') return failure(1, Expected::comma);
    advance();
    skip_whitespace();
    if (!read_number(record.turn)) return failure(1, Expected::turn_digits);
    skip_whitespace();
    return record_read();
}

}  // namespace walk
