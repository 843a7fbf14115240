// A chunk's records taken all at once, against the values read off the
// text one character at a time.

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
// character by character, each number modulo 2^32; `longest` is left as
// the most digits of any of their numbers.
std::vector<StepRecord> records_one_by_one(const std::string& chunk, std::uint64_t offered, int& longest) {
    std::vector<StepRecord> records;
    std::size_t at = 0;
    longest = 0;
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

// What a chunk offered: how many records, and the most digits of any of
// their numbers (more than kShortDigits takes the conversion of longer
// numbers).
struct Offered {
    std::size_t records = 0;
    int longest = 0;
};

// Takes the chunk's records with take_whole_chunk and holds them against
// the plain reading.
Offered check_chunk(const std::string& chunk, std::size_t keep, const std::string& label) {
    const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
    ChunkRecords records = usual_records(classify_chunk_whole(text));
    if (keep < kMostChunkRecords) keep_first_records(records, keep);
    Offered offered;
    const std::vector<StepRecord> expected = records_one_by_one(chunk, records.line_feeds, offered.longest);
    StepRecord taken[kMostChunkRecords];
    take_whole_chunk(text, records, taken);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(taken[i], expected[i]) << label << ", record " << i << ": " << chunk;
    }
    offered.records = expected.size();
    return offered;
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
        // A five-digit number anywhere sends the whole chunk to the
        // conversion of longer numbers, four at a time.
        "12345,1\n1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n",
        "1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n1,-10000\n",
        // ... but not one past the records offered.
        "1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n21,22\nx12345,1\n",
        // The longest numbers, past 32 bits, and the 32-bit ends.
        "999999999999999,-999999999999999\n4294967296,-4294967297\n2147483648,-2147483648\n",
        "1,-2147483649\n000000000000001,4294967295\n123456789012345,+98765432109876\n",
        // Each length from 1 to 15 digits.
        "1,12\n123,1234\n12345,123456\n1234567,12345678\n123456789,1234567890\n",
        "12345678901,-123456789012\n1234567890123,-12345678901234\n123456789012345,0\n",
        // No record offered at all.
        "x1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n21,22\n23,24\n",
    };
    for (std::size_t c = 0; c < kChunks.size(); ++c) {
        // Padded past the chunk with digits, which must not be taken.
        std::string chunk = kChunks[c];
        chunk.resize(std::max(chunk.size(), kChunkReach), '7');
        for (std::size_t keep : {kMostChunkRecords, std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            const Offered offered =
                check_chunk(chunk, keep, "chunk " + std::to_string(c) + ", keep " + std::to_string(keep));
            // Each chunk but the last offers records, or it would check nothing.
            if (keep == kMostChunkRecords) {
                EXPECT_EQ(offered.records == 0, c + 1 == kChunks.size()) << chunk;
            }
        }
    }
}

TEST_F(WholeChunks, TakeRandomChunksOfShortAndLongerNumbers) {
    // Numbers of at most 4 digits, then at most 5 (some chunks short, some
    // not), 10 (a turn of any 32-bit value) and 15 (the longest taken).
    const int kMostDigits[] = {4, 5, 10, 15};
    std::uint64_t state = 2026;
    std::size_t records_by_class[4] = {};
    int with_longer_numbers = 0;
    for (int trial = 0; trial < 100000; ++trial) {
        const std::string chunk = random_records(state, kMostDigits[trial % 4]);
        const std::size_t keep = trial % 7 == 0 ? static_cast<std::size_t>(trial % 13) : kMostChunkRecords;
        const Offered offered = check_chunk(chunk, keep, "trial " + std::to_string(trial));
        records_by_class[trial % 4] += offered.records;
        if (offered.records != 0 && offered.longest > kShortDigits) ++with_longer_numbers;
        if (HasFailure()) return;
    }
    // Every chunk starts with a record, so each class of 25,000 chunks
    // offers more records than that (but for the few kept to none); and
    // most chunks of the three longer classes take the longer conversion.
    for (int c = 0; c < 4; ++c) EXPECT_GT(records_by_class[c], 24000u) << kMostDigits[c] << " digits";
    EXPECT_GT(with_longer_numbers, 40000);
}

#else

TEST(WholeChunks, AreNotBuiltHere) { GTEST_SKIP() << "this build has no AVX-512 copy of the loop"; }

#endif

}  // namespace
}  // namespace walk
