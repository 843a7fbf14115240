#include "walk/walk.hpp"

#include <atomic>

#include "arith/extended_precision_scope.hpp"
#include "input/fast/whole_chunk_records.hpp"
#include "input/fast/wide_chunk_masks.hpp"
#include "platform/processor.hpp"
#include "platform/usable_processors.hpp"
#include "walk/direction_cache.hpp"
#include "walk/heading_angle.hpp"
#include "walk/record_loop.hpp"
#include "walk/step_block.hpp"
#include "walk/walk_in_blocks.hpp"

namespace walk {

Position take_step(Position from, std::int32_t heading, std::int32_t distance) {
    const CosSin direction = cos_sin(heading_to_radians(heading));
    return Position{move_along(from.x, distance, direction.cos),
                    move_along(from.y, distance, direction.sin)};
}

namespace {

std::atomic<WalkThreads> forced_threads{WalkThreads::by_machine};
std::atomic<ChunkReading> forced_reading{ChunkReading::by_machine};
std::atomic<ReadingAhead> forced_reading_ahead{ReadingAhead::by_size};

// Has a second thread read the file ahead, where the process may use two
// processors.
void read_ahead_by_machine(StepReader& reader) {
    if (usable_processor_count() < 2) return;
    const bool by_size = forced_reading_ahead.load(std::memory_order_relaxed) == ReadingAhead::by_size;
    reader.read_ahead(by_size ? StepReader::kBytesLeftWorthReadingAhead : 0);
}

// Takes steps until the terminator or a failure, which it leaves in `stop`
// and answers true, or until it has read `limit` records.
// `direction_of(heading, last_turn_in_band)` gives the cosine and sine for
// the heading, from the cache or computed. Inlined into each caller, and
// the state held in locals, so that it stays in registers: copying it
// through memory on every step would cost more than the step.
template <typename Classify, typename DirectionOf>
[[gnu::always_inline]] inline bool take_steps(StepReader& reader, WalkProgress& progress, std::uint64_t limit,
                                              StepResult& stop, Classify classify, DirectionOf direction_of) {
    // Each coordinate is its own local: kept apart, the two chains of
    // roundings run side by side; as one pair, each would wait for the other.
    double x = progress.position.x;
    double y = progress.position.y;
    std::int32_t heading = progress.heading;
    bool last_turn_in_band = progress.last_turn_in_band;
    const RecordsEnd end = take_records(reader, limit, stop, classify, [&](const StepRecord& record) {
        const CosSin direction = direction_of(heading, last_turn_in_band);
        x = move_along(x, record.distance, direction.cos);
        y = move_along(y, record.distance, direction.sin);
        last_turn_in_band = turn_stays_in_cache_band(record.turn);
        heading = turn_clockwise(heading, record.turn);
    });
    progress = WalkProgress{Position{x, y}, heading, last_turn_in_band};
    return end != RecordsEnd::limit;
}

BlockThreads threads_by_machine() {
    return usable_processor_count() >= 2 ? BlockThreads::two : BlockThreads::one;
}

// The blocks, as the machine chooses: on two threads, the processors go to
// them, and no thread reads ahead (with one beside them, int32's walk on
// two processors took 21.7 ms against 17.6).
bool walk_in_blocks_by_machine(StepReader& reader, WalkProgress& progress, DirectionCache* cache,
                               StepResult& stop) {
    const BlockThreads threads = threads_by_machine();
    if (threads != BlockThreads::one) reader.stop_reading_ahead();
    return walk_in_blocks(reader, progress, cache, threads, stop);
}

BlockThreads forced_block_threads(WalkThreads forced) {
    switch (forced) {
    case WalkThreads::two:
        return BlockThreads::two_from_the_start;
    case WalkThreads::two_giving_way_often:
        return BlockThreads::two_giving_way_often;
    default:
        return BlockThreads::one;
    }
}

CosSin computed_direction(std::int32_t heading) { return cos_sin(heading_to_radians(heading)); }

// A walk whose pieces of kBlockRecords records keep missing their
// directions in the cache this often, kPiecesMissingBeforeBlocks pieces in
// a row, goes over to the blocks (walk_in_blocks.hpp), which compute them
// several at once and, with a second processor, on both. One piece is not
// enough: a walk that keeps to a few headings still misses in bursts, each
// time it wanders onto new ones, and it runs fastest as it is (measured:
// compass walks would go over after some 70,000 records, and take twice the
// time for it).
inline constexpr std::size_t kMissesWorthBlocks = kBlockRecords / 4;
inline constexpr int kPiecesMissingBeforeBlocks = 2;

// On the integer-only arithmetic a step taken as it is read costs several
// times what the blocks' products and chains cost (arith/walk_chain.hpp), so
// there every walk longer than a short one goes over to blocks, hits or not.
#if defined(WALK_NATIVE_EXTENDED)
inline constexpr bool kEveryLongWalkInBlocks = false;
#else
inline constexpr bool kEveryLongWalkInBlocks = true;
#endif

// The whole walk, with chunks of text classified by `classify`.
//
// A walk takes its first records one at a time as it reads them, with
// directions computed: a short walk is over before anything else could pay
// for itself. A longer one makes a cache of directions and goes on a piece
// at a time, still one record at a time: a walk that finds its directions
// in the cache runs fastest so, the reading overlapped with the chains of
// roundings, and, where the process may use two processors, the file read
// ahead by a second thread (StepReader::read_ahead). Once a piece misses
// the cache often, the rest of the walk goes in blocks, on two threads
// where the process may use two processors once the blocks have gone on a
// while alone (walk_in_blocks.cpp).
template <typename Classify>
[[gnu::always_inline]] inline WalkOutcome follow_steps_classified(StepReader& reader, Classify classify) {
    WalkProgress progress;
    WalkOutcome outcome;
    const WalkThreads forced = forced_threads.load(std::memory_order_relaxed);
    DirectionCachePtr cache;
    bool finished = false;
    if (forced != WalkThreads::by_machine) {
        cache = make_direction_cache();
        finished = walk_in_blocks(reader, progress, cache.get(), forced_block_threads(forced), outcome.stop);
    } else {
        const auto computed = [](std::int32_t heading, bool) { return computed_direction(heading); };
        finished = take_steps(reader, progress, kStepsBeforeCaching, outcome.stop, classify, computed);
        // Without memory for a cache the walk goes on computing every
        // direction: slower, the same digits.
        if (!finished) cache = make_direction_cache();
        if (!finished && kEveryLongWalkInBlocks) {
            finished = walk_in_blocks_by_machine(reader, progress, cache.get(), outcome.stop);
        }
        if (!finished) read_ahead_by_machine(reader);
    }
    int pieces_missing = 0;
    while (!finished) {
        std::size_t misses = 0;
        finished = take_steps(reader, progress, kBlockRecords, outcome.stop, classify,
                              [&cache, &misses](std::int32_t heading, bool last_turn_in_band) {
                                  if (cache && last_turn_in_band) {
                                      if (const SplitDirection* cached = cached_direction(*cache, heading)) {
                                          return joined_direction(*cached);
                                      }
                                      ++misses;
                                      return remember_direction(*cache, heading);
                                  }
                                  ++misses;
                                  return computed_direction(heading);
                              });
        pieces_missing = misses >= kMissesWorthBlocks ? pieces_missing + 1 : 0;
        if (!finished && pieces_missing == kPiecesMissingBeforeBlocks) {
            finished = walk_in_blocks_by_machine(reader, progress, cache.get(), outcome.stop);
        }
    }
    outcome.position = progress.position;
    return outcome;
}

#if defined(WALK_WIDE_CHUNKS)
// The same walk for processors with AVX2 and BMI2: everything inlined here
// is compiled for them; what is not inlined is called as compiled for all.
[[WALK_WIDE_CHUNKS_TARGET]] WalkOutcome follow_steps_wide(StepReader& reader) {
    return follow_steps_classified(reader, WideChunkClassifier{});
}
#endif

#if defined(WALK_WHOLE_CHUNKS)
// And for processors with AVX-512's byte permutes, which take all of a
// chunk's records at once.
[[WALK_WHOLE_CHUNKS_TARGET]] WalkOutcome follow_steps_whole(StepReader& reader) {
    return follow_steps_classified(reader, WholeChunkClassifier{});
}
#endif

}  // namespace

void force_walk_threads(WalkThreads threads) { forced_threads.store(threads, std::memory_order_relaxed); }

void force_chunk_reading(ChunkReading reading) { forced_reading.store(reading, std::memory_order_relaxed); }

void force_reading_ahead(ReadingAhead reading) { forced_reading_ahead.store(reading, std::memory_order_relaxed); }

ChunkCopy chunk_copy() {
    [[maybe_unused]] const ProcessorFeatures& features = processor_features();
    [[maybe_unused]] const bool by_machine =
        forced_reading.load(std::memory_order_relaxed) == ChunkReading::by_machine;
#if defined(WALK_WHOLE_CHUNKS)
    if (by_machine && features.whole_chunks) return ChunkCopy::whole;
#endif
#if defined(WALK_WIDE_CHUNKS)
    if (features.wide_chunks) return ChunkCopy::wide;
#endif
    return ChunkCopy::everywhere;
}

WalkOutcome follow_steps_everywhere(StepReader& reader) {
    ExtendedPrecisionScope precision;
    return follow_steps_classified(reader, ChunkClassifier{});
}

WalkOutcome follow_steps(StepReader& reader) {
    ExtendedPrecisionScope precision;
    switch (chunk_copy()) {
#if defined(WALK_WHOLE_CHUNKS)
    case ChunkCopy::whole:
        return follow_steps_whole(reader);
#endif
#if defined(WALK_WIDE_CHUNKS)
    case ChunkCopy::wide:
        return follow_steps_wide(reader);
#endif
    default:
        return follow_steps_everywhere(reader);
    }
}

}  // namespace walk
