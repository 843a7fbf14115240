#include "walk/walk.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "cli/report.hpp"
#include "input/read_ahead.hpp"
#include "support/plain_walk.hpp"
#include "support/scratch_file.hpp"
#include "support/walk_paths.hpp"
#include "platform/cache_lines.hpp"
#include "platform/fine_sleeps.hpp"
#include "platform/usable_processors.hpp"
#include "walk/walk_in_blocks.hpp"

namespace walk {
namespace {

WalkOutcome walk_text(const std::string& text) {
    StepReader reader{std::string_view(text)};
    return follow_steps(reader);
}

struct WalkCase {
    const char* name;
    const char* file;
    const char* printed;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// Each file prints the given two lines.
const WalkCase kWalkCases[] = {
#define EXAMPLE_WALK(name, file, printed) {name, file, printed},
#include "support/example_walks.def"
#undef EXAMPLE_WALK
};

class WalkTable : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTable, PrintsTheExpectedLines) {
    WalkOutcome outcome = walk_text(GetParam().file);
    ASSERT_TRUE(outcome.completed());
    EXPECT_EQ(format_report(outcome.position), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Examples, WalkTable, testing::ValuesIn(kWalkCases));

// Every path of the walk (support/walk_paths.hpp), against the walk done the
// obvious way: a record at a time through next_step, each direction
// computed afresh.

// Empty when every path ends as the plain walk does, to the bit.
std::string difference_from_plain_walk(const std::string& text) {
    WalkOutcome want = reference::plain_walk_of_text(text);
    for (const auto& [name, walk_function] : reference::kWalkPaths) {
        StepReader reader{std::string_view(text)};
        WalkOutcome got = walk_function(reader);
        if (got.completed() != want.completed() || got.stop.status != want.stop.status ||
            !(got.stop.where == want.stop.where) || !reference::same_position(got.position, want.position)) {
            return std::string(name) + " ends at " + format_report(got.position) + " line " +
                   std::to_string(got.stop.where.line) + "; the plain walk at " + format_report(want.position) +
                   " line " + std::to_string(want.stop.where.line);
        }
    }
    return {};
}

// Records of the usual form that a chunk takes many at a time.
std::string usual_records(int count, int seed) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        int distance = (i * 37 + seed) % 1000 + 1;
        int turn = ((i * 53 + seed) % 9 - 4) * 45;
        text += std::to_string(distance) + "," + std::to_string(turn) + "\n";
    }
    return text;
}

TEST(WalkCopies, StopAtATerminatorReadInsideAChunk) {
    // The terminator comes in the middle of a run of usual records, so the
    // chunk that holds it holds records after it too; they must not count.
    for (const char* terminator : {"0,0\n", "-0,+0\n", "00,-000\n"}) {
        std::string text = usual_records(30, 1) + terminator + usual_records(30, 2) + "0,0\n";
        ASSERT_EQ(difference_from_plain_walk(text), "") << terminator;
        StepReader reader{std::string_view(text)};
        WalkOutcome outcome = follow_steps(reader);
        EXPECT_EQ(outcome.stop.where.line, 32u) << terminator;
    }
}

// Records whose turns jump anywhere: no two headings alike, so every
// direction is computed, and the walk as the machine chooses it goes over
// to blocks after its first pieces.
std::string scattered_records(int count, std::uint64_t seed) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const auto turn = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed >> 32));
        text += std::to_string(static_cast<int>(seed % 1000) + 1) + "," + std::to_string(turn) + "\n";
    }
    return text;
}

TEST(WalkCopies, AgreeWithThePlainWalkAcrossTheCachesStartAndTheBlocksEdges) {
    // Walks of every length around the 256 steps after which the cache is
    // made, around the edges of blocks and of the ring of four blocks the
    // two threads share, and around the first piece after which a walk
    // that misses its cache goes over to blocks; ending at a terminator or
    // at a fault, from a chunk or not. (A walk that misses its cache goes
    // over after its first 256 records and two pieces of 2048: 4352.)
    const char* const kEndings[] = {"0,0\n", "0,0", "0,0\n5,5\n", "5 ,5\n0,0\n", "", "1,\r\n2\n0,0\n"};
    const int kCounts[] = {0, 1, 9, 100, 250, 255, 256, 257, 300, 1000, 2047, 2048, 2049, 2303, 2304,
                           2305, 4351, 4352, 4353, 5000, 8191, 8192, 8193, 10241, 12545};
    for (int count : kCounts) {
        for (const char* ending : kEndings) {
            for (const std::string& records :
                 {usual_records(count, count), scattered_records(count, static_cast<std::uint64_t>(count))}) {
                std::string text = records + ending;
                ASSERT_EQ(difference_from_plain_walk(text), "")
                    << count << " records, then \"" << ending << "\"";
            }
        }
    }
}

TEST(WalkCopies, AgreeWithThePlainWalkThroughManyHandOvers) {
    // 59,260 records (29 blocks): stretches that keep to the compass (found
    // in the cache) between stretches that turn anywhere (computed), so
    // that the walk forced to give way from two threads to one and back
    // hands over three times or more (a stint of two threads walks at most
    // seven blocks: two, then the worker's ring of four and the block it may
    // have begun; then one block alone), each time where the threads' pace
    // has left the worker in the ring, and the cache goes on learning from
    // blocks walked on either side of a hand-over.
    std::string text;
    for (int stretch = 0; stretch < 40; ++stretch) {
        text += stretch % 2 == 0 ? usual_records(700 + 37 * stretch, stretch)
                                 : scattered_records(500 + 53 * stretch, static_cast<std::uint64_t>(stretch));
    }
    for (const char* ending : {"0,0\n", "7,x\n"}) {
        const std::uint64_t hand_overs_before = hand_overs_to_one_thread();
        const std::uint64_t evicted_before = blocks_evicted();
        ASSERT_EQ(difference_from_plain_walk(text + ending), "") << ending;
        EXPECT_GE(hand_overs_to_one_thread() - hand_overs_before, 3u) << ending;
        // The path that gives way often has its worker evict from the start.
        if (can_evict_cache_lines()) {
            EXPECT_GT(blocks_evicted() - evicted_before, 0u) << ending;
        }
    }
}

TEST(WalkCopies, AgreeWithThePlainWalkPastTheStartOfTheWorker) {
    // A walk that keeps missing its cache goes over to blocks after its
    // first 256 records and two pieces of 2,048 (on the integer-only
    // arithmetic, every long walk after its first 256), walks 64 blocks on
    // one thread, and only then, where the machine has two processors,
    // starts a worker: every way of walking ends as the plain walk does,
    // and the machine's own choice starts one worker for a walk some blocks
    // past that (too few for the threads to give way) and none for one
    // that ends just short of it. (The paths that force two threads start
    // theirs at once.)
#if defined(WALK_NATIVE_EXTENDED)
    const int kBeforeBlocks = 256 + 2 * 2048;
#else
    const int kBeforeBlocks = 256;
#endif
    const int kBeforeWorker = kBeforeBlocks + 64 * 2048;
    for (const int records : {kBeforeWorker - 3000, kBeforeWorker + 20000}) {
        const std::string text = scattered_records(records, 17) + "0,0\n";
        ASSERT_EQ(difference_from_plain_walk(text), "") << records;
        const std::uint64_t started_before = workers_started();
        walk_text(text);
        const std::uint64_t started = workers_started() - started_before;
        if (usable_processor_count() < 2) {
            EXPECT_EQ(started, 0u) << records;
        } else {
            EXPECT_EQ(started, records > kBeforeWorker ? 1u : 0u) << records;
        }
    }
}

// A walk from a file, as the machine chooses it where the process may use
// two processors (here whatever is left of the file, which the machine
// would read ahead only from 8 MiB left), has the file read ahead by a
// second thread from its fifth buffer on, while it keeps to the record
// loop: to the end where it finds its directions (the compass), up to a
// fault past the thread's start, and until it goes over to blocks, which
// stop the thread and take the buffers it read. A walk that goes over to
// blocks within its first four buffers starts no thread, and so does a
// walk where sleeps cannot be made to wake on time (FineSleeps), and every
// long walk on the integer-only arithmetic, which goes over to blocks
// after its first 256 records; and, by size, a walk of less than 8 MiB.
// Each ends as the plain walk does, as follow_steps_everywhere does too.
TEST(WalkCopies, AgreeWithThePlainWalkReadAheadFromAFile) {
#if defined(WALK_NATIVE_EXTENDED)
    constexpr bool kLoopReadsAhead = true;
#else
    constexpr bool kLoopReadsAhead = false;
#endif
    using enum ReadingAhead;
    struct ReadAheadCase {
        std::string text;
        ReadingAhead when;
        bool read_ahead;
    };
    const ReadAheadCase kCases[] = {
        {usual_records(200000, 3) + "0,0\n", whatever_is_left, kLoopReadsAhead},
        {usual_records(100000, 4) + "12,x\n" + usual_records(1000, 5), whatever_is_left, kLoopReadsAhead},
        {usual_records(60000, 6) + scattered_records(40000, 31), whatever_is_left, kLoopReadsAhead},
        {scattered_records(64 * 2048 + 4352 + 20000, 29) + "0,0\n", whatever_is_left, false},
        {usual_records(200000, 7) + "0,0\n", by_size, false},
    };
    for (const auto& [text, when, read_ahead] : kCases) {
        const reference::ForcedReadingAhead forced(when);
        const WalkOutcome want = reference::plain_walk_of_text(text);
        reference::ScratchFile file(text);
        for (const auto walk_function : {follow_steps, follow_steps_everywhere}) {
            const std::uint64_t threads_before = ReadAhead::threads_started();
            StepReader reader(file.path().c_str());
            ASSERT_EQ(reader.open_error(), 0);
            const WalkOutcome got = walk_function(reader);
            EXPECT_EQ(got.stop.status, want.stop.status) << text.size() << " bytes";
            EXPECT_EQ(got.stop.where, want.stop.where) << text.size() << " bytes";
            EXPECT_TRUE(reference::same_position(got.position, want.position))
                << format_report(got.position) << " against " << format_report(want.position);
            const std::uint64_t threads = ReadAhead::threads_started() - threads_before;
            const bool can = usable_processor_count() >= 2 && FineSleeps().fine();
            EXPECT_EQ(threads, read_ahead && can ? 1u : 0u) << text.size() << " bytes";
        }
    }
}

// A window whose waits outlast it (a busy machine) gives way at once,
// whatever else; one only slower than one thread first has the worker
// evict the lines it fills, where it can, and gives way when that was
// tried already, or cannot be.
TEST(GivingWay, ABusyWindowGivesWayAtOnceASlowOneEvictsFirst) {
    using enum WindowVerdict;
    struct Case {
        bool busy, slower, evicting, can_evict;
        WindowVerdict verdict;
    };
    const Case cases[] = {
        {false, false, false, true, go_on},      {false, false, true, true, go_on},
        {false, false, false, false, go_on},     {false, true, false, true, evict_lines},
        {false, true, true, true, give_way},     {false, true, false, false, give_way},
        {true, false, false, true, give_way},    {true, true, false, true, give_way},
        {true, false, true, true, give_way},     {true, true, true, false, give_way},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge_window(c.busy, c.slower, c.evicting, c.can_evict), c.verdict)
            << "busy " << c.busy << ", slower " << c.slower << ", evicting " << c.evicting << ", can evict "
            << c.can_evict;
    }
}

// Two threads keep on only while they take at most nine tenths of one
// thread's time for as many blocks; before any stint alone there is no pace
// to hold them to.
TEST(GivingWay, TwoThreadsAreHeldToNineTenthsOfOnesPace) {
    using std::chrono::nanoseconds;
    struct Case {
        nanoseconds window;
        std::size_t blocks;
        nanoseconds alone_per_block;
        bool slower;
    };
    const Case cases[] = {
        {nanoseconds(8000), 16, nanoseconds(1000), false},     // twice as fast
        {nanoseconds(14399), 16, nanoseconds(1000), false},    // just under nine tenths
        {nanoseconds(14400), 16, nanoseconds(1000), false},    // nine tenths exactly
        {nanoseconds(14401), 16, nanoseconds(1000), true},     // just over
        {nanoseconds(16000), 16, nanoseconds(1000), true},     // as slow as one
        {nanoseconds(40000), 16, nanoseconds(1000), true},     // slower than one
        {nanoseconds(40000), 16, nanoseconds::max(), false},   // no pace alone yet
        {nanoseconds(1800), 2, nanoseconds(1000), false},      // a window of two blocks
        {nanoseconds(1801), 2, nanoseconds(1000), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(two_threads_slower_than_alone(c.window, c.blocks, c.alone_per_block), c.slower)
            << c.window.count() << " ns for " << c.blocks << " blocks, alone " << c.alone_per_block.count();
    }
}

TEST(WalkCopies, AgreeWithThePlainWalkOnMixedText) {
    // Usual records broken now and then by whitespace, carriage returns,
    // long numbers and signs, so the walk goes in and out of its chunks.
    const char* const kPieces[] = {"  7,\t-8\n", "\r\n", "12345678901,3\n", "+4,-4000000000\n", "9,9 ", "\n\n"};
    for (int seed = 1; seed <= 40; ++seed) {
        std::string text;
        for (int part = 0; part < 30; ++part) {
            text += usual_records((part * seed) % 23 + 1, seed + part);
            text += kPieces[(part + seed) % 6];
        }
        text += "0,0\n";
        ASSERT_EQ(difference_from_plain_walk(text), "") << "seed " << seed;
    }
}

TEST(Walk, TenNorthEndsJustBelowTen) {
    WalkOutcome outcome = walk_text("10,0\n0,0\n");
    EXPECT_NEAR(10.0 - outcome.position.y, 8.8e-12, 0.1e-12);
    EXPECT_NEAR(outcome.position.x, 1.3e-5, 0.1e-5);
}

TEST(Walk, RoundingExamplesLandOnExactValues) {
    // x ends one unit in the last place below 9, about 1.8e-15.
    EXPECT_EQ(walk_text("5,90\n9,450\n-1,0\n0,0\n").position.x, std::nextafter(9.0, 0.0));
    EXPECT_EQ(walk_text("3,360\n5,-360\n2,-360\n-2,-90\n0,0\n").position.y, 8.0);
}

TEST(Walk, StopsAtAMalformedRecordWithoutCompleting) {
    WalkOutcome outcome = walk_text("10,0\n5 ,5\n0,0\n");
    EXPECT_FALSE(outcome.completed());
    EXPECT_EQ(outcome.stop.status, StepStatus::malformed);
    EXPECT_EQ(outcome.stop.where, (TextPosition{2, 2}));
}

TEST(Walk, MissingTerminatorIsNotCompletion) {
    WalkOutcome outcome = walk_text("10,0\n5,5\n");
    EXPECT_FALSE(outcome.completed());
    EXPECT_EQ(outcome.stop.status, StepStatus::end_of_data);
}

TEST(Walk, HeadingWrapsModulo2To32) {
    EXPECT_EQ(turn_clockwise(90, 45), 45);
    EXPECT_EQ(turn_clockwise(90, -270), 360);
    EXPECT_EQ(turn_clockwise(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(turn_clockwise(INT32_MAX, -1), INT32_MIN);
    EXPECT_EQ(turn_clockwise(90, INT32_MIN), static_cast<std::int32_t>(90u + 0x80000000u));
}

TEST(Walk, HeadingWrapCarriesIntoTheWalk) {
    // Turning by -2^31 twice returns to the start heading exactly.
    WalkOutcome turned = walk_text("0,-2147483648\n0,-2147483648\n10,0\n0,0\n");
    WalkOutcome straight = walk_text("10,0\n0,0\n");
    EXPECT_EQ(turned.position, straight.position);
}

}  // namespace
}  // namespace walk
