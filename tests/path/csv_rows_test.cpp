/*
 * Writes rows through an OutputBuffer, then reads the file back and compares every number exactly,
 * so the text must carry each double without loss. append_csv_row only hands bytes to the buffer;
 * flush pushes out the remainder and returns 0 or an errno value, and has to come before
 * Written::text for the file to be complete. A last test writes to a device that refuses all data.
 */
#include "path/csv_rows.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace walk {
namespace {

// The bytes an OutputBuffer wrote, through a temporary file.
class Written {
public:
    // Must be declared before the OutputBuffer that writes to it, so that the file is still open
    // when the buffer is destroyed.
    Written() : file_(std::tmpfile()) {}
    ~Written() {
        if (file_ != nullptr) std::fclose(file_);
    }
    std::FILE* file() { return file_; }
    // Rereads from the start on each call. The rewind is also the reposition C requires between
    // writing and reading one stream.
    std::string text() {
        std::rewind(file_);
        std::string all;
        char block[4096];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, file_)) != 0) all.append(block, got);
        return all;
    }

private:
    std::FILE* file_;
};

// Starts with one empty field, so "a,,b" gives three fields and a trailing comma gives an empty
// last one. Quotes get no special treatment, as the rows hold only numbers.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

double read_double(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc()) << text;
    // from_chars stops quietly at the first character it cannot use, so without this check "1.5x"
    // would pass as 1.5.
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

TEST(CsvRows, EachRowReadsBackToTheSameStep) {
    const double kTiny = std::numeric_limits<double>::denorm_min();
    // The rows take each column to its limits: the largest step number, both 32-bit extremes, the
    // largest and smallest double magnitudes, and a negative zero.
    const WalkedStep kSteps[] = {
        {1, 90, {10, 0}, {1.3e-5, 9.999999999991189}},
        {2, INT32_MIN, {INT32_MIN, INT32_MAX}, {-std::numeric_limits<double>::max(), kTiny}},
        {UINT64_MAX, INT32_MAX, {-1, 1}, {-1.2345678901234567e-300, 4294967296.5}},
        {3, 0, {0, 0}, {0.1, -0.0}},
    };
    Written written;
    {
        OutputBuffer out(written.file());
        out.append(kCsvHeader);
        for (const WalkedStep& step : kSteps) append_csv_row(out, step);
        ASSERT_EQ(out.flush(), 0);
    }
    const std::string text = written.text();
    ASSERT_EQ(text.substr(0, kCsvHeader.size()), kCsvHeader);
    std::size_t at = kCsvHeader.size();
    for (const WalkedStep& step : kSteps) {
        const std::size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::vector<std::string> f = fields_of(text.substr(at, end - at));
        ASSERT_EQ(f.size(), 6u);
        EXPECT_EQ(f[0], std::to_string(step.number));
        EXPECT_EQ(f[1], std::to_string(step.heading));
        EXPECT_EQ(f[2], std::to_string(step.record.distance));
        EXPECT_EQ(f[3], std::to_string(step.record.turn));
        const double x = read_double(f[4]);
        const double y = read_double(f[5]);
        EXPECT_EQ(x, step.position.x);
        EXPECT_EQ(y, step.position.y);
        // -0.0 == 0.0 is true, so the equality above would miss a lost minus sign.
        EXPECT_EQ(std::signbit(y), std::signbit(step.position.y));
        at = end + 1;
    }
    // Nothing may follow the last row's line feed.
    EXPECT_EQ(at, text.size());
    // Shortest: 0.1 is written as the two characters a person would write.
    EXPECT_NE(text.find(",0.1,-0\n"), std::string::npos);
}

TEST(CsvRows, RowsPastTheBufferAllArriveInOrder) {
    // Well over one buffer's worth, so that rows are written out part way.
    constexpr std::uint64_t kRows = 40000;
    Written written;
    {
        OutputBuffer out(written.file());
        WalkedStep step;
        for (std::uint64_t i = 1; i <= kRows; ++i) {
            step.number = i;
            // Thirds need many digits and vary the row length, so rows do not line up neatly with
            // the buffer's end.
            step.position = Position{static_cast<double>(i) / 3.0, -static_cast<double>(i)};
            append_csv_row(out, step);
        }
        ASSERT_EQ(out.flush(), 0);
    }
    const std::string text = written.text();
    // Shows that the buffer really had to be emptied before the final flush.
    ASSERT_GT(text.size(), OutputBuffer::kCapacity);
    std::size_t at = 0;
    for (std::uint64_t i = 1; i <= kRows; ++i) {
        const std::size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::vector<std::string> f = fields_of(text.substr(at, end - at));
        // An assertion, so the first lost or misplaced row ends the test instead of reporting
        // thousands after it.
        ASSERT_EQ(f[0], std::to_string(i));
        ASSERT_EQ(read_double(f[4]), static_cast<double>(i) / 3.0);
        at = end + 1;
    }
    EXPECT_EQ(at, text.size());
}

// /dev/full opens normally but fails every write with ENOSPC. append reports nothing itself, so a
// caller learns of the failure from flush.
TEST(OutputBuffer, ReportsAWriteErrorAndKeepsIt) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    {
        OutputBuffer out(full);
        out.append(kCsvHeader);
        EXPECT_EQ(out.flush(), ENOSPC);
        out.append("more\n");
        EXPECT_EQ(out.flush(), ENOSPC);
    }
    std::fclose(full);
}

}  // namespace
}  // namespace walk
