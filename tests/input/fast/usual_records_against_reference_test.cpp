// The walk's loop over records (take_records: the fast path for the usual
// records, next_step for the rest) against the slow, obvious reference
// reader, on generated inputs that mix the usual records with every
// irregularity the format allows or refuses. They must agree on every
// record, on how reading stops and on where.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "input/fast/decimal_word.hpp"
#include "support/batch_paths.hpp"
#include "support/reader_transcript.hpp"
#include "support/reference_reader.hpp"
#include "input/step_reader.hpp"

namespace walk {
namespace {

using reference::ReaderCall;

std::vector<ReaderCall> reference_calls(const std::string& bytes) {
    reference::ReferenceReader reader(bytes);
    return reference::read_transcript(reader);
}

// Empty when StepReader, reading `bytes` from memory, agrees with the
// reference call for call; otherwise the first difference.
std::string difference_from_reference(const std::string& bytes) {
    StepReader reader{std::string_view(bytes)};
    return reference::first_difference(reference::read_transcript(reader), reference_calls(bytes));
}

// Generated text: mostly compact records, which the fast path takes, with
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

// `contents` in a file of the temporary directory, named for this process.
std::filesystem::path write_scratch_file(const std::string& name, const std::string& contents) {
    auto path = std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()));
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path;
}

TEST(StepReaderAgainstReference, AgreesOnGeneratedTextInMemory) {
    // Irregular pieces make most inputs stop at a malformed record early;
    // small shares and mostly-clean inputs carry the reading further.
    const unsigned kIrregularShares[] = {0, 2, 10, 50, 300};
    int compared = 0;
    for (unsigned share : kIrregularShares) {
        for (std::uint64_t seed = 1; seed <= 60; ++seed) {
            std::string text = TextMaker(seed * 31 + share).make(200 + seed * 97, share);
            ASSERT_EQ(difference_from_reference(text), "") << "share " << share << ", seed " << seed;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 300);
}

TEST(StepReaderAgainstReference, AgreesWhenEveryPrefixIsCutShort) {
    // Each cut ends the data inside or right after a record, where the fast
    // path must leave the rest to the careful one.
    std::string text = TextMaker(99).make(400, 20);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        std::string prefix = text.substr(0, cut);
        ASSERT_EQ(difference_from_reference(prefix), "") << "cut at " << cut;
    }
}

// Batches: every way the reader takes many records at once, each against
// the reference, so that a record taken in a batch is the very record
// next_step would have given, and reading stops in the same place.

using reference::BatchPath;
using reference::batch_paths;

// Batches of one record each place every record; the others place a few.
const std::vector<std::vector<std::size_t>> kCapacityPatterns = {{1}, {3, 1, 64, 2, 16, 255, 5}, {256}};

std::string batch_difference_from_reference(const std::string& bytes, const BatchPath& path,
                                            const std::vector<std::size_t>& capacities) {
    StepReader reader{std::string_view(bytes)};
    return reference::first_difference(reference::read_transcript_in_batches(reader, capacities, path.take),
                                       reference_calls(bytes), path.name);
}

TEST(StepReaderBatches, AgreeWithTheReferenceOnGeneratedText) {
    const unsigned kIrregularShares[] = {0, 2, 10, 50};
    for (const BatchPath& path : batch_paths()) {
        for (const auto& capacities : kCapacityPatterns) {
            for (unsigned share : kIrregularShares) {
                for (std::uint64_t seed = 1; seed <= 25; ++seed) {
                    std::string text = TextMaker(seed * 37 + share).make(300 + seed * 211, share);
                    ASSERT_EQ(batch_difference_from_reference(text, path, capacities), "")
                        << path.name << ", capacities from " << capacities.front() << ", share " << share
                        << ", seed " << seed;
                }
            }
        }
    }
}

TEST(StepReaderBatches, AgreeWhenEveryPrefixIsCutShort) {
    std::string text = TextMaker(7).make(500, 10);
    for (const BatchPath& path : batch_paths()) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            ASSERT_EQ(batch_difference_from_reference(text.substr(0, cut), path, kCapacityPatterns[1]), "")
                << path.name << ", cut at " << cut;
        }
    }
}

TEST(StepReaderBatches, StopRightAfterATerminatorAndAtTheirCapacity) {
    // Two terminators among usual records: a batch ends after each, and
    // never takes more records than asked for.
    std::string text;
    for (int i = 1; i <= 40; ++i) text += std::to_string(i) + "," + std::to_string(-i) + "\n";
    text += "0,0\n";
    for (int i = 1; i <= 40; ++i) text += std::to_string(i * 7) + ",+" + std::to_string(i) + "\n";
    text += "-0,+0\n5,5\n";
    text += std::string(100, ' ');
    for (const BatchPath& path : batch_paths()) {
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

TEST(StepReaderBatches, AgreeThroughAFileAcrossManyBufferEdges) {
    // A few MiB of mostly usual records, read from a file, so that records
    // and irregular pieces straddle every edge of the reader's buffer: read
    // by next_step alone, and in batches by every path.
    std::string clean = text_without_ctrl_z(TextMaker(2024).make(std::size_t{3} << 20, 1));
    std::vector<ReaderCall> want = reference_calls(clean);
    EXPECT_GT(want.size(), 1000u);
    auto path = write_scratch_file("walk_batch_edges.dat", clean);
    {
        StepReader reader(path.string().c_str());
        ASSERT_EQ(reader.open_error(), 0);
        EXPECT_EQ(reference::first_difference(reference::read_transcript(reader), want, "next_step from a file"), "");
    }
    for (const BatchPath& batch : batch_paths()) {
        StepReader reader(path.string().c_str());
        ASSERT_EQ(reader.open_error(), 0);
        std::vector<ReaderCall> got = reference::read_transcript_in_batches(reader, kCapacityPatterns[1], batch.take);
        EXPECT_EQ(reference::first_difference(got, want, batch.name + " from a file"), "");
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace walk
