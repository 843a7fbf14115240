// StepReader against the plain reference reader (support/reference_reader.hpp)
// on many generated inputs, call by call, so the comparison the fuzzer makes
// also runs in every ordinary test run. The file reader is compared as well,
// through real files whose interesting bytes sit on its buffer's edges.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include "support/reader_transcript.hpp"
#include "support/reference_reader.hpp"
#include "support/sample_size.hpp"
#include "support/scratch_file.hpp"
#include "input/read_ahead.hpp"
#include "platform/fine_sleeps.hpp"
#include "input/step_reader.hpp"

namespace walk {
namespace {

using reference::ReaderCall;
using reference::ReferenceReader;

// Every byte the format gives a meaning to, and one it does not.
constexpr std::string_view kAlphabet = "0123456789+-, \t\n\v\f\r\x1a x";

// The file reader fills a buffer of 64 KiB at a time today. The edge tests
// try every power of two from 4 KiB to 128 KiB, so they keep landing on an
// edge if that size changes.
constexpr std::size_t kReaderBuffer = std::size_t{1} << 16;
constexpr std::size_t kSmallestEdge = std::size_t{1} << 12;
constexpr std::size_t kLargestEdge = std::size_t{1} << 17;

std::string escaped(std::string_view bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
    }
    return text;
}

std::vector<ReaderCall> memory_transcript(std::string_view bytes) {
    StepReader reader(bytes);
    return reference::read_transcript(reader, 2);
}

std::vector<ReaderCall> reference_transcript(std::string_view bytes) {
    ReferenceReader reader(bytes);
    return reference::read_transcript(reader, 2);
}

// Empty when StepReader reading `bytes` from memory agrees with the
// reference on every call, otherwise a description of the first difference.
std::string compare_with_reference(std::string_view bytes) {
    std::string difference = reference::first_difference(memory_transcript(bytes), reference_transcript(bytes));
    if (difference.empty()) return difference;
    return difference + "\n  input (" + std::to_string(bytes.size()) + " bytes): \"" +
           escaped(bytes.substr(0, 400)) + (bytes.size() > 400 ? "...\"" : "\"");
}

// A fixed-seed source of small random numbers, the same on every platform.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    bool one_in(std::size_t n) { return below(n) == 0; }
    char from(std::string_view choices) { return choices[below(choices.size())]; }

private:
    std::mt19937 engine_;
};

TEST(ReaderAgainstReference, RandomTextOverTheFormatAlphabet) {
    Dice dice(20261213);
    for (int i = 0; i < testing_support::sample_size(150000); ++i) {
        std::string bytes;
        std::size_t length = dice.below(40);
        for (std::size_t j = 0; j < length; ++j) bytes += dice.from(kAlphabet);
        std::string difference = compare_with_reference(bytes);
        ASSERT_TRUE(difference.empty()) << difference;
    }
}

// A number as a person might write it: optional sign, optional leading
// zeros, now and then far more digits than 32 bits hold.
std::string random_number(Dice& dice) {
    std::string text;
    if (dice.one_in(4)) text += dice.from("+-");
    if (dice.one_in(5)) text.append(dice.below(4) + 1, '0');
    std::size_t digits = dice.one_in(8) ? 10 + dice.below(25) : 1 + dice.below(4);
    for (std::size_t i = 0; i < digits; ++i) text += dice.from("0123456789");
    return text;
}

std::string random_whitespace(Dice& dice) {
    std::string text;
    std::size_t length = dice.below(3);
    for (std::size_t i = 0; i < length; ++i) text += dice.from(" \t\n\v\f\r");
    return text;
}

// A well-formed walk file, with the odd carriage return inside a number.
std::string random_walk_file(Dice& dice) {
    std::string text;
    std::size_t records = dice.below(6);
    for (std::size_t i = 0; i < records; ++i) {
        text += random_whitespace(dice);
        std::string distance = random_number(dice);
        if (dice.one_in(6)) distance.insert(dice.below(distance.size() + 1), 1, '\r');
        text += distance + ",";
        text += random_whitespace(dice);
        text += random_number(dice);
        text += dice.one_in(3) ? "\r\n" : "\n";
    }
    text += "0,0";
    if (!dice.one_in(3)) text += "\n";
    return text;
}

void mutate(std::string& text, Dice& dice) {
    std::size_t at = dice.below(text.size() + 1);
    switch (dice.below(5)) {
        case 0:  // insert
            text.insert(at, 1, dice.from(kAlphabet));
            break;
        case 1:  // replace
            if (at < text.size()) text[at] = dice.from(kAlphabet);
            break;
        case 2:  // delete
            if (at < text.size()) text.erase(at, 1);
            break;
        case 3:  // cut the file short
            text.resize(at);
            break;
        default:  // repeat a stretch
            text.insert(at, text.substr(dice.below(text.size() + 1), dice.below(8)));
            break;
    }
}

TEST(ReaderAgainstReference, MutatedWalkFiles) {
    Dice dice(90);
    for (int i = 0; i < testing_support::sample_size(60000); ++i) {
        std::string text = random_walk_file(dice);
        std::size_t mutations = dice.below(4);
        for (std::size_t m = 0; m < mutations; ++m) mutate(text, dice);
        std::string difference = compare_with_reference(text);
        ASSERT_TRUE(difference.empty()) << difference;
    }
}

enum class Ahead { no, yes };

// The file reader, the memory reader and the reference all give the same
// transcript for `bytes`; empty when they do. With Ahead::yes the file
// reader is asked to read ahead, on a second thread, from its fourth
// refill on, however little is left.
std::string compare_file_reader(std::string_view bytes, Ahead ahead = Ahead::no) {
    reference::ScratchFile file(bytes);
    StepReader from_file(file.path().c_str());
    if (from_file.open_error() != 0) return "cannot open " + file.path();
    if (ahead == Ahead::yes) from_file.read_ahead(0);
    std::vector<ReaderCall> file_calls = reference::read_transcript(from_file, 2);
    std::string difference =
        reference::first_difference(file_calls, memory_transcript(bytes), "file reader", "memory reader");
    if (difference.empty()) {
        difference = reference::first_difference(file_calls, reference_transcript(bytes), "file reader");
    }
    return difference;
}

// Filler exactly `size` bytes long: a few records, then long blank lines,
// ending in whitespace so that whatever follows starts a record. Few
// records keep the transcripts short; the line feeds keep lines counted.
std::string filler(std::size_t size) {
    std::string text = "17,-4\r\n3,\r5\n";
    std::string blank_line(255, ' ');
    blank_line += '\n';
    while (text.size() + blank_line.size() <= size) text += blank_line;
    text.append(size - text.size(), text.size() % 2 == 0 ? ' ' : '\n');
    return text;
}

struct EdgePiece {
    const char* name;
    std::string_view bytes;
};

// Pieces whose reading depends on state carried across a refill: a number,
// a carriage return that must vanish, a line feed that starts a line, the
// Ctrl-Z that ends the data, a failure whose column must come out right.
const EdgePiece kEdgePieces[] = {
    {"number", "123456789,-987654321\n0,0\n"},
    {"carriage returns in numbers", "1\r2\r\r3,\r4\r\n0,0"},
    {"CRLF run", "\r\n\r\n\r\n5,6\r\n"},
    {"Ctrl-Z", "\x1a" "0,0\n"},
    {"Ctrl-Z inside a number", "42\x1a" ",1\n0,0\n"},
    {"space before the comma", "10 ,90\n"},
    {"sign then carriage return", "-\r\r7,+\r8 x"},
    {"cut after the comma", "5,"},
    {"third number", "1,2,3\n"},
};

// The same pieces on the edges of the buffers a second thread read ahead:
// where the reader's own fourth buffer meets the thread's first, and
// between the thread's first and second.
TEST(ReaderAgainstReference, FileReaderReadingAheadWithPiecesOnTheBufferEdges) {
    const std::uint64_t threads_before = ReadAhead::threads_started();
    for (std::size_t edge = 4 * kReaderBuffer; edge <= 5 * kReaderBuffer; edge += kReaderBuffer) {
        for (std::size_t start = edge - 3; start <= edge + 1; ++start) {
            for (const EdgePiece& piece : kEdgePieces) {
                std::string bytes = filler(start);
                bytes += piece.bytes;
                std::string difference = compare_file_reader(bytes, Ahead::yes);
                ASSERT_TRUE(difference.empty())
                    << piece.name << " starting at byte " << start << ": " << difference;
            }
        }
    }
    EXPECT_EQ(ReadAhead::threads_started() - threads_before, FineSleeps().fine() ? 2 * 5 * std::size(kEdgePieces) : 0)
        << "every file is read ahead, where sleeps wake on time";
}

TEST(ReaderAgainstReference, FileReaderWithPiecesOnTheBufferEdges) {
    for (std::size_t edge = kSmallestEdge; edge <= kLargestEdge; edge *= 2) {
        for (std::size_t start = edge - 3; start <= edge + 1; ++start) {
            for (const EdgePiece& piece : kEdgePieces) {
                std::string bytes = filler(start);
                bytes += piece.bytes;
                std::string difference = compare_file_reader(bytes);
                ASSERT_TRUE(difference.empty())
                    << piece.name << " starting at byte " << start << ": " << difference;
            }
        }
    }
}

// A UTF-8 byte-order mark, whole, cut short or interrupted, before short
// random text: named as a mark only when the file starts with all three
// bytes, by the file reader, the memory reader and the reference alike.
TEST(ReaderAgainstReference, ByteOrderMarksAndTheirPieces) {
    const std::string_view kStarts[] = {"\xEF\xBB\xBF", "\xEF\xBB", "\xEF", "\xEF\r\xBB\xBF", " \xEF\xBB\xBF",
                                        "\xEF\xBB\xBF\xEF\xBB\xBF", "\xBB\xBF", "\r\xEF\xBB\xBF"};
    Dice dice(1213);
    for (std::string_view start : kStarts) {
        for (int i = 0; i < 40; ++i) {
            std::string bytes(start);
            std::size_t length = dice.below(12);
            for (std::size_t j = 0; j < length; ++j) bytes += dice.from(kAlphabet);
            std::string difference = compare_file_reader(bytes);
            ASSERT_TRUE(difference.empty()) << difference;
        }
    }
}

TEST(ReaderAgainstReference, FileReaderOnALongMutatedWalk) {
    Dice dice(7);
    std::string bytes;
    while (bytes.size() < 5 * kReaderBuffer) {
        std::string text = random_walk_file(dice);
        text.erase(text.rfind("0,0"));  // no terminator: read to the very end
        bytes += text;
        bytes += '\n';
    }
    for (int round = 0; round < 8; ++round) {
        std::string mutated = bytes;
        // One mutation somewhere in the last two buffers, so the readers
        // run past several refills before they meet it.
        std::size_t at = mutated.size() - 2 * kReaderBuffer + dice.below(2 * kReaderBuffer);
        mutated.insert(at, 1, dice.from(kAlphabet));
        std::string difference = compare_file_reader(mutated);
        ASSERT_TRUE(difference.empty()) << "round " << round << ": " << difference;
        // Read ahead, the last two buffers come from the second thread.
        difference = compare_file_reader(mutated, Ahead::yes);
        ASSERT_TRUE(difference.empty()) << "round " << round << ", read ahead: " << difference;
    }
}

// A reader that stops reading ahead part way, as the walk does before it
// starts threads of its own, takes the buffers already read ahead first,
// in order, then reads for itself again: the transcript is the same
// wherever it stops, before the thread starts, within its first buffers,
// or far past them; and the thread has stopped by then.
TEST(ReaderAgainstReference, FileReaderStoppingReadingAheadPartWay) {
    Dice dice(23);
    std::string bytes;
    while (bytes.size() < 12 * kReaderBuffer) {
        std::string text = random_walk_file(dice);
        text.erase(text.rfind("0,0"));
        bytes += text;
        bytes += '\n';
    }
    bytes += "0,0\n";
    reference::ScratchFile file(bytes);
    const std::vector<ReaderCall> memory_calls = memory_transcript(bytes);
    const std::uint64_t threads_before = ReadAhead::threads_started();
    // The thread starts after the reader's own 4 of the 12 buffers.
    for (const std::size_t stop_at : {std::size_t{1000}, memory_calls.size() * 5 / 12, memory_calls.size() * 3 / 4,
                                      memory_calls.size() - 100}) {
        StepReader from_file(file.path().c_str());
        ASSERT_EQ(from_file.open_error(), 0);
        from_file.read_ahead(0);
        std::vector<ReaderCall> file_calls;
        std::size_t left_after_stop = 2;
        while (file_calls.size() < stop_at && !reference::record_next_step(from_file, file_calls, left_after_stop)) {
        }
        from_file.stop_reading_ahead();
        EXPECT_EQ(ReadAhead::threads_running(), 0u) << "stopped after " << stop_at << " calls";
        while (!reference::record_next_step(from_file, file_calls, left_after_stop)) {
        }
        const std::string difference =
            reference::first_difference(file_calls, memory_calls, "file reader", "memory reader");
        ASSERT_TRUE(difference.empty()) << "stopped after " << stop_at << " calls: " << difference;
    }
    EXPECT_EQ(ReadAhead::threads_started() - threads_before, FineSleeps().fine() ? 3u : 0u)
        << "read ahead but when stopped first, where sleeps wake on time";
}

// Long enough that a reader asked to read ahead would start its thread.
std::string records_past_the_reads_before_ahead() {
    std::string text;
    for (int i = 0; text.size() < 6 * kReaderBuffer; ++i) text += std::to_string(i % 997) + ",90\n";
    return text + "0,0\n";
}

// Reads until the terminator, as the walk does: nothing after it.
std::vector<ReaderCall> transcript_to_the_terminator(StepReader& reader) {
    std::vector<ReaderCall> calls;
    std::size_t left_after_stop = 0;
    while (!reference::record_next_step(reader, calls, left_after_stop)) {
        if (calls.back().record.distance == 0 && calls.back().record.turn == 0) break;
    }
    return calls;
}

// Only a regular file the reader opened itself is read ahead: not a file
// the caller opened (whose offset the caller may go on from), nor one
// whose reads are copied (walk-path's spool), and each still reads as the
// memory reader does.
TEST(ReaderAgainstReference, NoReadingAheadOfAStreamOrACopiedFile) {
    const std::string bytes = records_past_the_reads_before_ahead();
    reference::ScratchFile file(bytes);
    const std::vector<ReaderCall> memory_calls = memory_transcript(bytes);
    const std::uint64_t threads_before = ReadAhead::threads_started();
    {
        std::FILE* stream = std::fopen(file.path().c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        StepReader from_stream(stream);
        from_stream.read_ahead(0);
        const std::string difference = reference::first_difference(reference::read_transcript(from_stream, 2),
                                                                   memory_calls, "stream reader", "memory reader");
        EXPECT_TRUE(difference.empty()) << difference;
        std::fclose(stream);
    }
    {
        std::string copied;
        StepReader from_file(file.path().c_str());
        from_file.copy_reads_to(
            [](void* context, const unsigned char* read, std::size_t count) {
                static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(read), count);
            },
            &copied);
        from_file.read_ahead(0);
        const std::string difference = reference::first_difference(reference::read_transcript(from_file, 2),
                                                                   memory_calls, "copied reader", "memory reader");
        EXPECT_TRUE(difference.empty()) << difference;
        EXPECT_EQ(copied, bytes);
    }
    EXPECT_EQ(ReadAhead::threads_started(), threads_before);
}

#if defined(__linux__)
// Nor a pipe, whose reads wait for its writer: a writer that keeps it open
// after the terminator gets its answer, and no thread is left waiting on
// the pipe. (A thread that read it ahead would hang the reader's close.)
TEST(ReaderAgainstReference, NoReadingAheadOfAPipe) {
    const std::string bytes = records_past_the_reads_before_ahead();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("walk_read_ahead_pipe_" + std::to_string(getpid()))).string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> answered{false};
    std::thread writer([&] {
        std::FILE* pipe = std::fopen(path.c_str(), "wb");
        if (pipe == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), pipe);
        std::fflush(pipe);
        while (!answered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::fclose(pipe);
    });
    const std::uint64_t threads_before = ReadAhead::threads_started();
    std::vector<ReaderCall> calls;
    {
        StepReader from_pipe(path.c_str());
        from_pipe.read_ahead(0);
        calls = transcript_to_the_terminator(from_pipe);
        answered.store(true);
    }
    writer.join();
    std::filesystem::remove(path);
    EXPECT_EQ(ReadAhead::threads_started(), threads_before);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().record.distance, 0);
    EXPECT_EQ(calls.back().record.turn, 0);
    StepReader from_memory{std::string_view(bytes)};
    EXPECT_EQ(calls.size(), transcript_to_the_terminator(from_memory).size());
}
#endif

}  // namespace
}  // namespace walk
