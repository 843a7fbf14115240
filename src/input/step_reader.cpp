#include "input/step_reader.hpp"

#include <cerrno>
#include <cstdlib>

#include "input/read_ahead.hpp"
#include "platform/system_error.hpp"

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
    // Binary: the text translation (dropping carriage returns, stopping at
    // Ctrl-Z) is done here, the same on every platform.
    errno = 0;
    clear_windows_error();
    file_ = open_input_file(path);
    if (file_ == kNoInputFile) {
        open_error_ = errno != 0 ? errno : ENOENT;
        open_windows_error_ = last_windows_error();
        at_file_end_ = true;
        return;
    }
    owns_file_ = true;
    make_buffer();
}

StepReader::StepReader(std::FILE* open_stream) : file_(input_file_of_stream(open_stream)) {
    if (file_ == kNoInputFile) {
        open_error_ = EBADF;
        at_file_end_ = true;
        return;
    }
    make_buffer();
}

// The buffer the file is read into; without one the reader is closed, and
// says so as a failed open.
void StepReader::make_buffer() {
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
    // The thread stops before the file it reads is closed.
    ahead_.reset();
    wants_read_ahead_ = false;
    if (file_ != kNoInputFile && owns_file_) close_input_file(file_);
    file_ = kNoInputFile;
    std::free(storage_);
    storage_ = nullptr;
    data_offset_ += pos_;
    data_ = nullptr;
    pos_ = end_ = 0;
    at_file_end_ = true;
}

// Reading ahead starts after the reader's own fourth read, the first
// 256 KiB of a file, whose reads then overlap the parsing of that one.
constexpr unsigned kReadsBeforeReadingAhead = 4;

bool StepReader::refill() {
    if (at_file_end_) return false;
    data_offset_ += end_;
    pos_ = end_ = 0;
    if (ahead_ != nullptr) {
        if (take_piece_read_ahead()) return end_ != 0;
        // Stopped, and every piece taken: the file stands after the last.
        ahead_.reset();
    }
    data_ = storage_;
    // One read: what a pipe or a terminal has now, never a wait for more.
    const bool got = read_into_buffer(0).bytes != 0;
    if (got && wants_read_ahead_ && ++reads_before_ahead_ == kReadsBeforeReadingAhead) start_reading_ahead();
    return got;
}

// Once a reader: whether or not the thread starts, it is not tried again.
void StepReader::start_reading_ahead() {
    wants_read_ahead_ = false;
    std::uint64_t size = 0;
    if (!owns_file_ || copy_ != nullptr || storage_ == nullptr || !is_regular_input_file(file_, size)) return;
    const std::uint64_t read = data_offset_ + end_;
    if (size < read || size - read < least_left_to_read_ahead_) return;
    ahead_ = ReadAhead::start(file_, kBufferSize);
}

// The next piece the thread read, in place of a read of the reader's own.
bool StepReader::take_piece_read_ahead() {
    ReadAhead::Piece piece;
    if (!ahead_->take(piece)) return false;
    data_ = piece.bytes;
    if (piece.got.bytes == 0) {
        read_error_ = piece.got.error_number;
        read_windows_error_ = piece.windows_error;
        at_file_end_ = true;
        return true;
    }
    if (copy_ != nullptr) copy_(copy_context_, piece.bytes, piece.got.bytes);
    end_ = piece.got.bytes;
    return true;
}

void StepReader::stop_reading_ahead() {
    wants_read_ahead_ = false;
    if (ahead_ != nullptr) ahead_->stop();
}

// One read into the buffer from `at` on, which becomes its end; at the end
// of the file or on an error the reader is at its end for good.
InputRead StepReader::read_into_buffer(std::size_t at) {
    clear_windows_error();
    const InputRead got = read_input_file(file_, storage_ + at, kBufferSize - at);
    if (got.bytes == 0) {
        read_error_ = got.error_number;
        if (read_error_ != 0) read_windows_error_ = last_windows_error();
        at_file_end_ = true;
        return got;
    }
    if (copy_ != nullptr) copy_(copy_context_, storage_ + at, got.bytes);
    end_ = at + got.bytes;
    return got;
}

// At the file's start, while the bytes in hand are the first of a
// byte-order mark but not all three (a pipe may give them one read at a
// time), reads on after them: whether the file starts with the mark must
// not hang on how its reads were split.
void StepReader::hold_whole_byte_order_mark() {
    static constexpr unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    // Only the reader's own buffer, at the start, can take more bytes.
    if (storage_ == nullptr || data_ != storage_ || data_offset_ != 0 || pos_ != 0) return;
    for (;;) {
        if (end_ >= 3 || at_file_end_) return;
        for (std::size_t i = 0; i < end_; ++i) {
            if (data_[i] != kMark[i]) return;
        }
        read_into_buffer(end_);
    }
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
            pass_line_feed();
        } else {
            return;
        }
    }
}

// The same, but only through the bytes already read: past the end of the
// buffer there may be nothing yet, and no later record needs what is there.
void StepReader::skip_whitespace_in_hand() {
    while (pos_ != end_) {
        const unsigned char c = data_[pos_];
        if (is_blank(c) || c == kCarriageReturn) {
            advance();
        } else if (c == '\n') {
            pass_line_feed();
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

// Whether the file's first three bytes, not yet taken, are a UTF-8
// byte-order mark; hold_whole_byte_order_mark has read them all in when
// the file has them. Nothing is taken, so every later call says the same.
bool StepReader::at_byte_order_mark() const {
    return data_offset_ + pos_ == 0 && end_ - pos_ >= 3 && data_[pos_] == 0xEF && data_[pos_ + 1] == 0xBB &&
           data_[pos_ + 2] == 0xBF;
}

StepResult StepReader::failure(int fields, Expected expected) {
    StepResult result;
    result.where = position();
    if (read_error_ != 0 && peek() == kEnd) {
        result.status = StepStatus::read_error;
        result.error_number = read_error_;
        result.windows_error = read_windows_error_;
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
    if (!read_number(record.distance)) {
        hold_whole_byte_order_mark();
        StepResult result = failure(0, Expected::distance_digits);
        if (at_byte_order_mark()) result.status = StepStatus::byte_order_mark;
        return result;
    }
    if (peek() != ',') return failure(1, Expected::comma);
    advance();
    skip_whitespace();
    if (!read_number(record.turn)) return failure(1, Expected::turn_digits);
    // Nothing after the terminator is read: a writer that keeps the file
    // open after it must not hold the walk back.
    if (is_terminator(record)) {
        skip_whitespace_in_hand();
    } else {
        skip_whitespace();
    }
    return record_read();
}

}  // namespace walk
