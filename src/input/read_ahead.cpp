#include "input/read_ahead.hpp"

#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "platform/fine_sleeps.hpp"
#include "platform/system_error.hpp"

namespace walk {

namespace {

std::atomic<std::uint64_t> thread_count{0};
std::atomic<std::uint64_t> running_count{0};

// A thread that has kept the reader waiting this many times, once past its
// first piece, and for more than one piece in eight, has no processor of
// its own (a machine busy with other work): take() stops it, and the
// reader reads for itself again once the pieces read are taken. Measured,
// with one of the two processors busy: a piece late in four, from the
// first; on a quiet machine, now and then, 3 of the 230 pieces of a 15 MB
// walk.
constexpr std::uint64_t kLatePiecesBeforeReadingAlone = 4;
constexpr std::uint64_t kPiecesALateOneMayCome = 8;

// Waits until `ready()`: the thread, for a slot the reader is done with,
// which comes about once every 40 microseconds of a walk; the reader, for
// a piece, which is there but on a slow disk or a busy machine. Polled,
// not waited for by the system: a wake-up from one processor to the other
// costs more here than it saves (right's walk took 13.1 ms so, with a
// condition variable, against 12.0 without reading ahead). The thread's
// sleeps end on time (see start); the reader's with its caller's slack.
// Answers whether it slept.
template <typename Ready>
bool poll_until(Ready ready) {
    for (int spin = 0; spin < 64; ++spin) {
        if (ready()) return false;
    }
    while (!ready()) std::this_thread::sleep_for(std::chrono::microseconds(10));
    return true;
}

}  // namespace

ReadAhead::ReadAhead(int file, std::size_t piece_bytes, std::unique_ptr<unsigned char[]> bytes)
    : file_(file), piece_bytes_(piece_bytes), bytes_(std::move(bytes)) {}

std::unique_ptr<ReadAhead> ReadAhead::start(int file, std::size_t piece_bytes) {
    // The thread sleeps while it is ahead, 10 microseconds at a time, and
    // those sleeps must end on time: it inherits a slack of a nanosecond
    // from this FineSleeps, and keeps it. Where sleeps cannot be made to
    // wake on time (all but Linux), a thread that overslept would keep the
    // walk waiting, and the file is not read ahead.
    const FineSleeps fine_sleeps;
    if (!fine_sleeps.fine()) return nullptr;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[kPieces * piece_bytes]);
    if (!bytes) return nullptr;
    std::unique_ptr<ReadAhead> ahead(new (std::nothrow) ReadAhead(file, piece_bytes, std::move(bytes)));
    if (!ahead) return nullptr;
    running_count.fetch_add(1, std::memory_order_relaxed);
    try {
        ahead->thread_ = std::thread([reader = ahead.get()] { reader->read_pieces(); });
    } catch (const std::system_error&) {
        running_count.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    } catch (const std::bad_alloc&) {
        running_count.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    thread_count.fetch_add(1, std::memory_order_relaxed);
    return ahead;
}

ReadAhead::~ReadAhead() { stop(); }

void ReadAhead::read_pieces() {
    for (std::uint64_t n = 0;; ++n) {
        Slot& slot = slots_[n % kPieces];
        bool stopping = false;
        poll_until([&] {
            stopping = stopping_.load(std::memory_order_relaxed) != 0;
            return stopping || slot.ready.load(std::memory_order_acquire) == 0;
        });
        if (stopping) break;
        unsigned char* bytes = bytes_.get() + n % kPieces * piece_bytes_;
        clear_windows_error();
        const InputRead got = read_input_file(file_, bytes, piece_bytes_);
        slot.piece = Piece{bytes, got, got.bytes == 0 && got.error_number != 0 ? last_windows_error() : 0};
        slot.ready.store(1, std::memory_order_release);
        if (got.bytes == 0) break;
    }
    finished_.store(1, std::memory_order_release);
    running_count.fetch_sub(1, std::memory_order_relaxed);
}

bool ReadAhead::take(Piece& piece) {
    // The piece taken before is done with: the thread may read into it.
    if (taken_ != 0) slots_[(taken_ - 1) % kPieces].ready.store(0, std::memory_order_release);
    Slot& slot = slots_[taken_ % kPieces];
    bool there = false;
    const bool slept = poll_until([&] {
        there = slot.ready.load(std::memory_order_acquire) != 0;
        // The thread sets finished_ only after it has published its last
        // piece: once finished_ is seen, a second look at ready is final.
        if (!there && finished_.load(std::memory_order_acquire) != 0) {
            there = slot.ready.load(std::memory_order_acquire) != 0;
            return true;
        }
        return there;
    });
    if (!there) return false;
    piece = slot.piece;
    if (slept && taken_ != 0) ++late_;
    ++taken_;
    if (late_ >= kLatePiecesBeforeReadingAlone && late_ * kPiecesALateOneMayCome > taken_) stop();
    return true;
}

void ReadAhead::stop() {
    stopping_.store(1, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

std::uint64_t ReadAhead::threads_started() { return thread_count.load(std::memory_order_relaxed); }

std::uint64_t ReadAhead::threads_running() { return running_count.load(std::memory_order_relaxed); }

}  // namespace walk
