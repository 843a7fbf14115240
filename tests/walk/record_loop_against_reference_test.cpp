// The walk's loop over records (take_records: the fast path for the usual
// records, next_step for the rest) against the slow, obvious reference
// reader, on generated inputs that mix the usual records with every
// irregularity the format allows or refuses. They must agree on every
// record, on how reading stops and on where.

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

#include "support/loop_paths.hpp"
#include "support/reader_transcript.hpp"
#include "support/scratch_file.hpp"
#include "support/reference_reader.hpp"
#include "input/step_reader.hpp"

namespace walk {
namespace {

using reference::LoopPath;
using reference::loop_paths;
using reference::ReaderCall;

std::vector<ReaderCall> reference_calls(const std::string& bytes) {
    reference::ReferenceReader reader(bytes);
    return reference::read_transcript(reader);
}

// Generated text: mostly usual records, which the fast path takes, with
// the given share of irregular pieces mixed in.
class TextMaker {
public:
    explicit TextMaker(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}

    std::string make(std::size_t size, unsigned irregular_per_mille) {
        std::string text;
        while (text.size() < size) {
            if (below(1000) < irregular_per_mille) {
                text += irregular_piece();
            } else {
                text += number(below(4) == 0 ? 3 : 1) + ',' + number(below(4) == 0 ? 3 : 1) + '\n';
            }
        }
        return text;
    }

private:
    std::uint32_t below(std::uint32_t bound) {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

    // A decimal number with an optional sign; `length_class` 3 allows long
    // ones (up to 25 digits, past 32 and 64 bits).
    std::string number(int length_class) {
        std::string s;
        std::uint32_t sign = below(6);
        if (sign == 0) s += '-';
        if (sign == 1) s += '+';
        std::uint32_t digits = length_class == 3 ? 1 + below(25) : 1 + below(4);
        for (std::uint32_t i = 0; i < digits; ++i) s += static_cast<char>('0' + below(10));
        return s;
    }

    std::string irregular_piece() {
        static const char* const kPieces[] = {
            "\r\n", "\r", " ", "\t", "\v", "\f", "\n\n", "  \n", "1\r2,3\r4\n", "12,\r\n 34\n",
            "5,3\r4\n", "-6,+12\r\r3 ", "77\r,8\r\n",
            "-\r5,6\n", "7 ,8\n", "9,x\n", "+,1\n", "--1,1\n", "1.5,2\n", "0x10,5\n", "5,6,7\n",
            "\x1a", "2147483648,4294967297\n", "-2147483649,0\n", "1,2 3,4\n", "0,0\n", "8,\t\t-9\r\n",
            "00000000000000000001,00000000009\n", "1234567,7654321\n", "12345678,87654321\n",
        };
        constexpr std::uint32_t kCount = sizeof kPieces / sizeof kPieces[0];
        std::uint32_t pick = below(kCount + 2);
        if (pick == kCount) return number(3);  // a number without its comma or line end
        if (pick == kCount + 1) return number(1) + ',' + number(3) + (below(2) ? "\r\n" : " ");
        return kPieces[pick];
    }

    std::uint64_t state_;
};

// No Ctrl-Z may cut a long text short: it would end the data there.
std::string text_without_ctrl_z(const std::string& text) {
    std::string clean;
    for (char c : text) {
        if (c != '\x1a') clean += c;
    }
    return clean;
}

// Runs of one record each place every record; the others place a few.
const std::vector<std::vector<std::size_t>> kLimitPatterns = {{1}, reference::kVaryingLimits, {256}};

std::string difference_from_reference(const std::string& bytes, const LoopPath& path,
                                      const std::vector<std::size_t>& limits) {
    StepReader reader{std::string_view(bytes)};
    return reference::first_difference(reference::read_transcript_through_loop(reader, limits, path.take),
                                       reference_calls(bytes), path.name);
}

TEST(RecordLoop, AgreesWithTheReferenceOnGeneratedText) {
    const unsigned kIrregularShares[] = {0, 2, 10, 50};
    for (const LoopPath& path : loop_paths()) {
        for (const auto& limits : kLimitPatterns) {
            for (unsigned share : kIrregularShares) {
                for (std::uint64_t seed = 1; seed <= 25; ++seed) {
                    std::string text = TextMaker(seed * 37 + share).make(static_cast<std::size_t>(300 + seed * 211), share);
                    ASSERT_EQ(difference_from_reference(text, path, limits), "")
                        << path.name << ", limits from " << limits.front() << ", share " << share
                        << ", seed " << seed;
                }
            }
        }
    }
}

TEST(RecordLoop, AgreesOnTurnsOfAny32BitValue) {
    // Short distances beside turns of one to twelve digits, signed or not,
    // some with leading zeros and some past 32 bits: the records whose turn
    // is converted as a head and a tail of digits, and the neighbours of
    // that path on either side, in chunks of every alignment.
    std::uint64_t state = 99;
    auto below = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % bound;
    };
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        std::string text;
        while (text.size() < 2000) {
            std::string distance =
                std::to_string(1 + below(9999)).substr(0, static_cast<std::string::size_type>(1 + below(4)));
            std::string turn;
            const std::uint64_t digits = 1 + below(12);
            for (std::uint64_t i = 0; i < digits; ++i) turn += static_cast<char>('0' + below(10));
            const std::uint64_t sign = below(3);
            text += (below(8) == 0 ? "-" : "") + distance + ',' + (sign == 0 ? "-" : sign == 1 ? "+" : "") + turn + '\n';
        }
        text += "0,0\n";
        for (const LoopPath& path : loop_paths()) {
            for (const auto& limits : kLimitPatterns) {
                ASSERT_EQ(difference_from_reference(text, path, limits), "")
                    << path.name << ", limits from " << limits.front() << ", seed " << seed;
            }
        }
    }
}

TEST(RecordLoop, AgreesWhenEveryPrefixIsCutShort) {
    std::string text = TextMaker(7).make(500, 10);
    for (const LoopPath& path : loop_paths()) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            ASSERT_EQ(difference_from_reference(text.substr(0, cut), path, reference::kVaryingLimits), "")
                << path.name << ", cut at " << cut;
        }
    }
}

TEST(RecordLoop, StopsRightAfterATerminatorAndAtItsLimit) {
    // Two terminators among usual records: a run ends after each, and
    // never takes more records than asked for.
    std::string text;
    for (int i = 1; i <= 40; ++i) text += std::to_string(i) + "," + std::to_string(-i) + "\n";
    text += "0,0\n";
    for (int i = 1; i <= 40; ++i) text += std::to_string(i * 7) + ",+" + std::to_string(i) + "\n";
    text += "-0,+0\n5,5\n";
    text += std::string(100, ' ');
    for (const LoopPath& path : loop_paths()) {
        StepReader reader{std::string_view(text)};
        // The records one take_records call reads, the terminator included.
        auto take = [&](std::uint64_t limit) {
            std::vector<StepRecord> records;
            StepResult stop;
            RecordsEnd end = path.take(reader, limit, stop, [&](const StepRecord& r) { records.push_back(r); });
            if (end == RecordsEnd::terminator) records.push_back(StepRecord{});
            EXPECT_EQ(stop.where, reader.position()) << path.name;
            return records;
        };
        std::vector<StepRecord> first = take(64);
        ASSERT_EQ(first.size(), 41u) << path.name;
        EXPECT_EQ(first[39], (StepRecord{40, -40})) << path.name;
        EXPECT_EQ(reader.position(), (TextPosition{42, 1})) << path.name;
        std::vector<StepRecord> second = take(7);
        ASSERT_EQ(second.size(), 7u) << path.name;
        EXPECT_EQ(second[6], (StepRecord{49, 7})) << path.name;
        EXPECT_EQ(reader.position(), (TextPosition{49, 1})) << path.name;
        // The rest of the second run, up to and with its terminator "-0,+0".
        std::vector<StepRecord> third = take(64);
        ASSERT_EQ(third.size(), 34u) << path.name;
        EXPECT_EQ(third[32], (StepRecord{280, 40})) << path.name;
        EXPECT_EQ(reader.position(), (TextPosition{83, 1})) << path.name;
    }
}

TEST(RecordLoop, AgreesThroughAFileAcrossManyBufferEdges) {
    // A few MiB of mostly usual records, read from a file, so that records
    // and irregular pieces straddle every edge of the reader's buffer: read
    // by next_step alone, and through the loop by every path.
    std::string clean = text_without_ctrl_z(TextMaker(2024).make(std::size_t{3} << 20, 1));
    std::vector<ReaderCall> want = reference_calls(clean);
    EXPECT_GT(want.size(), 1000u);
    reference::ScratchFile file(clean);
    {
        StepReader reader(file.path().c_str());
        ASSERT_EQ(reader.open_error(), 0);
        EXPECT_EQ(reference::first_difference(reference::read_transcript(reader), want, "next_step from a file"), "");
    }
    for (const LoopPath& path : loop_paths()) {
        StepReader reader(file.path().c_str());
        ASSERT_EQ(reader.open_error(), 0);
        std::vector<ReaderCall> got = reference::read_transcript_through_loop(reader, reference::kVaryingLimits, path.take);
        EXPECT_EQ(reference::first_difference(got, want, path.name + " from a file"), "");
    }
}

}  // namespace
}  // namespace walk
