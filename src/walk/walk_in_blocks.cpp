#include "walk/walk_in_blocks.hpp"

// The walk in blocks, whole. A block's records go through four stages
// (block_stages.hpp), and only the last waits for the block before it:
//
//   1. read      the records, a block of arrays from the reader's buffer,
//                and their headings (a running sum of the turns);
//   2. look up   the directions the cache holds; the rest are listed,
//                with their angles;
//   3. compute   the listed directions, in batches of kDirectionBatch, in
//                vector lanes;
//   4. walk      the products and the two chains of roundings, x and y,
//                each step waiting for the one before. The products run
//                beside the chains, in the units the chains leave idle,
//                and so does stage 3 of the next block: while this thread
//                walks block n, it computes a batch of block n+1 with
//                every stretch of kDirectionBatch records (on x87 the two
//                run side by side; walk_block_beside). (On the
//                integer-only arithmetic, the worker makes the products of
//                a block whose directions were all found, after stage 2,
//                when it would otherwise wait for its next block: there
//                they cost about half the chains.)
//
// Which walks come here, and when, is follow_steps_classified's choice
// (walk.cpp): those that keep missing the cache, after their first pieces.
//
// On two threads (once the walk has gone some blocks alone: a thread's start
// pays only over a long walk, see kGivingWayByClock), a worker runs stages 1
// and 2 for block n+1 while this thread walks block n, through a ring of
// kRingBlocks blocks, so memory stays flat whatever the walk's length. Stage
// 3 is shared by need, each batch claimed with one atomic add: this thread
// takes the next block's batches beside the chains of the block it walks,
// once the worker has published it, and then any batch still unclaimed of
// the block it is about to walk, and walks that block once every batch is
// done; the worker reads on while it can, and only when the ring is full,
// which means it is ahead, claims batches of the oldest blocks it
// published instead of waiting. So whichever thread has less to do takes
// more of the directions. The worker waits for this thread only for a free
// block; this thread waits for the worker to publish a block and to finish
// the batches it took. The cache belongs to the worker alone: it teaches the
// cache a block's computed directions when the block comes back free, all of
// them done by then.
//
// Reading ends at the terminator or at a failure; that block is the last
// the worker publishes, and this thread walks the records before the
// failure before it reports it, as the walk one record at a time does.
//
// Two threads pay only while both run at once. When the processors are
// busy with other work, each thread runs by turns, every hand-over waits for
// the scheduler, and two threads take two to four times as long as one
// (measured on a loaded machine). So both threads read the clock on every
// wait that outlasts a short spin. In a window of blocks each thread works
// for the window's time less its waits, and one thread doing both jobs
// would take the sum of the two; so once the two waits together outlast
// the window, two threads no longer pay, and this thread, which walks,
// asks the worker to stop. (A thread the host merely holds back, as a
// shared virtual machine does now and then, does not wait: only the other
// one does, and that alone does not end the two threads.) The first window
// opens once the worker has published its first block, so that its start
// is not taken for a busy machine. The worker stops at the next block it
// would read; this thread walks the blocks published before that, and
// then goes on alone, a block at a time, for a while (longer after each
// failed try), and then tries two threads again. Two threads whose waits
// together do not outlast the window, but that take more than nine tenths
// of the time one thread took for as many blocks in its last stint alone
// (slower_than_alone), run on processors far apart on a shared host, most
// likely: one waits for the other, not both by turns. The worker then
// evicts from every cache the lines of each block it is about to fill
// (evict_walked_lines), for the rest of the stint, and if the next window
// is no faster they give way too; where nothing can be evicted (all but
// x86-64), they give way at once (judge_window). That pace is a past one:
// a walk that goes from finding its directions to computing them may give
// way for a while when it need not, until its next try.
//
// On one thread (one usable processor, or no thread to be had) the same
// stages run in turn, two blocks at a time: block n+1 is read and looked
// up, and its directions computed beside the chains of block n.

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "arith/extended_precision_scope.hpp"
#include "platform/cache_lines.hpp"
#include "platform/fine_sleeps.hpp"
#include "walk/block_stages.hpp"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace walk {

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t kRingBlocks = 4;

std::atomic<std::uint64_t> hand_over_count{0};
std::atomic<std::uint64_t> worker_start_count{0};
std::atomic<std::uint64_t> evicted_block_count{0};

// What a block of the ring holds, as the threads hand it over.
enum : std::uint32_t {
    kBlockFree = 0,  // the worker may fill it
    kBlockRead = 1,  // read, looked up and published; batches open
};

struct alignas(64) BlockSignals {
    std::atomic<std::uint32_t> state{kBlockFree};
    std::atomic<std::uint32_t> next_batch{0};
    std::atomic<std::uint32_t> batches_done{0};
};

// What the worker reads from and writes to as it goes, beside the blocks:
// on cache lines of their own, away from this thread's stack, which the
// walk writes as it goes, so that no line is written by both threads.
struct alignas(64) WorkerState {
    StepReader* reader;
    DirectionCache* cache;
    std::int32_t heading;
    bool last_turn_in_band;
};

// How this thread asks the worker to stop, and how the worker answers.
struct alignas(64) WorkerStop {
    std::atomic<std::uint32_t> asked{0};    // set by this thread
    std::atomic<std::uint32_t> stopped{0};  // set by the worker, after blocks_published
    std::size_t blocks_published = 0;       // how many blocks it published in all
};

// Whether the worker evicts a block's lines from every cache before it
// fills the block again (see evict_walked_lines): set by this thread, read
// by the worker before each block. On a line of its own.
struct alignas(64) WorkerAdvice {
    std::atomic<std::uint32_t> evict{0};
};

// How long the worker has waited for a free block, in all, past its spin:
// written by the worker after each such wait, read by this thread once a
// window. On a line of its own.
struct alignas(64) WorkerWaits {
    std::atomic<Clock::rep> ticks{0};
};

struct BlockRing {
    BlockSignals signals[kRingBlocks];
    WorkerState worker;
    WorkerStop stop;
    WorkerWaits worker_waits;
    WorkerAdvice advice;
    bool fine_sleeps = false;  // set before the worker starts; read by both
    StepBlock blocks[kRingBlocks];
};

// When two threads give way to one, and for how long. The window is long
// enough that a short hold-up of either thread weighs little in it.
struct GivingWay {
    std::size_t window_blocks;         // blocks this thread walks between two readings of the clock
    std::size_t first_solo_blocks;     // blocks walked alone after the first time two gave way
    std::size_t most_solo_blocks;      // the most, after doubling at each failed try
    bool every_window;                 // give way whatever the clock says: for tests
    std::size_t blocks_before_worker;  // blocks walked alone before the first worker starts
    bool evict_from_the_start;         // the worker evicts walked lines from its first block: for tests
};

// A worker costs about a millisecond to start on the machine measured (a
// thread, and the ring's few hundred KiB of fresh pages), and pays for it only
// over a long walk: walks of int32's random headings ran faster on two
// threads from about 128,000 records, walks of degrees' only from about
// 500,000 (whole processes, best of 11 to 15 runs). So the first 64
// blocks, 131,072 records, go on one thread.
inline constexpr GivingWay kGivingWayByClock{16, 64, 2048, false, 64, false};
// For tests that must see two threads in a short walk: a worker from the
// first block.
inline constexpr GivingWay kGivingWayFromTheStart{16, 64, 2048, false, 0, false};
// Tests see many hand-overs in a short walk: two threads give way after
// every second block, where the worker has read from none to all of the
// ring's blocks ahead, as the threads happen to run; then one block alone.
// The worker evicts the lines it fills, so that the tests see that way too.
inline constexpr GivingWay kGivingWayAlways{2, 1, 1, true, 0, true};

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
    _mm_pause();
#endif
}

// Waits until `ready()`: a short spin first, since the other thread is
// usually about to get there; then short sleeps. Measured on a shared
// virtual machine, whose two processors took turns on the host more than
// they seemed to: a thread that kept its processor busy while it waited
// (spinning, or giving up turns that no other thread of the machine
// wanted) slowed the other, and one that slept long (50 microseconds and
// the system's slack, against some 35 for a block) kept the other waiting
// in its turn; either way two threads gave way to one in most walks of a
// million records on the quiet machine. With sleeps of 10 microseconds
// that wake on time (FineSleeps), none did. Where sleeps cannot be made to
// wake on time, turns are given up first, and the sleeps are longer. A
// wait past a millisecond is no hand-over between two busy threads (the
// input has stalled, say, a pipe whose writer is slow): it sleeps a
// millisecond at a time. Polling, not std::atomic::wait: where the
// standard library has no futex to build that wait on (GCC 12's on
// Windows), its wait can miss the notification, and both threads then
// sleep for good. Answers how long it waited past the spin: a wait within
// the spin is the usual rhythm of two threads, not worth reading the clock
// for.
template <typename Ready>
Clock::duration poll_until(bool fine_sleeps, Ready ready) {
    constexpr int kSpins = 256;
    constexpr auto kLongWait = std::chrono::milliseconds(1);
    for (int round = 0; round < kSpins; ++round) {
        if (ready()) return Clock::duration::zero();
        pause_briefly();
    }
    const Clock::time_point past_spin = Clock::now();
    const int yields = fine_sleeps ? 0 : 64;
    for (int round = 0; round < yields; ++round) {
        if (ready()) return Clock::now() - past_spin;
        std::this_thread::yield();
    }
    const Clock::duration short_sleep = std::chrono::microseconds(fine_sleeps ? 10 : 50);
    for (;;) {
        const Clock::duration waited = Clock::now() - past_spin;
        if (ready()) return waited;
        std::this_thread::sleep_for(waited < kLongWait ? short_sleep : Clock::duration(kLongWait));
    }
}

Clock::duration wait_until(bool fine_sleeps, const std::atomic<std::uint32_t>& value, std::uint32_t wanted) {
    return poll_until(fine_sleeps, [&value, wanted] { return value.load(std::memory_order_acquire) == wanted; });
}

// Claims the next batch of a published block, into `batch`; answers false
// when every batch had been claimed. A block is freed only once all its
// batches are done, so a batch claimed is never of a freed block.
bool claim_batch(const StepBlock& block, BlockSignals& signals, std::uint32_t& batch) {
    const auto batches = static_cast<std::uint32_t>(direction_batch_count(block));
    if (signals.next_batch.load(std::memory_order_relaxed) >= batches) return false;
    batch = signals.next_batch.fetch_add(1, std::memory_order_relaxed);
    return batch < batches;
}

// Claims the next batch of a published block and computes it; answers
// false when every batch had been claimed.
bool take_one_batch(StepBlock& block, BlockSignals& signals) {
    std::uint32_t batch = 0;
    if (!claim_batch(block, signals, batch)) return false;
    compute_direction_batch(block, batch);
    signals.batches_done.fetch_add(1, std::memory_order_release);
    return true;
}

// Computes batches of the published block until none is left unclaimed.
void take_direction_batches(StepBlock& block, BlockSignals& signals) {
    while (take_one_batch(block, signals)) {
    }
}

// For the worker, about to fill block n: one batch of the oldest block it
// has published that this thread has not yet freed (this thread walks them
// in order, and waits for the oldest first). Answers false when none has a
// batch left. The worker alone writes blocks, so each slot holds block m
// or has been freed.
bool take_one_earlier_batch(BlockRing& ring, std::size_t n) {
    for (std::size_t m = n >= kRingBlocks ? n - kRingBlocks : 0; m < n; ++m) {
        BlockSignals& signals = ring.signals[m % kRingBlocks];
        if (signals.state.load(std::memory_order_acquire) != kBlockRead) continue;
        if (take_one_batch(ring.blocks[m % kRingBlocks], signals)) return true;
    }
    return false;
}

// Walks block n of the ring, its directions all done, and computes the
// next block's batches beside its chains, a batch a stretch, while that
// block has batches left unclaimed: it is published once the worker has
// read it, which is usually long before.
Position walk_beside_next_block(BlockRing& ring, std::size_t n, Position position) {
    const StepBlock& block = ring.blocks[n % kRingBlocks];
    BlockSignals& next_signals = ring.signals[(n + 1) % kRingBlocks];
    StepBlock& next = ring.blocks[(n + 1) % kRingBlocks];
    bool next_has_batches = true;
    for (std::size_t first = 0; first < block.count; first += kDirectionBatch) {
        const std::size_t count = std::min(kDirectionBatch, block.count - first);
        std::uint32_t batch = 0;
        StepBlock* beside = nullptr;
        if (next_has_batches && next_signals.state.load(std::memory_order_acquire) == kBlockRead) {
            next_has_batches = claim_batch(next, next_signals, batch);
            if (next_has_batches) beside = &next;
        }
        position = walk_block_beside(block, first, count, position, beside, batch);
        if (beside != nullptr) next_signals.batches_done.fetch_add(1, std::memory_order_release);
    }
    return position;
}

// Stages 1 and 2 of a block.
void read_and_look_up(StepReader& reader, StepBlock& block, const DirectionCache* cache, std::int32_t& heading,
                      bool& last_turn_in_band) {
    read_block(reader, block);
    heading = find_headings(block, heading);
    look_up_directions(block, cache, last_turn_in_band);
}

// The lines of a block that the walking thread read or wrote when it last
// walked it on two threads, as the block's counts still say, dropped from
// every cache. (The worker alone reads `missing`, and the turns and
// headings; after a stint alone, the walking thread had those too, which
// the worker meets in its first blocks only.) Where the two threads'
// processors lie far apart, the worker's writes to lines the other
// processor holds wait for that processor, one line after another, in
// some 400 ns each: int32's walk took 16.4 to 17.5 ns a record on two
// threads so, against 15 on one, and 10.4 to 10.9 when the worker first
// evicted the lines it was about to fill (its writes then fetch them from
// memory, many at once). Near each other, where the lines pass through
// the cache the two share, the eviction costs: 8.5 to 8.8 ns a record
// without, 9.5 to 9.7 with. So the worker evicts only when two threads
// walk no faster than one would (walk_beside_worker).
void evict_walked_lines(const StepBlock& block) {
    assert(block.count <= kBlockRecords && block.missing_count <= block.count);
    evicted_block_count.fetch_add(1, std::memory_order_relaxed);
    const std::size_t found = block.count - block.missing_count;
    evict_cache_lines(block.distance, block.count * sizeof block.distance[0]);
    evict_cache_lines(block.direction_at, block.count * sizeof block.direction_at[0]);
    evict_cache_lines(&block.directions[0], found * sizeof block.directions[0]);
    evict_cache_lines(&block.directions[kBlockRecords], block.missing_count * sizeof block.directions[0]);
    evict_cache_lines(block.missing_angle, block.missing_count * sizeof block.missing_angle[0]);
#if !defined(WALK_NATIVE_EXTENDED)
    if (block.products_made) {
        evict_cache_lines(block.x_product, block.count * sizeof block.x_product[0]);
        evict_cache_lines(block.y_product, block.count * sizeof block.y_product[0]);
    }
#endif
}

// The worker: fills the ring's blocks in turn until it has read the last,
// or until it is asked to stop.
void prepare_blocks(BlockRing& ring) {
    ExtendedPrecisionScope precision;  // the control word is the thread's own
    WorkerState& worker = ring.worker;
    for (std::size_t n = 0;; ++n) {
        if (ring.stop.asked.load(std::memory_order_acquire) != 0) {
            ring.stop.blocks_published = n;
            ring.stop.stopped.store(1, std::memory_order_release);
            return;
        }
        BlockSignals& signals = ring.signals[n % kRingBlocks];
        StepBlock& block = ring.blocks[n % kRingBlocks];
        // While the ring is full, the worker is ahead: it computes the
        // directions of the blocks this thread will walk next, rather than
        // wait. Otherwise it reads on, and leaves them to this thread. Only
        // the worker publishes blocks, so once it finds no batch left, none
        // comes until its next block: it waits for a free one.
        while (signals.state.load(std::memory_order_acquire) != kBlockFree && take_one_earlier_batch(ring, n)) {
        }
        const Clock::duration waited = wait_until(ring.fine_sleeps, signals.state, kBlockFree);
        if (waited != Clock::duration::zero()) {
            ring.worker_waits.ticks.fetch_add(waited.count(), std::memory_order_relaxed);
        }
        if (n >= kRingBlocks && worker.cache != nullptr) remember_missing_directions(block, *worker.cache);
        if (ring.advice.evict.load(std::memory_order_relaxed) != 0) evict_walked_lines(block);
        read_and_look_up(*worker.reader, block, worker.cache, worker.heading, worker.last_turn_in_band);
        // The products, where the arithmetic makes them ahead, only when
        // the worker would wait for its next block anyway: while it is
        // behind, this thread makes them with its chains. (Always made
        // here, they kept the worker behind on walks that find every
        // direction: the integer-only walk of right angles took 15 to 19
        // ns a record, this thread waiting a third of the time.)
        if (ring.signals[(n + 1) % kRingBlocks].state.load(std::memory_order_acquire) != kBlockFree) {
            make_products_if_found(block);
        }
        signals.next_batch.store(0, std::memory_order_relaxed);
        signals.batches_done.store(0, std::memory_order_relaxed);
        signals.state.store(kBlockRead, std::memory_order_release);
        if (block.end != BlockEnd::more) return;
    }
}

// Joins the worker on every way out.
class WorkerThread {
public:
    explicit WorkerThread(BlockRing& ring) {
        try {
            thread_ = std::thread(prepare_blocks, std::ref(ring));
        } catch (const std::system_error&) {
            // No thread to be had: the caller walks on one.
        } catch (const std::bad_alloc&) {
            // Nor memory for its start (the thread's state): the same.
        }
    }
    ~WorkerThread() {
        if (thread_.joinable()) thread_.join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool started() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

// How long a block took on one thread, over the last stint alone: two
// threads that walk no faster give way (see walk_beside_worker). Unknown
// (the most) before any stint alone.
struct SoloPace {
    std::chrono::nanoseconds per_block = std::chrono::nanoseconds::max();
};

enum class Stint {
    finished,   // the walk is over; its stop is known
    gave_way,   // the worker stopped; the walk goes on from the progress
    no_thread,  // no worker could be started; nothing was read
};

// Two threads can be slower than one without either of them waiting: on a
// shared virtual machine, two processors that lie far apart on the host
// (another cluster of cores, another die) pass each cache line the two
// threads share in some 200 ns instead of 50, measured, and the worker,
// which writes the lines this thread reads, then reads at half its speed.
// Int32's walk took 8 to 12 ns a record on two processors near each other,
// 16 to 21 far apart, and 15 to 16 on one; far apart, with the worker
// evicting the lines it fills, 10.5 to 12.6 (the walk as the machine
// chooses, its first window before the eviction included).
bool slower_than_alone(Clock::duration window, std::size_t blocks, const SoloPace& solo) {
    return two_threads_slower_than_alone(std::chrono::duration_cast<std::chrono::nanoseconds>(window), blocks,
                                         solo.per_block);
}

// Walks the worker's blocks, in order, until the last or until the worker
// has stopped at this thread's asking.
Stint walk_beside_worker(BlockRing& ring, Position& position, StepResult& stop, const GivingWay& rule,
                         const SoloPace& solo) {
    std::size_t window_blocks = 0;
    Clock::time_point window_start = Clock::now();
    Clock::duration waited{};
    Clock::rep worker_waited_before = 0;
    bool asked = false;
    for (std::size_t n = 0;; ++n) {
        BlockSignals& signals = ring.signals[n % kRingBlocks];
        StepBlock& block = ring.blocks[n % kRingBlocks];
        bool worker_stopped_before = false;
        const Clock::duration waited_for_block = poll_until(ring.fine_sleeps, [&] {
            if (signals.state.load(std::memory_order_acquire) == kBlockRead) return true;
            worker_stopped_before =
                ring.stop.stopped.load(std::memory_order_acquire) != 0 && ring.stop.blocks_published == n;
            return worker_stopped_before;
        });
        if (worker_stopped_before) return Stint::gave_way;
        if (n == 0) {
            // The first window opens once the worker has its first block
            // out: its start (a new thread, the ring's fresh pages) is paid
            // once, and weighed in a window it would look like a busy
            // machine.
            window_start = Clock::now();
            worker_waited_before = ring.worker_waits.ticks.load(std::memory_order_relaxed);
        } else {
            waited += waited_for_block;
        }
        take_direction_batches(block, signals);
        const auto batches = static_cast<std::uint32_t>(direction_batch_count(block));
        waited += wait_until(ring.fine_sleeps, signals.batches_done, batches);
        position = walk_beside_next_block(ring, n, position);
        const BlockEnd end = block.end;
        const StepResult block_stop = block.stop;
        signals.state.store(kBlockFree, std::memory_order_release);
        if (end != BlockEnd::more) {
            stop = block_stop;
            return Stint::finished;
        }
        if (!asked && ++window_blocks == rule.window_blocks) {
            const Clock::time_point now = Clock::now();
            const Clock::rep worker_waited = ring.worker_waits.ticks.load(std::memory_order_relaxed);
            const Clock::duration both_waited = waited + Clock::duration(worker_waited - worker_waited_before);
            const bool busy = rule.every_window || both_waited > now - window_start;
            const bool slower = !busy && slower_than_alone(now - window_start, window_blocks, solo);
            // This thread alone sets the advice, so it reads its own word.
            const bool evicting = ring.advice.evict.load(std::memory_order_relaxed) != 0;
            switch (judge_window(busy, slower, evicting, can_evict_cache_lines())) {
            case WindowVerdict::go_on:
                break;
            case WindowVerdict::evict_lines:
                ring.advice.evict.store(1, std::memory_order_relaxed);
                break;
            case WindowVerdict::give_way:
                ring.stop.asked.store(1, std::memory_order_release);
                asked = true;
                break;
            }
            window_blocks = 0;
            window_start = now;
            waited = Clock::duration::zero();
            worker_waited_before = worker_waited;
        }
    }
}

// A stint on two threads: a worker is started from `progress`; when it
// gives way, `progress` is where the worker stopped reading, and the cache
// has learnt every block walked.
Stint walk_on_two_threads(BlockRing& ring, WalkProgress& progress, DirectionCache* cache, const GivingWay& rule,
                          const SoloPace& solo, StepResult& stop) {
    for (BlockSignals& signals : ring.signals) {
        signals.state.store(kBlockFree, std::memory_order_relaxed);
        signals.next_batch.store(0, std::memory_order_relaxed);
        signals.batches_done.store(0, std::memory_order_relaxed);
    }
    ring.stop.asked.store(0, std::memory_order_relaxed);
    ring.stop.stopped.store(0, std::memory_order_relaxed);
    ring.stop.blocks_published = 0;
    ring.worker_waits.ticks.store(0, std::memory_order_relaxed);
    ring.advice.evict.store(rule.evict_from_the_start && can_evict_cache_lines() ? 1 : 0, std::memory_order_relaxed);
    ring.worker.heading = progress.heading;
    ring.worker.last_turn_in_band = progress.last_turn_in_band;
    ring.worker.cache = cache;
    Stint stint = Stint::no_thread;
    {
        // Made before the worker starts, which inherits it, and kept until
        // it has been joined.
        const FineSleeps fine_sleeps;
        ring.fine_sleeps = fine_sleeps.fine();
        WorkerThread worker(ring);
        if (!worker.started()) return Stint::no_thread;
        worker_start_count.fetch_add(1, std::memory_order_relaxed);
        stint = walk_beside_worker(ring, progress.position, stop, rule, solo);
    }
    // The worker has been joined: what it left is this thread's now.
    if (stint == Stint::gave_way) {
        hand_over_count.fetch_add(1, std::memory_order_relaxed);
        progress.heading = ring.worker.heading;
        progress.last_turn_in_band = ring.worker.last_turn_in_band;
        // The worker teaches the cache a block as it takes its place back;
        // the last blocks of the ring it did not come back to.
        const std::size_t published = ring.stop.blocks_published;
        const std::size_t untaught = published < kRingBlocks ? published : kRingBlocks;
        if (cache != nullptr) {
            for (std::size_t n = published - untaught; n < published; ++n) {
                remember_missing_directions(ring.blocks[n % kRingBlocks], *cache);
            }
        }
    }
    return stint;
}

// Walks on this thread alone, to the end of the walk or for `most_blocks`
// blocks, two blocks in turn: while it walks one, it computes the next
// one's directions beside the chains, as with a worker. Answers true at the
// end of the walk; `solo` learns how long a block took.
bool walk_on_one_thread(StepReader& reader, StepBlock* const (&blocks)[2], WalkProgress& progress,
                        DirectionCache* cache, std::size_t most_blocks, SoloPace& solo, StepResult& stop) {
    if (most_blocks == 0) return false;
    const Clock::time_point start = Clock::now();
    StepBlock* walking = blocks[0];
    StepBlock* next = blocks[1];
    read_and_look_up(reader, *walking, cache, progress.heading, progress.last_turn_in_band);
    for (std::size_t batch = 0; batch < direction_batch_count(*walking); ++batch) {
        compute_direction_batch(*walking, batch);
    }
    for (std::size_t n = 1;; ++n) {
        // Taught before the next block is looked up, which may meet the
        // same headings.
        if (cache != nullptr) remember_missing_directions(*walking, *cache);
        if (walking->end != BlockEnd::more || n == most_blocks) {
            progress.position = walk_block(*walking, progress.position);
            if (walking->end == BlockEnd::more) {
                solo.per_block = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start) /
                                 static_cast<std::chrono::nanoseconds::rep>(n);
                return false;
            }
            stop = walking->stop;
            return true;
        }
        read_and_look_up(reader, *next, cache, progress.heading, progress.last_turn_in_band);
        // A full block has a stretch for every batch the next can have;
        // any batch left over (none, as blocks are read) is done after.
        std::size_t batch = 0;
        for (std::size_t first = 0; first < walking->count; first += kDirectionBatch, ++batch) {
            progress.position = walk_block_beside(*walking, first, std::min(kDirectionBatch, walking->count - first),
                                                  progress.position, next, batch);
        }
        for (; batch < direction_batch_count(*next); ++batch) compute_direction_batch(*next, batch);
        std::swap(walking, next);
    }
}

inline constexpr std::size_t kEveryBlock = static_cast<std::size_t>(-1);

}  // namespace

bool walk_in_blocks(StepReader& reader, WalkProgress& progress, DirectionCache* cache, BlockThreads threads,
                    StepResult& stop) {
    std::unique_ptr<BlockRing> ring;
    if (threads != BlockThreads::one) ring.reset(new (std::nothrow) BlockRing);
    std::unique_ptr<StepBlock[]> own_blocks;
    StepBlock* alone[2] = {nullptr, nullptr};
    if (ring) {
        ring->worker.reader = &reader;
        // Free whenever no worker runs.
        alone[0] = &ring->blocks[0];
        alone[1] = &ring->blocks[1];
    } else {
        own_blocks.reset(new (std::nothrow) StepBlock[2]);
        if (own_blocks) {
            alone[0] = &own_blocks[0];
            alone[1] = &own_blocks[1];
        }
    }
    if (alone[0] == nullptr) return false;
    const GivingWay& rule = threads == BlockThreads::two_giving_way_often ? kGivingWayAlways
                            : threads == BlockThreads::two_from_the_start ? kGivingWayFromTheStart
                                                                          : kGivingWayByClock;
    bool worker_to_be_had = ring != nullptr;
    SoloPace solo;
    if (worker_to_be_had && rule.blocks_before_worker > 0 &&
        walk_on_one_thread(reader, alone, progress, cache, rule.blocks_before_worker, solo, stop)) {
        return true;
    }
    std::size_t solo_blocks = rule.first_solo_blocks;
    for (;;) {
        if (worker_to_be_had) {
            const Stint stint = walk_on_two_threads(*ring, progress, cache, rule, solo, stop);
            if (stint == Stint::finished) return true;
            worker_to_be_had = stint == Stint::gave_way;
        }
        const std::size_t most_blocks = worker_to_be_had ? solo_blocks : kEveryBlock;
        if (walk_on_one_thread(reader, alone, progress, cache, most_blocks, solo, stop)) return true;
        solo_blocks = solo_blocks * 2 < rule.most_solo_blocks ? solo_blocks * 2 : rule.most_solo_blocks;
    }
}

WindowVerdict judge_window(bool busy, bool slower, bool evicting, bool can_evict) {
    if (busy) return WindowVerdict::give_way;
    if (!slower) return WindowVerdict::go_on;
    return !evicting && can_evict ? WindowVerdict::evict_lines : WindowVerdict::give_way;
}

bool two_threads_slower_than_alone(std::chrono::nanoseconds window, std::size_t blocks,
                                   std::chrono::nanoseconds alone_per_block) {
    if (alone_per_block == std::chrono::nanoseconds::max()) return false;
    return window.count() * 10 > alone_per_block.count() * static_cast<std::int64_t>(blocks) * 9;
}

std::uint64_t hand_overs_to_one_thread() { return hand_over_count.load(std::memory_order_relaxed); }

std::uint64_t workers_started() { return worker_start_count.load(std::memory_order_relaxed); }

std::uint64_t blocks_evicted() { return evicted_block_count.load(std::memory_order_relaxed); }

}  // namespace walk
