#pragma once

// A second thread that reads a regular file ahead of its StepReader, into a
// small ring of pieces that the reader then parses where they lie. The
// copy out of the system's cache of the file (about 0.9 ms of a
// 2,000,000-record walk of 15 MB, on the machine measured) then runs beside
// the walk instead of stopping it once every 64 KiB. Only a regular file:
// its reads do not wait for a writer as a pipe's do, so reading ahead
// changes nothing another program sees.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/input_file.hpp"

namespace walk {

class ReadAhead {
public:
    static constexpr std::size_t kPieces = 4;

    // A piece as the thread read it: `got` as read_input_file answered,
    // and on Windows the system's own code of a failed read.
    struct Piece {
        const unsigned char* bytes = nullptr;
        InputRead got;
        std::uint32_t windows_error = 0;
    };

    // Starts a thread that reads `file` from where it stands, `piece_bytes`
    // a read. Null when there is no memory or no thread to be had, or
    // where sleeps cannot be made to wake on time (FineSleeps): then
    // nothing has been read.
    static std::unique_ptr<ReadAhead> start(int file, std::size_t piece_bytes);

    // Stops the thread, after the read it is doing, and joins it.
    ~ReadAhead();

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next piece in the file's order, waiting for it if need be; the
    // piece taken before may then be read into again. A piece of no bytes
    // is the end of the file or a failed read; the thread reads no more
    // after it. Answers false once the thread has stopped (stop(), or a
    // thread that kept the reader waiting too often, see read_ahead.cpp)
    // and every piece it read has been taken: the file then stands just
    // after the last of them.
    bool take(Piece& piece);

    // Asks the thread to stop after the read it is doing, and waits until it
    // has. The pieces it read are still taken, in order.
    void stop();

    // How many threads have been started, since the process started, and
    // how many of them are running now: for the tests, which check that
    // reading ahead is taken, and that a stop stops it.
    static std::uint64_t threads_started();
    static std::uint64_t threads_running();

private:
    // A slot of the ring, on cache lines of its own: its piece, and whether
    // the piece is there to take (set by the thread) or taken and done
    // with (cleared by the reader).
    struct alignas(64) Slot {
        std::atomic<std::uint32_t> ready{0};
        Piece piece;
    };

    ReadAhead(int file, std::size_t piece_bytes, std::unique_ptr<unsigned char[]> bytes);
    void read_pieces();

    const int file_;
    const std::size_t piece_bytes_;
    const std::unique_ptr<unsigned char[]> bytes_;  // kPieces pieces of piece_bytes_
    Slot slots_[kPieces];
    std::uint64_t taken_ = 0;  // pieces taken, by the reader; the last is in use
    std::uint64_t late_ = 0;   // pieces the reader slept for, past the first
    alignas(64) std::atomic<std::uint32_t> stopping_{0};  // asked to stop, by the reader
    std::atomic<std::uint32_t> finished_{0};              // set by the thread, after its last piece
    std::thread thread_;
};

}  // namespace walk
