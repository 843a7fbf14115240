#include "input/step_reader.hpp"

#include <cerrno>
#include <cstdlib>

namespace walk {
namespace {

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The whitespace of the pattern, less the carriage return, which never
// reaches the pattern, and the line feed, which the caller counts.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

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
    owns_file_ = true;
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

StepReader::StepReader(std::FILE* open_stream) : file_(open_stream) {
    // The stream may have been read or written already, so its buffering
    // stays as it is: setvbuf is only allowed before the first use.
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
    if (file_ != nullptr && owns_file_) std::fclose(file_);
    file_ = nullptr;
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

// One record, a character at a time through peek, which refills the
// buffer and drops carriage returns.
StepResult StepReader::next_step(StepRecord& record) {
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
