/*
 * Checks the way from a pair of coordinates to the bytes of a report and the error code handed
 * back. A table drives the conversion to 32-bit integers, and fixed strings pin the two-line text.
 * Failures come from a device that refuses data and, under glibc, from a custom stream that
 * collects the bytes in memory and fails only at close.
 */
#include "cli/report.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace walk {
namespace {

struct ConversionCase {
    double coordinate;
    std::int32_t printed;
};

// The fraction is dropped toward zero, then the integer wraps modulo 2^32 into the signed range:
// 4000000000 - 4294967296 = -294967296, and -2147483649 + 4294967296 = 2147483647.
const ConversionCase kConversions[] = {
    {0.0, 0},
    {-0.0, 0},
    {0.999, 0},
    {-0.999, 0},
    {9.999999, 9},
    {-4.5, -4},
    {2147483647.75, 2147483647},
    {2147483648.0, INT32_MIN},
    {-2147483648.5, INT32_MIN},
    {-2147483649.0, INT32_MAX},
    {4000000000.0, -294967296},
    {4294967296.5, 0},
    {1099511627781.0, 5},                   // 2^40 + 5
    {-4503599627370499.0, -3},              // -(2^52 + 3)
    {9223372036854775808.0, 0},             // 2^63: past int64
    {9223372036854777856.0, 2048},          // 2^63 + 2048
    {-9223372036854777856.0, -2048},
    {27670116110564327424.0, 0},            // 3 * 2^63
    {1e300, 0},
};

TEST(Report, ConvertsCoordinatesModulo2To32) {
    for (const ConversionCase& c : kConversions) {
        EXPECT_EQ(coordinate_to_int32(c.coordinate), c.printed) << c.coordinate;
    }
}

TEST(Report, FormatsTwoPlainLines) {
    EXPECT_EQ(format_report({-5.9, 999.2}), "-5\n999\n");
    EXPECT_EQ(format_report({-0.3, 0.7}), "0\n0\n");
    EXPECT_EQ(format_report({-2147483648.0, 2147483647.0}), "-2147483648\n2147483647\n");
}

TEST(Report, WriteFailureIsReported) {
    // Opening succeeds and writing fails; output this short can sit in the stdio buffer, so the
    // error may surface only at the flush or close.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(write_report(full, {1.0, 2.0}), ENOSPC);  // and closed it
}

#if defined(__GLIBC__)
// A stream whose writes all succeed and whose close fails (or not) with a
// chosen errno, as a file on a network file system may only at its close.
struct CloseFailingFile {
    std::string written;
    int close_error = 0;
    bool closed = false;
};

ssize_t write_to_string(void* cookie, const char* bytes, std::size_t size) {
    static_cast<CloseFailingFile*>(cookie)->written.append(bytes, size);
    return static_cast<ssize_t>(size);
}

int close_with_chosen_error(void* cookie) {
    auto* file = static_cast<CloseFailingFile*>(cookie);
    file->closed = true;
    if (file->close_error == 0) return 0;
    errno = file->close_error;
    return -1;
}

// The stream holds just the address of file, which must therefore outlive it.
std::FILE* open_close_failing_file(CloseFailingFile& file) {
    cookie_io_functions_t functions{};
    functions.write = write_to_string;
    functions.close = close_with_chosen_error;
    return fopencookie(&file, "w", functions);
}

TEST(Report, CloseFailureIsAWriteFailure) {
    // Zero is the control case: the close succeeds and write_report must return 0.
    for (int close_error : {0, EDQUOT, EIO}) {
        CloseFailingFile file;
        file.close_error = close_error;
        std::FILE* out = open_close_failing_file(file);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(write_report(out, {10.5, -9.5}), close_error);
        EXPECT_TRUE(file.closed);
        EXPECT_EQ(file.written, "10\n-9\n");
    }
}
#endif

}  // namespace
}  // namespace walk
