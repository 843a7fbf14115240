// The chunk classifiers and the record masks, against obvious loops over
// the bytes.

#include "input/fast/chunk_masks.hpp"
#include "input/fast/usual_records.hpp"
#include "input/fast/whole_chunk_records.hpp"
#include "input/fast/wide_chunk_masks.hpp"
#include "platform/processor.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace walk {
namespace {

// One bit per byte, set where `pick` holds, by a plain loop.
template <typename Pick>
std::uint64_t bits_where(const unsigned char* text, Pick pick) {
    std::uint64_t bits = 0;
    // Byte i of the text becomes bit i of the mask, so the first byte is the lowest bit. The one
    // is shifted as a 64-bit value because i runs past 31, where an int would overflow.
    for (int i = 0; i < kChunkBytes; ++i) {
        if (pick(text[i])) bits |= std::uint64_t{1} << i;
    }
    return bits;
}

ChunkMasks masks_byte_by_byte(const unsigned char* text) {
    // The four plain masks are assigned whole, but separator_parity is only ever or-ed into below,
    // so this relies on a new ChunkMasks starting with that field at zero.
    ChunkMasks masks;
    masks.digits = bits_where(text, [](unsigned char c) { return c >= '0' && c <= '9'; });
    masks.commas = bits_where(text, [](unsigned char c) { return c == ','; });
    masks.line_feeds = bits_where(text, [](unsigned char c) { return c == '\n'; });
    masks.minus_signs = bits_where(text, [](unsigned char c) { return c == '-'; });
    masks.plus_signs = bits_where(text, [](unsigned char c) { return c == '+'; });
    bool odd = false;
    for (int i = 0; i < kChunkBytes; ++i) {
        // The flip comes before the bit is recorded, so a separator counts itself. For "1,2\n3"
        // the bits set are 1 and 2: from the comma up to the byte before the line feed.
        if (text[i] == ',' || text[i] == '\n') odd = !odd;
        if (odd) masks.separator_parity |= std::uint64_t{1} << i;
    }
    return masks;
}

// Every classifier this build has, and that this processor runs.
std::vector<std::pair<std::string, ChunkMasks (*)(const unsigned char*)>> classifiers() {
    std::vector<std::pair<std::string, ChunkMasks (*)(const unsigned char*)>> all = {
        {"by words", classify_chunk_by_words},
        {"classify_chunk", classify_chunk},
    };
#if defined(WALK_WIDE_CHUNKS)
    // The macro only says that the classifier was compiled in. The processor must be asked as
    // well, since running instructions it lacks would end the whole test program.
    if (processor_features().wide_chunks) {
        // The lambda captures nothing, which is what lets it convert to the plain function pointer
        // the list holds.
        all.push_back({"wide", [](const unsigned char* text) { return WideChunkClassifier{}(text); }});
    }
#endif
#if defined(WALK_WHOLE_CHUNKS)
    if (processor_features().whole_chunks) {
        all.push_back({"whole", [](const unsigned char* text) { return WholeChunkClassifier{}(text); }});
    }
#endif
    return all;
}

TEST(ChunkClassifiers, MarkEveryByteValueAtEveryPlace) {
    // Each byte value at each place among neighbours of every kind, so a
    // carry or a signed compare that leaks into the next byte shows.
    const unsigned char kNeighbours[] = {'0', '9', ',', '\n', '-', '+', 0x00, 0x7F, 0x80, 0xFF, '/', ':'};
    // Twelve neighbours, kChunkBytes places and 256 values are tried for each classifier. The name
    // goes into the failure message, since all of them share this one loop.
    for (const auto& [name, classify] : classifiers()) {
        for (unsigned char neighbour : kNeighbours) {
            for (int place = 0; place < kChunkBytes; ++place) {
                for (int value = 0; value < 256; ++value) {
                    unsigned char text[kChunkBytes];
                    for (unsigned char& c : text) c = neighbour;
                    text[place] = static_cast<unsigned char>(value);
                    ASSERT_EQ(classify(text), masks_byte_by_byte(text))
                        << name << ": byte " << value << " at " << place << " among " << int{neighbour};
                }
            }
        }
    }
}

TEST(ChunkClassifiers, MarkRandomChunks) {
    // A fixed start makes every run see the same chunks, so a trial number in a failure can be
    // reproduced.
    std::uint64_t state = 12345;
    for (int trial = 0; trial < 20000; ++trial) {
        unsigned char text[kChunkBytes];
        for (unsigned char& c : text) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            // Mostly the record's own characters, sometimes any byte.
            static const char kUsual[] = "0123456789,\n-+";
            // The top six bits give 0 to 63, so a pick below 48 is three draws in four. The
            // modulus of 14 covers the usual characters and leaves out the literal's closing zero
            // byte. The other draws use bits 40 to 47, which do not overlap the pick.
            unsigned pick = static_cast<unsigned>(state >> 58);
            c = pick < 48 ? static_cast<unsigned char>(kUsual[pick % 14]) : static_cast<unsigned char>(state >> 40);
        }
        for (const auto& [name, classify] : classifiers()) {
            ASSERT_EQ(classify(text), masks_byte_by_byte(text)) << name << ", trial " << trial;
        }
    }
}

// The line feeds of the usual records from the chunk's start, by reading
// the pattern one character at a time.
std::uint64_t usual_record_ends_one_by_one(const std::string& chunk) {
    // Written out because std::isdigit takes an int and is undefined for negative char values.
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    auto is_sign = [](char c) { return c == '-' || c == '+'; };
    std::uint64_t ends = 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t i = at;
        // Moves i past an optional sign and the digits even when it returns false, so the caller's
        // i is then no longer at a record's start. The sign is not counted among the digits, and a
        // sign alone fails.
        auto number = [&] {
            if (i < chunk.size() && is_sign(chunk[i])) ++i;
            std::size_t first = i;
            while (i < chunk.size() && is_digit(chunk[i])) ++i;
            // Longer numbers are left to next_step.
            return i > first && i - first <= 15;
        };
        // The order of the tests matters: number() has to move i first, and the bounds check has
        // to come before the byte is read.
        if (!number() || i >= chunk.size() || chunk[i] != ',') return ends;
        ++i;
        if (!number() || i >= chunk.size() || chunk[i] != '\n') return ends;
        // The next record's first character must follow within the chunk:
        // a digit, or a sign not followed by a comma or a line feed.
        if (i + 1 >= chunk.size() || !(is_digit(chunk[i + 1]) || is_sign(chunk[i + 1]))) return ends;
        // A sign on the chunk's last byte is accepted, because no byte after it within the chunk
        // can speak against it.
        if (is_sign(chunk[i + 1]) && i + 2 < chunk.size() && (chunk[i + 2] == ',' || chunk[i + 2] == '\n')) {
            return ends;
        }
        // Only a line feed that passed every test is marked, and the first failure ends the
        // search. For "1,2\n33,-44\nx" bit 3 is set, but bit 10 is not, because x cannot start a
        // record.
        ends |= std::uint64_t{1} << i;
        at = i + 1;
    }
}

std::string random_chunk(std::uint64_t& state) {
    // Takes the high bits, as the low bits of such a generator repeat after short periods. The
    // state is the caller's, so each call carries on the sequence and gives a new chunk. The bound
    // must not be zero.
    auto next = [&state](std::uint32_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33) % bound;
    };
    std::string text;
    while (text.size() < static_cast<std::size_t>(kChunkBytes)) {
        auto number = [&] {
            std::string n;
            std::uint32_t sign = next(5);
            if (sign == 0) n += '-';
            if (sign == 1) n += '+';
            // One number in eight has 5 to 18 digits, which falls on both sides of the
            // fifteen-digit limit; the rest have 1 to 4.
            std::uint32_t digits = next(8) == 0 ? 5 + next(14) : 1 + next(4);
            for (std::uint32_t d = 0; d < digits; ++d) n += static_cast<char>('0' + next(10));
            return n;
        };
        text += number() + ',' + number() + '\n';
        if (next(12) == 0) {
            // One fault somewhere: a byte replaced, dropped or doubled.
            static const char kFaults[] = ",\n-+ x0\r";
            // The place is drawn from all the text so far, so the fault may hit an earlier record
            // than the one just added.
            std::size_t where = next(static_cast<std::uint32_t>(text.size()));
            switch (next(3)) {
                case 0: text[where] = kFaults[next(8)]; break;
                case 1: text.erase(where, 1); break;
                default: text.insert(where, 1, text[where]); break;
            }
        }
    }
    // The loop stops at or beyond the chunk's size, so this cut often falls inside a record, and
    // the end of the chunk gets tested too.
    text.resize(kChunkBytes);
    return text;
}

TEST(UsualRecords, TakeExactlyTheRecordsAPlainReaderWouldFromTheStart) {
    std::uint64_t state = 77;
    // Counts the chunks that gave at least one record. Without it the comparison could pass on
    // zero against zero throughout.
    int with_records = 0;
    for (int trial = 0; trial < 50000; ++trial) {
        std::string chunk = random_chunk(state);
        const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
        ChunkRecords records = usual_records(masks_byte_by_byte(text));
        ASSERT_EQ(records.line_feeds, usual_record_ends_one_by_one(chunk)) << trial << ": " << chunk;
        if (records.line_feeds != 0) ++with_records;
    }
    // Most chunks start with a few good records before any fault.
    EXPECT_GT(with_records, 40000);
}

TEST(UsualRecords, GiveEachRecordsValues) {
    std::uint64_t state = 99;
    int records_seen = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string chunk = random_chunk(state);
        // The bytes past the chunk that a conversion may read.
        std::string padded = chunk + std::string(16, '\n');
        const auto* text = reinterpret_cast<const unsigned char*>(padded.data());
        ChunkRecords records = usual_records(masks_byte_by_byte(text));
        // A copy, used up one bit at a time alongside the records themselves, so that the loop can
        // check that both run out together.
        std::uint64_t line_feeds = records.line_feeds;
        std::size_t at = 0;
        while (records.separators != 0) {
            ASSERT_NE(line_feeds, 0u) << trial << ": " << chunk;
            const std::size_t line_feed = static_cast<std::size_t>(std::countr_zero(line_feeds));
            // Clears the lowest set bit, so the next round finds the following line feed.
            line_feeds &= line_feeds - 1;
            const std::size_t comma = chunk.find(',', at);
            auto value_of = [&](std::size_t from, std::size_t to) {
                std::string number = chunk.substr(from, to - from);
                bool negative = number[0] == '-';
                if (number[0] == '-' || number[0] == '+') number.erase(0, 1);
                // Fifteen digits do not fit in 32 bits, so the expected value is taken modulo
                // 2^32, which unsigned arithmetic does without overflow: 4294967297 gives 1.
                std::uint32_t magnitude = 0;
                for (char c : number) magnitude = magnitude * 10u + static_cast<std::uint32_t>(c - '0');
                // Negating as unsigned wraps where a signed negation could overflow: -4294967295
                // becomes 1.
                return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
            };
            // Filled with values other than zero, so that a field left unwritten does not pass for
            // a parsed 0.
            StepRecord record{123, 456};
            take_chunk_record(text, records, record);
            ASSERT_EQ(record, (StepRecord{value_of(at, comma), value_of(comma + 1, line_feed)}))
                << trial << ": " << chunk;
            ++records_seen;
            at = line_feed + 1;
        }
        // One record taken for each line feed offered.
        ASSERT_EQ(line_feeds, 0u) << trial << ": " << chunk;
    }
    EXPECT_GT(records_seen, 50000);
}

// Numbers of 15 digits are the longest taken; with 16 the record is left,
// and so are those after it, while those before it stand.
TEST(UsualRecords, LeaveNumbersOfMoreThanFifteenDigits) {
    struct Case {
        const char* text;
        int records;
    };
    // Leading zeros count towards the length, so a number of small value can still be too long. In
    // the fifth case the record 2,3 is fine by itself but comes after one that was left.
    const Case kCases[] = {
        {"123456789012345,1\n2,3\n", 2},
        {"1234567890123456,1\n2,3\n", 0},
        {"1,-123456789012345\n2,3\n", 2},
        {"1,-1234567890123456\n2,3\n", 0},
        {"4,5\n1,0000000000000000\n2,3\n", 1},
        {"4,5\n6,7\n+00000000000000000001,3\n", 2},
    };
    for (const Case& c : kCases) {
        std::string chunk = c.text;
        // The nines give the last line feed a digit to follow it, without which that record would
        // not count. Having no comma, they add no record themselves.
        chunk.resize(kChunkBytes + 16, '9');
        const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
        ChunkRecords records = usual_records(masks_byte_by_byte(text));
        EXPECT_EQ(std::popcount(records.line_feeds), c.records) << c.text;
    }
}

// The same at the chunk's end, where the search for sixteen digits in a row
// has the fewest bytes to look at: a long number whose line feed is byte 62,
// the last a record can end on, with the next record starting on byte 63.
TEST(UsualRecords, LeaveLongNumbersAtTheChunksEnd) {
    std::string eleven_short;
    for (int i = 0; i < 11; ++i) eleven_short += "1,1\n";  // 44 bytes
    struct Case {
        std::string text;
        int records;
    };
    // The first case has 5 + 40 + 18 = 63 bytes and 1 + 10 + 1 = 12 records. The last has only 14
    // digits because the minus sign takes a byte. The 16-digit cases keep just the eleven short
    // records.
    const Case kCases[] = {
        {"10,1\n" + eleven_short.substr(4) + "123456789012345,1\n", 12},
        {eleven_short + "1234567890123456,1\n", 11},
        {eleven_short + "1,1234567890123456\n", 11},
        {"10,1\n" + eleven_short.substr(4) + "1,-12345678901234\n", 12},
    };
    for (const Case& c : kCases) {
        ASSERT_EQ(c.text.size(), 63u) << c.text;
        std::string chunk = c.text + "2,3\n" + std::string(16, '\n');
        const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
        // Every classifier feeds the search here, not only the byte loop, so their masks are also
        // tried on text that fills the chunk to its end.
        for (const auto& [name, classify] : classifiers()) {
            ChunkRecords records = usual_records(classify(text));
            EXPECT_EQ(std::popcount(records.line_feeds), c.records) << name << ": " << c.text;
        }
    }
}

TEST(UsualRecords, KeepFirstRecordsKeepsTheLowestLineFeeds) {
    // Bits 3, 8, 13, 18, 20 and 23 are set. Keeping two leaves bits 3 and 8.
    const std::uint64_t ends = 0b1001'0100'0010'0001'0000'1000;
    const std::uint64_t kept[] = {0, 0b1000, 0b1'0000'1000, 0b10'0001'0000'1000};
    for (std::size_t count = 0; count < 4; ++count) {
        ChunkRecords records;
        records.line_feeds = ends;
        keep_first_records(records, count);
        EXPECT_EQ(records.line_feeds, kept[count]) << count;
    }
    ChunkRecords all;
    all.line_feeds = ends;
    // A count above the six line feeds present must change nothing.
    keep_first_records(all, 64);
    EXPECT_EQ(all.line_feeds, ends);
}

TEST(UsualRecords, KeptRecordsAreTakenAndNoMore) {
    std::string chunk = "1,2\n33,-44\n5,6\n7,8\n";
    // Filled with line feeds this time, so the fourth record is followed by one and is not
    // offered.
    chunk.resize(kChunkBytes + 16, '\n');
    const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
    ChunkRecords records = usual_records(masks_byte_by_byte(text));
    ASSERT_EQ(std::popcount(records.line_feeds), 3);  // the fourth is not followed by a record
    // Must come before any record is taken. The separators have to be trimmed along with the line
    // feeds, or the last check would still find those of the third record.
    keep_first_records(records, 2);
    StepRecord first;
    StepRecord second;
    take_chunk_record(text, records, first);
    take_chunk_record(text, records, second);
    EXPECT_EQ(first, (StepRecord{1, 2}));
    EXPECT_EQ(second, (StepRecord{33, -44}));
    EXPECT_EQ(records.separators, 0u);
}

TEST(BitHelpers, MatchTheStandardOnes) {
    std::uint64_t state = 3;
    for (int trial = 0; trial < 100000; ++trial) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Sparse, dense and single bits alike.
        std::uint64_t bits = trial % 3 == 0 ? state & (state >> 7) : trial % 3 == 1 ? state | (state << 5)
                                                                                     : std::uint64_t{1} << (state >> 58);
        // Zero has no lowest or highest bit to compare; its count is checked after the loop.
        if (bits == 0) continue;
        ASSERT_EQ(set_bit_count(bits), std::popcount(bits)) << bits;
        ASSERT_EQ(lowest_bit_index(bits), std::countr_zero(bits)) << bits;
        ASSERT_EQ(highest_bit_index(bits), 63 - std::countl_zero(bits)) << bits;
    }
    EXPECT_EQ(set_bit_count(~std::uint64_t{0}), 64);
    EXPECT_EQ(set_bit_count(0), 0);
}

TEST(BitHelpers, ThroughLastBitFillsUpToTheHighestBit) {
    EXPECT_EQ(through_last_bit(0), 0u);
    std::uint64_t state = 5;
    for (int trial = 0; trial < 20000; ++trial) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The shift of 0 to 63 moves the highest set bit about, which unshifted values would
        // nearly always have close to the top.
        const std::uint64_t bits = state >> (state % 64);
        std::uint64_t want = 0;
        for (int i = 0; i < 64; ++i) {
            // Bit i is wanted while anything at or above it remains: 0b0100 gives 0b0111.
            if (bits >> i != 0) want |= std::uint64_t{1} << i;
        }
        ASSERT_EQ(through_last_bit(bits), want) << bits;
    }
}

TEST(BitHelpers, PrefixParityCountsEveryBitBelow) {
    std::uint64_t state = 8;
    for (int trial = 0; trial < 20000; ++trial) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::uint64_t want = 0;
        bool odd = false;
        for (int i = 0; i < 64; ++i) {
            // Flipped before it is recorded, so each bit counts itself as well as those below:
            // 0b10010 gives 0b01110.
            odd ^= ((state >> i) & 1) != 0;
            if (odd) want |= std::uint64_t{1} << i;
        }
        ASSERT_EQ(prefix_parity(state), want) << state;
    }
}

}  // namespace
}  // namespace walk
