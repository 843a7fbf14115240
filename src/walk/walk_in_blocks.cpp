#include "walk/walk_in_blocks.hpp"

// The walk in blocks, whole. A block's records go through four stages
// (block_stages.hpp), and only the last waits for the block before it:
//
//   1. read      the records, a block of arrays from the reader's buffer,
//                and their headings (a running sum of the turns);
//   2. look up   the directions the cache holds; the rest are listed;
//   3. compute   the listed directions, in batches of kDirectionBatch;
//   4. walk      the products and the two chains of roundings, x and y,
//                each step waiting for the one before. The products run
//                beside the chains, in the units the chains leave idle.
//
// Which walks come here, and when, is follow_steps_classified's choice
// (walk.cpp): those that keep missing the cache, after their first pieces.
//
// On two threads, a worker runs stages 1 and 2 for block n+1 while this
// thread walks block n, through a ring of kRingBlocks blocks, so memory
// stays flat whatever the walk's length. Stage 3 is shared: once the worker
// has published a block, both threads take its batches, each claiming the
// next with one atomic add, and this thread walks the block once every
// batch is done. The worker never waits for this thread except for a free
// block; this thread waits for the worker to publish a block and to finish
// the batches it took. The cache belongs to the worker alone: it teaches
// the cache a block's computed directions when the block comes back free,
// all of them done by then.
//
// Reading ends at the terminator or at a failure; that block is the last
// the worker publishes, and this thread walks the records before the
// failure before it reports it, as the walk one record at a time does.
//
// On one thread (one usable processor, or no thread to be had) the same
// stages run in turn, a block at a time.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "arith/extended_precision_scope.hpp"
#include "walk/block_stages.hpp"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace walk {

namespace {

inline constexpr std::size_t kRingBlocks = 4;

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

struct BlockRing {
    BlockSignals signals[kRingBlocks];
    WorkerState worker;
    StepBlock blocks[kRingBlocks];
};

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
    _mm_pause();
#endif
}

// Waits until `value` is no longer `old`: a short spin first, since the
// other thread is usually about to change it; then turns given up to other
// threads; then short sleeps. Polling, not std::atomic::wait: where the
// standard library has no futex to build that wait on (GCC 12's on Windows),
// its wait can miss the notification, and both threads then sleep for good.
std::uint32_t wait_for_change(const std::atomic<std::uint32_t>& value, std::uint32_t old) {
    constexpr int kSpins = 256;
    constexpr int kYields = 64;
    for (int round = 0;; ++round) {
        const std::uint32_t now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        if (round < kSpins) {
            pause_briefly();
        } else if (round < kSpins + kYields) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

void wait_until(const std::atomic<std::uint32_t>& value, std::uint32_t wanted) {
    std::uint32_t now = value.load(std::memory_order_acquire);
    while (now != wanted) now = wait_for_change(value, now);
}

// Computes batches of the published block until none is left unclaimed.
void take_direction_batches(StepBlock& block, BlockSignals& signals) {
    const auto batches = static_cast<std::uint32_t>(direction_batch_count(block));
    for (;;) {
        const std::uint32_t batch = signals.next_batch.fetch_add(1, std::memory_order_relaxed);
        if (batch >= batches) return;
        compute_direction_batch(block, batch);
        signals.batches_done.fetch_add(1, std::memory_order_release);
    }
}

// Stages 1 and 2 of a block.
void read_and_look_up(StepReader& reader, StepBlock& block, const DirectionCache* cache, std::int32_t& heading,
                      bool& last_turn_in_band) {
    read_block(reader, block);
    heading = find_headings(block, heading);
    look_up_directions(block, cache, last_turn_in_band);
}

// The worker: fills the ring's blocks in turn until it has read the last.
void prepare_blocks(BlockRing& ring) {
    ExtendedPrecisionScope precision;  // the control word is the thread's own
    WorkerState& worker = ring.worker;
    for (std::size_t n = 0;; ++n) {
        BlockSignals& signals = ring.signals[n % kRingBlocks];
        StepBlock& block = ring.blocks[n % kRingBlocks];
        wait_until(signals.state, kBlockFree);
        if (n >= kRingBlocks && worker.cache != nullptr) remember_missing_directions(block, *worker.cache);
        read_and_look_up(*worker.reader, block, worker.cache, worker.heading, worker.last_turn_in_band);
        signals.next_batch.store(0, std::memory_order_relaxed);
        signals.batches_done.store(0, std::memory_order_relaxed);
        signals.state.store(kBlockRead, std::memory_order_release);
        take_direction_batches(block, signals);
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

StepResult walk_on_two_threads(BlockRing& ring, Position& position) {
    for (std::size_t n = 0;; ++n) {
        BlockSignals& signals = ring.signals[n % kRingBlocks];
        StepBlock& block = ring.blocks[n % kRingBlocks];
        wait_until(signals.state, kBlockRead);
        take_direction_batches(block, signals);
        wait_until(signals.batches_done, static_cast<std::uint32_t>(direction_batch_count(block)));
        position = walk_block(block, position);
        const BlockEnd end = block.end;
        const StepResult stop = block.stop;
        signals.state.store(kBlockFree, std::memory_order_release);
        if (end != BlockEnd::more) return stop;
    }
}

StepResult walk_on_one_thread(StepReader& reader, StepBlock& block, WalkProgress& progress, DirectionCache* cache) {
    for (;;) {
        read_and_look_up(reader, block, cache, progress.heading, progress.last_turn_in_band);
        const std::size_t batches = direction_batch_count(block);
        for (std::size_t batch = 0; batch < batches; ++batch) compute_direction_batch(block, batch);
        if (cache != nullptr) remember_missing_directions(block, *cache);
        progress.position = walk_block(block, progress.position);
        if (block.end != BlockEnd::more) return block.stop;
    }
}

}  // namespace

bool walk_in_blocks(StepReader& reader, WalkProgress& progress, DirectionCache* cache, bool two_threads,
                    StepResult& stop) {
    if (two_threads) {
        if (std::unique_ptr<BlockRing> ring{new (std::nothrow) BlockRing}) {
            ring->worker = WorkerState{&reader, cache, progress.heading, progress.last_turn_in_band};
            WorkerThread worker(*ring);
            if (worker.started()) {
                stop = walk_on_two_threads(*ring, progress.position);
                return true;
            }
        }
    }
    std::unique_ptr<StepBlock> block{new (std::nothrow) StepBlock};
    if (!block) return false;
    stop = walk_on_one_thread(reader, *block, progress, cache);
    return true;
}

}  // namespace walk
