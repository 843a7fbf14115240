#pragma once

// input: the step file's records. StepRecord is one instruction; StepReader
// reads them from the file (or from bytes in memory) in one pass and in
// constant memory, and StepResult says how each call ended and where. The
// reader's own path is the general one: any whitespace, carriage returns,
// Ctrl-Z, refills of the buffer, and every fault with its position. The
// usual records are taken faster straight from the reader's buffer by
// input/fast/, which builds on this room; a long regular file may be read
// ahead by a second thread (read_ahead.hpp). This room uses platform/: the
// file itself (platform/input_file.hpp), the system's own codes of a
// failed open or read (platform/system_error.hpp), and sleeps that wake on
// time (platform/fine_sleeps.hpp).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "input/step_record.hpp"
#include "input/step_result.hpp"
#include "platform/input_file.hpp"

namespace walk {

class ReadAhead;

// Reads "distance,turn" records from a text stream, one record per call to
// next_step, a character at a time.
//
// A refill of the buffer takes what one read of the file gives, so the
// reader goes on with whatever has arrived, and it never reads ahead of the
// record it is asked for: after the terminating 0,0 record it takes only
// the whitespace already in hand. A program that writes the records into a
// pipe and waits for the walk's answer before closing it gets its answer.
// (Only a regular file the reader opened itself may be read ahead, when
// the caller asks: read_ahead below.)
//
// The text is translated before the pattern sees it: every carriage return
// is dropped wherever it stands, and the first Ctrl-Z ends the data. Numbers
// are decimal; their value is the written number reduced modulo 2^32.
//
// The fast path (see walk/record_loop.hpp) reads the usual records from
// unread_text() and moves past them with skip_usual_lines; next_step then
// goes on from where it stopped.
class StepReader {
public:
    // Opens `path` read-only. It never creates the file. Check open_error().
    explicit StepReader(const char* path);
    // Reads from a stream the caller has opened (standard input, a spooled
    // copy), through its descriptor, from where the stream stands (a stream
    // that cannot seek, such as a pipe, must hold nothing read ahead). The
    // caller keeps it open while the reader lives and closes it; the reader
    // never does.
    explicit StepReader(std::FILE* open_stream);
    // Reads records from bytes held in memory; the caller keeps them alive.
    explicit StepReader(std::string_view bytes);
    ~StepReader();

    StepReader(const StepReader&) = delete;
    StepReader& operator=(const StepReader&) = delete;

    // errno of a failed open, or 0 when the reader is ready.
    int open_error() const { return open_error_; }
    // On Windows, the Win32 error behind open_error(), where there is one.
    std::uint32_t open_windows_error() const { return open_windows_error_; }

    StepResult next_step(StepRecord& record);

    // The bytes read from the file and not yet taken, untranslated: they may
    // hold carriage returns and Ctrl-Z, which the fast path refuses. Nothing
    // is read from the file for them.
    const unsigned char* unread_text() const { return data_ + pos_; }
    std::size_t unread_bytes() const { return end_ - pos_; }

    // Moves past the first `bytes` of unread_text(), which hold `lines` whole
    // lines of usual records (no carriage return or Ctrl-Z among them), the
    // last of them ending the run.
    void skip_usual_lines(std::size_t bytes, std::uint64_t lines) {
        pos_ += bytes;
        line_ += lines;
        line_start_ = data_offset_ + pos_;
    }

    // Where the next record starts: after a record, the position next_step
    // reports with it.
    TextPosition position() const {
        std::uint64_t offset = data_offset_ + pos_;
        return TextPosition{line_, offset - line_start_ + 1};
    }

    // What next_step answers for the record it has just read; after the fast
    // path, the answer for the last record it took.
    StepResult record_read() const {
        StepResult result;
        result.status = StepStatus::record;
        result.fields_converted = 2;
        result.where = position();
        return result;
    }

    // Releases the file early; later reads see the end of the data.
    void close();

    // Hands every block read from the file to `copy` as it arrives, before
    // any of it is taken: a copy of exactly what the reader has read, which
    // ends where the reading ended (after the terminator's read, or at the
    // first fault), however much more the file holds.
    using ReadCopier = void (*)(void* context, const unsigned char* bytes, std::size_t count);
    void copy_reads_to(ReadCopier copy, void* context) {
        copy_ = copy;
        copy_context_ = context;
    }

    // A thread pays for its start only over a long file: whole walks of
    // right angles, against no thread, 300 KB 1.03 ms, then 1.13; 3 MB
    // 3.02, then 3.17; 4.5 MB 3.99, then 4.09; 7.5 MB 6.08, then 5.88; 15
    // MB 12.0, then 11.1.
    static constexpr std::uint64_t kBytesLeftWorthReadingAhead = std::uint64_t{8} << 20;

    // After the reader's own next four reads, where the file is a regular
    // one that this reader opened, with at least `least_left` bytes left
    // to read then, and no copy of the reads is asked for: a second thread
    // reads it ahead, a buffer at a time (input/read_ahead.hpp), and the
    // reader parses each buffer where that thread read it. Once a reader:
    // a thread not started then, or stopped, is not tried again. A thread
    // that keeps the reader waiting (a busy machine) is stopped. Whatever
    // the file, the records, their positions and every failure are the
    // same; a failed read ahead of the records taken is never reported.
    // For a walk on one thread: a caller that starts threads of its own
    // stops it first (stop_reading_ahead), so that the processors go to
    // those.
    void read_ahead(std::uint64_t least_left = kBytesLeftWorthReadingAhead) {
        wants_read_ahead_ = true;
        least_left_to_read_ahead_ = least_left;
    }
    // Stops the thread, if one reads ahead: the buffers it read are taken
    // first, in order, and then the reader reads for itself again.
    void stop_reading_ahead();

private:
    static constexpr int kEnd = -1;
    // Large enough that refills and the records cut by a buffer's edge are
    // rare; small enough to keep the whole program within a few MiB.
    static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

    void make_buffer();
    int peek();
    void advance() { ++pos_; }
    // Moves past a line feed: the next line starts after it.
    void pass_line_feed() {
        advance();
        ++line_;
        line_start_ = data_offset_ + pos_;
    }
    bool refill();
    void start_reading_ahead();
    bool take_piece_read_ahead();
    InputRead read_into_buffer(std::size_t at);
    void hold_whole_byte_order_mark();
    void skip_whitespace();
    bool read_number(std::int32_t& value);
    void skip_whitespace_in_hand();
    StepResult failure(int fields, Expected expected);
    bool at_byte_order_mark() const;

    int file_ = kNoInputFile;
    bool owns_file_ = false;  // opened here, so closed here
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
    std::uint32_t read_windows_error_ = 0;
    std::uint32_t open_windows_error_ = 0;
    ReadCopier copy_ = nullptr;
    void* copy_context_ = nullptr;
    bool wants_read_ahead_ = false;
    std::uint64_t least_left_to_read_ahead_ = 0;
    unsigned reads_before_ahead_ = 0;  // the reader's own reads since read_ahead
    std::unique_ptr<ReadAhead> ahead_;  // the thread reading ahead, while one does
};

}  // namespace walk
