/*
 * Feeds StepReader from memory, named paths, open stdio streams and pipes, and checks the records
 * it yields, the result that stops it and the position it reports. The table cases run through
 * read_all, which calls next_step until the status is not a record. Where a test lends the reader
 * a stream, the reader lives in an inner scope, so the stream can be used and closed after the
 * reader is gone. The pipe tests need a second thread to write and are left out on Windows.
 */
#include "input/step_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace walk {
namespace {

// Everything the reader said about one input: the records it yielded, in
// order, and the first result that was not a record.
struct Transcript {
    std::vector<StepRecord> records;
    // Holds an ordinary end as well as a failure, so a test must look at the status to tell them
    // apart.
    StepResult last;
};

// A 0,0 record does not stop this loop: the reader hands it out like any other, so the cases list
// {0, 0} among their records and expect a position beyond it.
Transcript read_all(StepReader& reader) {
    Transcript transcript;
    StepRecord record;
    for (;;) {
        StepResult result = reader.next_step(record);
        if (result.status != StepStatus::record) {
            transcript.last = result;
            return transcript;
        }
        transcript.records.push_back(record);
    }
}

Transcript read_all(const std::string& bytes) {
    // The view selects reading from memory, whereas a const char* is taken as a path to open. The
    // caller's string outlives the reader, which is local to this call.
    StepReader reader{std::string_view(bytes)};
    return read_all(reader);
}

// One input and all it should produce: the records come from the calls that succeed, and the four
// members after them describe the single call that ends the reading.
struct ReaderCase {
    const char* name;
    std::string input;
    std::vector<StepRecord> records;
    StepStatus final_status;
    // 0 while the distance is still missing, 1 once it has been converted and the comma or the
    // turn fails. "10 ,90" gives 1, because 10 was read before the space was met.
    int fields_converted;  // of the final, failing call
    Expected expected;
    TextPosition where;
};

// GoogleTest finds this overload through the argument's namespace, and a failing case then shows
// its name instead of a dump of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kEnd = StepStatus::end_of_data;
constexpr auto kBad = StepStatus::malformed;
constexpr auto kMark = StepStatus::byte_order_mark;
constexpr std::int32_t kMin = INT32_MIN;
constexpr std::int32_t kMax = INT32_MAX;

// Numbers beyond 32 bits are expected modulo 2^32: 4294967297 is 2^32 + 1 and reads as 1, and
// 10^30 is 2^30 times an odd number that leaves 1 modulo 4, so it reads as 2^30 = 1073741824.
// Literals are split after a hex escape because the escape would otherwise swallow following
// digits: "\x1a0" is one escape, not Ctrl-Z and a zero.
const ReaderCase kReaderCases[] = {
    {"compact lines", "10,90\n0,0\n", {{10, 90}, {0, 0}}, kEnd, 0, Expected::nothing, {3, 1}},
    {"no final line break", "10,90\n0,0", {{10, 90}, {0, 0}}, kEnd, 0, Expected::nothing, {2, 4}},
    {"empty file", "", {}, kEnd, 0, Expected::nothing, {1, 1}},
    {"only whitespace", " \t\n\v\f\r\n", {}, kEnd, 0, Expected::nothing, {3, 1}},
    {"spaces, tabs and blank lines",
     "  \t10,\t 90\n\n\n 0,0",
     {{10, 90}, {0, 0}},
     kEnd, 0, Expected::nothing, {4, 5}},
    {"whitespace after the comma may hold line feeds", "7,\n\n 8", {{7, 8}}, kEnd, 0, Expected::nothing, {3, 3}},
    {"vertical tab and form feed", "\v\f 7,8", {{7, 8}}, kEnd, 0, Expected::nothing, {1, 7}},
    {"CRLF line endings", "10,90\r\n0,0\r\n", {{10, 90}, {0, 0}}, kEnd, 0, Expected::nothing, {3, 1}},
    {"carriage return joins digits", "1\r2,3\r4\n", {{12, 34}}, kEnd, 0, Expected::nothing, {2, 1}},
    {"carriage return before the comma", "10\r,5", {{10, 5}}, kEnd, 0, Expected::nothing, {1, 6}},
    {"carriage return between sign and digits", "-\r7,+\r\r8", {{-7, 8}}, kEnd, 0, Expected::nothing, {1, 9}},
    {"Ctrl-Z ends the data", "10,90\x1a" "5,5\n0,0\n", {{10, 90}}, kEnd, 0, Expected::nothing, {1, 6}},
    {"Ctrl-Z at the start", "\x1a" "0,0", {}, kEnd, 0, Expected::nothing, {1, 1}},
    {"Ctrl-Z inside a number", "12\x1a" "3,4", {}, kBad, 1, Expected::comma, {1, 3}},
    {"signs on both numbers", "+10,-90", {{10, -90}}, kEnd, 0, Expected::nothing, {1, 8}},
    {"leading zeros are decimal", "010,090 -0,+0", {{10, 90}, {0, 0}}, kEnd, 0, Expected::nothing, {1, 14}},
    {"two records on one line", "10,90 10,0", {{10, 90}, {10, 0}}, kEnd, 0, Expected::nothing, {1, 11}},
    {"a turn in place is a record", "0,90", {{0, 90}}, kEnd, 0, Expected::nothing, {1, 5}},
    {"32-bit limits", "2147483647,-2147483648", {{kMax, kMin}}, kEnd, 0, Expected::nothing, {1, 23}},
    {"just past the limits wrap",
     "2147483648,4294967296\n4294967297,-2147483649",
     {{kMin, 0}, {1, kMax}},
     kEnd, 0, Expected::nothing, {2, 23}},
    {"20 and more digits reduce modulo 2^32",
     "18446744073709551617,1000000000000000000000000000000\n-10000000000000000000000000,0",
     {{1, 1073741824}, {-1241513984, 0}},
     kEnd, 0, Expected::nothing, {2, 30}},
    {"space before the comma", "10 ,90", {}, kBad, 1, Expected::comma, {1, 3}},
    {"line feed before the comma", "10\n,90", {}, kBad, 1, Expected::comma, {1, 3}},
    {"fault on a later line", "1,2\n3,4\n  5 ,6", {{1, 2}, {3, 4}}, kBad, 1, Expected::comma, {3, 4}},
    {"hexadecimal is not read", "0x10,5", {}, kBad, 1, Expected::comma, {1, 2}},
    {"no digits", "abc", {}, kBad, 0, Expected::distance_digits, {1, 1}},
    {"sign without digits", "+,5", {}, kBad, 0, Expected::distance_digits, {1, 2}},
    {"double sign", "--5,5", {}, kBad, 0, Expected::distance_digits, {1, 2}},
    {"cut after the comma", "5,", {}, kBad, 1, Expected::turn_digits, {1, 3}},
    {"cut inside the first number", "1,1\n12", {{1, 1}}, kBad, 1, Expected::comma, {2, 3}},
    {"turn missing before text", "5,\n\n  x", {}, kBad, 1, Expected::turn_digits, {3, 3}},
    {"sign without turn digits", "5,-", {}, kBad, 1, Expected::turn_digits, {1, 4}},
    {"a third number", "5,6,7", {{5, 6}}, kBad, 0, Expected::distance_digits, {1, 4}},
    {"carriage returns count as columns", "1\r\r,x", {}, kBad, 1, Expected::turn_digits, {1, 5}},
    {"a decimal point", "1.5,2", {}, kBad, 1, Expected::comma, {1, 2}},
    // A UTF-8 byte-order mark is named only as the file's first three bytes;
    // anywhere else, or cut short, its bytes are plain text that fails.
    {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "10,90\n0,0\n", {}, kMark, 0, Expected::distance_digits, {1, 1}},
    {"byte-order mark alone", "\xEF\xBB\xBF", {}, kMark, 0, Expected::distance_digits, {1, 1}},
    {"byte-order mark after whitespace", " \xEF\xBB\xBF" "1,2", {}, kBad, 0, Expected::distance_digits, {1, 2}},
    {"byte-order mark on a later line", "1,2\n\xEF\xBB\xBF" "0,0", {{1, 2}}, kBad, 0, Expected::distance_digits,
     {2, 1}},
    {"two bytes of a mark", "\xEF\xBB" "1,2", {}, kBad, 0, Expected::distance_digits, {1, 1}},
    {"a mark's bytes split by a carriage return", "\xEF\r\xBB\xBF" "1,2", {}, kBad, 0, Expected::distance_digits,
     {1, 1}},
};

class ReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, YieldsRecordsThenStopsWhereExpected) {
    const ReaderCase& c = GetParam();
    Transcript t = read_all(c.input);
    EXPECT_EQ(t.records, c.records);
    EXPECT_EQ(t.last.status, c.final_status);
    EXPECT_EQ(t.last.fields_converted, c.fields_converted);
    EXPECT_EQ(t.last.expected, c.expected);
    // Line and column are compared apart, so a failure shows which of the two is off.
    EXPECT_EQ(t.last.where.line, c.where.line);
    EXPECT_EQ(t.last.where.column, c.where.column);
}

// Each row becomes a test of its own, so one failing input does not hide the rest.
INSTANTIATE_TEST_SUITE_P(Inputs, ReaderTable, testing::ValuesIn(kReaderCases));

// Asking again after the end is allowed and must give the same answer, not a malformed record or a
// repeat of the last one.
TEST(StepReader, EndOfDataStaysEnded) {
    StepReader reader{std::string_view("1,2")};
    StepRecord record;
    EXPECT_EQ(reader.next_step(record).status, StepStatus::record);
    EXPECT_EQ(reader.next_step(record).status, StepStatus::end_of_data);
    EXPECT_EQ(reader.next_step(record).status, StepStatus::end_of_data);
}

TEST(StepReader, ReportsAFailedOpenWithoutCreatingTheFile) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("walk_reader_missing." + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The parent directory has to exist: without it no open could create the file, and the check
    // that nothing was created would pass whatever the reader did.
    std::filesystem::create_directories(dir);
    auto path = (dir / "019.dat").string();
    StepReader reader(path.c_str());
    EXPECT_EQ(reader.open_error(), ENOENT);
#if defined(_WIN32)
    // The Win32 error behind it is kept for the message: ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(reader.open_windows_error(), 2u);
#else
    // Outside Windows this stays 0 even when the open failed, so open_error is the one to test for
    // failure.
    EXPECT_EQ(reader.open_windows_error(), 0u);
#endif
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(dir);
}

TEST(StepReader, ReportsADirectoryAsAReadError) {
    auto dir = std::filesystem::temp_directory_path() / ("walk_reader_dir." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    StepReader reader(dir.string().c_str());
    StepRecord record;
    // Value-initialised because next_step is skipped after a failed open, and the status may still
    // be looked at below.
    StepResult result{};
    if (reader.open_error() == 0) result = reader.next_step(record);
#if defined(_WIN32)
    // Windows will not open a directory as a file: access is denied
    // (ERROR_ACCESS_DENIED, which the C runtime calls EACCES).
    EXPECT_EQ(reader.open_error(), EACCES);
    EXPECT_EQ(reader.open_windows_error(), 5u);
#else
    // Either the open or the first read refuses a directory; neither may
    // look like an empty file.
    EXPECT_TRUE(reader.open_error() == EISDIR || result.status == StepStatus::read_error);
    // The error number belongs to the read, so it means something only if the open succeeded and
    // next_step ran.
    if (reader.open_error() == 0) {
        EXPECT_EQ(result.error_number, EISDIR);
    }
#endif
    std::filesystem::remove_all(dir);
}

TEST(StepReader, ReadsAnOpenStreamFromWhereItStandsAndLeavesItOpen) {
    // Over a buffer's worth of records, so that the stream is read in
    // several refills.
    std::string records;
    // These lines come to 237,788 bytes: 88,894 digits for each of the two columns, and a comma, a
    // minus and a line feed per line.
    for (int i = 1; i <= 20000; ++i) records += std::to_string(i) + "," + std::to_string(-i) + "\n";
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const std::string text = "skipped\n" + records + "0,0\n";
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
    // "skipped\n" is 8 bytes, so reading starts at "1,-1"; from byte 0 the first call would fail
    // on the letter s. C also requires a reposition between writing to a stream and reading from
    // it.
    ASSERT_EQ(std::fseek(stream, 8, SEEK_SET), 0);
    {
        StepReader reader(stream);
        EXPECT_EQ(reader.open_error(), 0);
        StepRecord record;
        for (int i = 1; i <= 20000; ++i) {
            ASSERT_EQ(reader.next_step(record).status, StepStatus::record) << i;
            ASSERT_EQ(record.distance, i);
            ASSERT_EQ(record.turn, -i);
        }
        // The terminator arrives as a plain record, and recognising it is left to the caller
        // through is_terminator.
        EXPECT_EQ(reader.next_step(record).status, StepStatus::record);
        EXPECT_TRUE(is_terminator(record));
    }
    // Still open: the caller can read it again.
    std::rewind(stream);
    // Eight zeroed bytes for seven read, so the text stays terminated for the string comparison.
    char first[8] = {};
    EXPECT_EQ(std::fread(first, 1, 7, stream), 7u);
    EXPECT_STREQ(first, "skipped");
    std::fclose(stream);
}

TEST(StepReader, CopiesWhatItReadsAndNoMore) {
    struct Copy {
        std::string bytes;
        // A plain function with a void* context, which is cast back to the Copy it came from. It
        // appends the bytes during the call and keeps no pointer to them.
        static void keep(void* copy, const unsigned char* bytes, std::size_t count) {
            static_cast<Copy*>(copy)->bytes.append(reinterpret_cast<const char*>(bytes), count);
        }
    };
    // A walk, then far more than a read's worth of text after its terminator.
    const std::string walk = "10,90\n\r\n20,-90\n0,0\n";
    // The tail is 1 MiB, far above the 64 KiB limit checked below, so a reader that went on to the
    // end of the file would be caught.
    const std::string text = walk + std::string(1 << 20, 'x');
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
    std::rewind(stream);
    Copy copy;
    {
        StepReader reader(stream);
        // Set before the first next_step, so that the very first read is copied too.
        reader.copy_reads_to(&Copy::keep, &copy);
        StepRecord record;
        // The status is tested first, so the record is examined only after a call that filled it.
        while (reader.next_step(record).status == StepStatus::record && !is_terminator(record)) {
        }
        ASSERT_TRUE(is_terminator(record));
    }
    // Every byte as it was read, carriage returns and what follows the
    // terminator in the same read included; not the rest of the file.
    ASSERT_GE(copy.bytes.size(), walk.size());
    EXPECT_LE(copy.bytes.size(), std::size_t{1} << 16);
    // Comparing with a prefix of the same length works for any read size and shows that no byte
    // was dropped, changed or doubled.
    EXPECT_EQ(copy.bytes, text.substr(0, copy.bytes.size()));
    std::fclose(stream);
}

#if !defined(_WIN32)
// A byte-order mark that arrives through a pipe a piece at a time: the
// writer sends each piece only once the reader has taken everything before
// it, so each read holds one piece.
struct SplitMarkCase {
    const char* name;
    // Each element is written with one call, and the splits between elements are the read
    // boundaries under test.
    std::vector<std::string> pieces;
    StepStatus want;
};

void PrintTo(const SplitMarkCase& c, std::ostream* os) { *os << c.name; }

// A read that ends in EF settles nothing: BB BF in later reads makes it a mark, while other bytes
// or the end of the input make it malformed.
const SplitMarkCase kSplitMarkCases[] = {
    {"EF, then BB BF", {"\xEF", "\xBB\xBF" "10,90\n0,0\n"}, StepStatus::byte_order_mark},
    {"EF BB, then BF", {"\xEF\xBB", "\xBF" "10,90\n0,0\n"}, StepStatus::byte_order_mark},
    {"a byte at a time", {"\xEF", "\xBB", "\xBF", "10,90\n0,0\n"}, StepStatus::byte_order_mark},
    {"EF, then not the mark", {"\xEF", "\xBB" "1,2\n0,0\n"}, StepStatus::malformed},
    {"EF, then the end", {"\xEF"}, StepStatus::malformed},
};

class SplitMark : public testing::TestWithParam<SplitMarkCase> {};

TEST_P(SplitMark, IsNamedHoweverTheReadsSplit) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::vector<std::string> pieces = GetParam().pieces;
    // The lambda uses pieces and ends by reference, so the thread must be joined before this test
    // body returns.
    std::thread writer([&] {
        for (const std::string& piece : pieces) {
            // FIONREAD puts the number of unread bytes in the pipe here, and the loop yields until
            // it is 0.
            int waiting = 1;
            while (ioctl(ends[1], FIONREAD, &waiting) == 0 && waiting != 0) std::this_thread::yield();
            EXPECT_EQ(write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        }
        // Closing the write end is what gives the reader its end of file. Without it the lone EF
        // case would wait forever for another byte.
        close(ends[1]);
    });
    std::FILE* stream = fdopen(ends[0], "rb");
    ASSERT_NE(stream, nullptr);
    StepResult result;
    {
        StepReader reader(stream);
        StepRecord record;
        result = reader.next_step(record);
        // Drain the pipe, so that the writer never blocks.
        while (result.status == StepStatus::record && reader.next_step(record).status == StepStatus::record) {
        }
    }
    char rest[64];
    // Reads the descriptor directly until the writer closes its end. With a byte at a time the
    // reader can stop at the third piece while the fourth is still to come.
    while (read(ends[0], rest, sizeof rest) > 0) {
    }
    // Joined before the stream is closed, since a write to a pipe with no read end left would
    // raise SIGPIPE.
    writer.join();
    std::fclose(stream);
    EXPECT_EQ(result.status, GetParam().want);
    // The position is that of the first byte, EF, even when the verdict had to wait for later
    // reads.
    EXPECT_EQ(result.where, (TextPosition{1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Pipes, SplitMark, testing::ValuesIn(kSplitMarkCases));
#endif

}  // namespace
}  // namespace walk
