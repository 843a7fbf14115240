// A chunk's short records taken all at once, against the values read off
// the text one character at a time.

#include "input/fast/whole_chunk_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "input/fast/usual_records.hpp"
#include "platform/processor.hpp"

namespace walk {
namespace {

#if defined(WALK_WHOLE_CHUNKS)

// The records the chunk's line feeds `offered` end, read off the text
// character by character; `longest` is set to the most digits of any of
// their numbers.
std::vector<StepRecord> records_one_by_one(const std::string& chunk, std::uint64_t offered, int& longest) {
    std::vector<StepRecord> records;
    longest = 0;
    std::size_t at = 0;
    auto value_of = [&](std::size_t from, std::size_t to) {
        bool negative = chunk[from] == '-';
        if (chunk[from] == '-' || chunk[from] == '+') ++from;
        longest = std::max(longest, static_cast<int>(to - from));
        std::uint32_t magnitude = 0;
        for (std::size_t i = from; i < to; ++i) magnitude = magnitude * 10u + static_cast<std::uint32_t>(chunk[i] - '0');
        return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
    };
    for (std::uint64_t left = offered; left != 0; left &= left - 1) {
        const auto line_feed = static_cast<std::size_t>(std::countr_zero(left));
        const std::size_t comma = chunk.find(',', at);
        records.push_back(StepRecord{value_of(at, comma), value_of(comma + 1, line_feed)});
        at = line_feed + 1;
    }
    return records;
}

// Takes the chunk's records with take_short_records and holds them against
// the plain reading: all of them when no number is longer than four digits,
// none otherwise. Answers whether they were taken.
bool check_chunk(const std::string& chunk, std::size_t keep, const std::string& label) {
    const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
    ChunkRecords records = usual_records(classify_chunk_whole(text));
    if (keep < kMostChunkRecords) keep_first_records(records, keep);
    int longest = 0;
    const std::vector<StepRecord> expected = records_one_by_one(chunk, records.line_feeds, longest);
    StepRecord taken[kMostChunkRecords];
    const bool whole = take_short_records(text, records, taken);
    EXPECT_EQ(whole, longest <= kWholeChunkDigits) << label << ": " << chunk;
    if (!whole) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(taken[i], expected[i]) << label << ", record " << i << ": " << chunk;
    }
    return true;
}

// A chunk of records, numbers of 1 to `most_digits` digits with signs now
// and then; the text runs on past the chunk, as the reader's buffer does.
std::string random_records(std::uint64_t& state, int most_digits) {
    auto next = [&state](std::uint32_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33) % bound;
    };
    auto number = [&] {
        std::string n;
        const std::uint32_t sign = next(5);
        if (sign == 0) n += '-';
        if (sign == 1) n += '+';
        const std::uint32_t digits = 1 + next(static_cast<std::uint32_t>(most_digits));
        for (std::uint32_t d = 0; d < digits; ++d) n += static_cast<char>('0' + next(10));
        return n;
    };
    std::string text;
    while (text.size() < static_cast<std::size_t>(kChunkBytes) + 16) text += number() + ',' + number() + '\n';
    return text;
}

class WholeChunks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!processor_features().whole_chunks) GTEST_SKIP() << "this processor lacks AVX-512's byte permutes";
    }
};

TEST_F(WholeChunks, TakeTheRecordsOfChunksOfEveryShape) {
    const std::vector<std::string> kChunks = {
        // The most records a chunk offers: the line feed at its last byte
        // is never offered.
        [] { std::string s; for (int i = 0; i < 16; ++i) s += "0,0\n"; return s; }(),
        [] { std::string s; for (int i = 0; i < 16; ++i) s += std::to_string(i % 10) + ",-" + std::to_string(9 - i % 10) + "\n"; return s; }(),
        // The largest values, both signs, and leading zeros.
        "9999,-9999\n-9999,9999\n0000,+0000\n-0,+0\n0009,0900\n1,1\n22,22\n333,333\n",
        // A number that ends within the first four bytes.
        "1,2\n-3,4\n5,-6\n+7,+8\n12,34\n-12,-34\n123,456\n1234,5678\n-1234,-5678\n99,1\n",
        // A five-digit number anywhere leaves the whole chunk to the loop.
        "12345,1\n1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n",
        "1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n1,-10000\n",
        // ... but not one past the records offered.
        "1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n21,22\nx12345,1\n",
        // No record offered at all.
        "x1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n21,22\n23,24\n",
    };
    for (std::size_t c = 0; c < kChunks.size(); ++c) {
        // Padded past the chunk with digits, which must not be taken.
        std::string chunk = kChunks[c];
        chunk.resize(std::max(chunk.size(), kChunkReach), '7');
        for (std::size_t keep : {kMostChunkRecords, std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            check_chunk(chunk, keep, "chunk " + std::to_string(c) + ", keep " + std::to_string(keep));
        }
    }
}

TEST_F(WholeChunks, TakeRandomChunksOfShortAndLongerNumbers) {
    std::uint64_t state = 2026;
    int whole = 0;
    for (int trial = 0; trial < 100000; ++trial) {
        const int most_digits = trial % 2 == 0 ? 4 : 5;
        const std::string chunk = random_records(state, most_digits);
        const std::size_t keep = trial % 7 == 0 ? static_cast<std::size_t>(trial % 13) : kMostChunkRecords;
        if (check_chunk(chunk, keep, "trial " + std::to_string(trial))) ++whole;
        if (HasFailure()) return;
    }
    // Every chunk of numbers of at most four digits, and a few of the others.
    EXPECT_GT(whole, 50000);
    EXPECT_LT(whole, 60000);
}

#else

TEST(WholeChunks, AreNotBuiltHere) { GTEST_SKIP() << "this build has no AVX-512 copy of the loop"; }

#endif

}  // namespace
}  // namespace walk
