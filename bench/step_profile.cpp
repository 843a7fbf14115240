// step_profile: where a walk's time goes, per record, for one instruction
// file. It reads the file several times and prints one line:
//
//   RECORDS READER_NS HIT_PERCENT COS_SIN_NS WALK_NS
//       READ_NS HEADINGS_NS LOOK_UP_NS DIRECTIONS_NS WALK_BLOCK_NS FLOOR_NS
//       ONE_THREAD_NS TWO_THREADS_NS HAND_OVERS
//
// READER_NS   the reading alone, per record (file input, through the walk's loop)
// HIT_PERCENT share of steps whose direction the cache already held
// COS_SIN_NS  one cos_sin(heading_to_radians(h)) call, on the file's headings
// WALK_NS     follow_steps, the whole walk, per record, as the machine chooses
//
// Then the walk in blocks, stage by stage on one thread (block_stages.hpp),
// per record: READ_NS read_block, HEADINGS_NS find_headings, LOOK_UP_NS
// look_up_directions, DIRECTIONS_NS the batches of missing directions and
// teaching the cache, WALK_BLOCK_NS walk_block (products and chains);
// FLOOR_NS the two chains alone over the same records, the products already
// made: what no walk can go below on one core. ONE_THREAD_NS and
// TWO_THREADS_NS: follow_steps forced to walk in blocks from the first
// record, on one thread and on two; HAND_OVERS: how many times the two gave
// way to one in that walk (on a machine busy with other work; on a quiet
// one, none).
//
// With these, the walk's cost is about READER_NS + (1 - HIT) * COS_SIN_NS
// plus a few ns of arithmetic, which predicts the effect of a faster
// cos_sin without rerunning everything.
//
// The whole walks (WALK_NS, ONE_THREAD_NS, TWO_THREADS_NS) are each the
// least of RUNS runs (default 1), as bench/run.sh keeps the best of its
// runs of a whole process: on a shared virtual machine a walk on two
// threads takes from 8 to 20 ns a record from one run to the next, as its
// two processors happen to lie near each other on the host or far apart.
// HAND_OVERS is that of the least two-thread run.
//
// usage: step_profile FILE [RUNS]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "arith/step_product.hpp"
#include "arith/walk_chain.hpp"
#include "walk/block_stages.hpp"
#include "walk/direction_cache.hpp"
#include "walk/heading_angle.hpp"
#include "walk/record_loop.hpp"
#include "input/fast/chunk_masks.hpp"
#include "input/fast/whole_chunk_records.hpp"
#include "input/fast/wide_chunk_masks.hpp"
#include "platform/processor.hpp"
#include "input/step_reader.hpp"
#include "walk/walk.hpp"
#include "walk/walk_in_blocks.hpp"
#include "arith/extended_precision_scope.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double nanoseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

bool open_reader(walk::StepReader& reader, const char* path) {
    if (reader.open_error() == 0) return true;
    std::fprintf(stderr, "step_profile: %s: cannot open\n", path);
    return false;
}

// Reads every record through the walk's own loop, each summed instead of
// stepped; answers how many.
template <typename Classify>
[[gnu::always_inline]] inline std::uint64_t read_records(walk::StepReader& reader, Classify classify) {
    std::uint64_t records = 0;
    std::int64_t distance_sum = 0;
    walk::StepResult stop;
    walk::take_records(reader, UINT64_MAX, stop, classify, [&](const walk::StepRecord& record) {
        distance_sum += record.distance;
        ++records;
    });
    if (distance_sum == 12345) std::puts("");  // keeps the records read
    return records;
}

#if defined(WALK_WIDE_CHUNKS)
[[WALK_WIDE_CHUNKS_TARGET]] std::uint64_t read_records_wide(walk::StepReader& reader) {
    return read_records(reader, walk::WideChunkClassifier{});
}
#endif

#if defined(WALK_WHOLE_CHUNKS)
[[WALK_WHOLE_CHUNKS_TARGET]] std::uint64_t read_records_whole(walk::StepReader& reader) {
    return read_records(reader, walk::WholeChunkClassifier{});
}
#endif

// With the classifier the walk takes on this processor.
std::uint64_t read_records_as_the_walk_does(walk::StepReader& reader) {
#if defined(WALK_WHOLE_CHUNKS)
    if (walk::processor_features().whole_chunks) return read_records_whole(reader);
#endif
#if defined(WALK_WIDE_CHUNKS)
    if (walk::processor_features().wide_chunks) return read_records_wide(reader);
#endif
    return read_records(reader, walk::ChunkClassifier{});
}

struct StageTimes {
    double read = 0;
    double headings = 0;
    double look_up = 0;
    double directions = 0;
    double walk = 0;
    double floor = 0;
};

// The two chains alone over a block whose products are made.
[[gnu::noinline]] walk::Position run_chains(const walk::StepProduct* x_products,
                                            const walk::StepProduct* y_products, std::size_t count,
                                            walk::Position position) {
    walk::run_two_chains(position.x, position.y, x_products, y_products, count);
    return position;
}

// The walk in blocks on this thread, each stage timed apart.
bool time_stages(const char* path, StageTimes& times) {
    walk::StepReader reader(path);
    if (!open_reader(reader, path)) return false;
    walk::DirectionCachePtr cache = walk::make_direction_cache();
    auto block = std::make_unique<walk::StepBlock>();
    auto x_products = std::make_unique<walk::StepProduct[]>(walk::kBlockRecords);
    auto y_products = std::make_unique<walk::StepProduct[]>(walk::kBlockRecords);
    std::int32_t heading = walk::kStartHeading;
    bool last_turn_in_band = true;
    walk::Position walked;
    walk::Position chained;
    for (;;) {
        auto start = Clock::now();
        walk::read_block(reader, *block);
        times.read += nanoseconds_since(start);
        start = Clock::now();
        heading = walk::find_headings(*block, heading);
        times.headings += nanoseconds_since(start);
        start = Clock::now();
        walk::look_up_directions(*block, cache.get(), last_turn_in_band);
        times.look_up += nanoseconds_since(start);
        start = Clock::now();
        const std::size_t batches = walk::direction_batch_count(*block);
        for (std::size_t batch = 0; batch < batches; ++batch) walk::compute_direction_batch(*block, batch);
        if (cache) walk::remember_missing_directions(*block, *cache);
        times.directions += nanoseconds_since(start);
        start = Clock::now();
        walked = walk::walk_block(*block, walked);
        times.walk += nanoseconds_since(start);
        for (std::size_t i = 0; i < block->count; ++i) {
            const walk::CosSin direction = walk::joined_direction(block->directions[block->direction_at[i]]);
            x_products[i] = walk::step_product(block->distance[i], direction.cos);
            y_products[i] = walk::step_product(block->distance[i], direction.sin);
        }
        start = Clock::now();
        chained = run_chains(x_products.get(), y_products.get(), block->count, chained);
        times.floor += nanoseconds_since(start);
        if (block->end != walk::BlockEnd::more) break;
    }
    if (!(walked == chained)) {
        std::fprintf(stderr, "step_profile: %s: the chains alone end elsewhere than the walk\n", path);
        return false;
    }
    return true;
}

// follow_steps with the walk's threads forced; nanoseconds in all.
double time_forced_walk(const char* path, walk::WalkThreads threads) {
    walk::StepReader reader(path);
    if (!open_reader(reader, path)) return -1;
    walk::force_walk_threads(threads);
    auto start = Clock::now();
    walk::WalkOutcome outcome = walk::follow_steps(reader);
    const double ns = nanoseconds_since(start);
    walk::force_walk_threads(walk::WalkThreads::by_machine);
    return outcome.completed() ? ns : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: step_profile FILE [RUNS]\n");
        return 2;
    }
    const char* path = argv[1];
    char* runs_end = nullptr;
    const long runs = argc == 3 ? std::strtol(argv[2], &runs_end, 10) : 1;
    if (runs < 1 || runs > 1000 || (argc == 3 && *runs_end != '\0')) {
        std::fprintf(stderr, "step_profile: RUNS must be a whole number from 1 to 1000\n");
        return 2;
    }

    // 1. The reading alone; then, in a second pass, the cache's hits.
    std::uint64_t records = 0;
    std::uint64_t hits = 0;
    std::vector<std::int32_t> sample_headings;
    double reader_ns = 0;
    {
        walk::StepReader reader(path);
        if (!open_reader(reader, path)) return 1;
        auto start = Clock::now();
        records = read_records_as_the_walk_does(reader);
        reader_ns = nanoseconds_since(start);
    }
    {
        walk::StepReader reader(path);
        if (!open_reader(reader, path)) return 1;
        walk::DirectionCachePtr cache = walk::make_direction_cache();
        if (!cache) {
            std::fprintf(stderr, "step_profile: no memory for the cache of directions\n");
            return 1;
        }
        walk::StepRecord record;
        std::int32_t heading = walk::kStartHeading;
        while (reader.next_step(record).status == walk::StepStatus::record && !walk::is_terminator(record)) {
            if (walk::cached_direction(*cache, heading) != nullptr) {
                ++hits;
            } else {
                walk::remember_direction(*cache, heading);
            }
            if (sample_headings.size() < 100000) sample_headings.push_back(heading);
            heading = walk::turn_clockwise(heading, record.turn);
        }
    }

    // 2. cos_sin on the file's own headings.
    double cos_sin_ns = 0;
    {
        walk::Extended sink = walk::extended_from_int32(0);
        auto start = Clock::now();
        for (std::int32_t heading : sample_headings) {
            walk::CosSin direction = walk::cos_sin(walk::heading_to_radians(heading));
            sink = walk::extended_add(sink, walk::extended_add(direction.cos, direction.sin));
        }
        cos_sin_ns = sample_headings.empty() ? 0 : nanoseconds_since(start) / static_cast<double>(sample_headings.size());
        if (walk::extended_to_double(sink) == 12345.0) std::puts("");  // keeps the loop
    }

    // 3. The whole walk, the least of `runs`.
    double walk_ns = 0;
    for (long run = 0; run < runs; ++run) {
        walk::StepReader reader(path);
        if (!open_reader(reader, path)) return 1;
        auto start = Clock::now();
        walk::WalkOutcome outcome = walk::follow_steps(reader);
        const double ns = nanoseconds_since(start);
        if (!outcome.completed()) {
            std::fprintf(stderr, "step_profile: %s: the walk did not complete\n", path);
            return 1;
        }
        if (run == 0 || ns < walk_ns) walk_ns = ns;
    }

    // 4. The walk in blocks, stage by stage, and on one thread and two.
    walk::ExtendedPrecisionScope precision;
    StageTimes stages;
    if (!time_stages(path, stages)) return 1;
    double one_thread_ns = -1;
    double two_threads_ns = -1;
    std::uint64_t hand_overs = 0;
    for (long run = 0; run < runs; ++run) {
        const double one = time_forced_walk(path, walk::WalkThreads::one);
        const std::uint64_t hand_overs_before = walk::hand_overs_to_one_thread();
        const double two = time_forced_walk(path, walk::WalkThreads::two);
        if (one < 0 || two < 0) {
            std::fprintf(stderr, "step_profile: %s: a walk in blocks did not complete\n", path);
            return 1;
        }
        if (run == 0 || one < one_thread_ns) one_thread_ns = one;
        if (run == 0 || two < two_threads_ns) {
            two_threads_ns = two;
            hand_overs = walk::hand_overs_to_one_thread() - hand_overs_before;
        }
    }

    double per_record = records == 0 ? 1.0 : static_cast<double>(records);
    std::printf("%llu %.2f %.2f %.1f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %llu\n",
                static_cast<unsigned long long>(records), reader_ns / per_record,
                100.0 * static_cast<double>(hits) / per_record, cos_sin_ns, walk_ns / per_record,
                stages.read / per_record, stages.headings / per_record, stages.look_up / per_record,
                stages.directions / per_record, stages.walk / per_record, stages.floor / per_record,
                one_thread_ns / per_record, two_threads_ns / per_record, static_cast<unsigned long long>(hand_overs));
    return 0;
}
