/*
 * Checks the text given for a failed system call and the Windows error number kept beside errno.
 * Without a Windows error the text is that of strerror; on Windows a known number gives the
 * system's own message, and elsewhere the number is ignored. The platform decides which of the
 * later tests are built.
 */
#include "platform/system_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace walk {
namespace {

TEST(SystemError, WithoutAWindowsErrorIsTheErrnoText) {
    for (int error_number : {ENOENT, EACCES, ENOSPC, EIO}) {
        EXPECT_EQ(system_error_text(error_number), std::string(std::strerror(error_number))) << error_number;
    }
}

#if defined(_WIN32)

// ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL.
TEST(SystemError, OnWindowsIsWindowsOwnTextOnOneLine) {
    const struct {
        int error_number;
        std::uint32_t windows_error;
    } kCases[] = {{ENOENT, 2}, {EACCES, 5}, {ENOSPC, 112}};
    for (const auto& c : kCases) {
        std::string text = system_error_text(c.error_number, c.windows_error);
        EXPECT_FALSE(text.empty()) << c.windows_error;
        EXPECT_NE(text, std::string(std::strerror(c.error_number))) << "the C runtime's words, not Windows'";
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), ' ') << text;
    }
}

// The number is one for which Windows has no message, so the text must come from errno instead.
TEST(SystemError, AWindowsErrorWithoutTextFallsBackToErrno) {
    EXPECT_EQ(system_error_text(EIO, 0x2FFFFFFFu), std::string(std::strerror(EIO)));
}

TEST(SystemError, KeepsTheWin32ErrorOfAFailedOpen) {
    // Clearing first makes sure that the number read below comes from this fopen and not from an
    // earlier call.
    clear_windows_error();
    std::FILE* file = std::fopen("no such directory/019.dat", "rb");
    ASSERT_EQ(file, nullptr);
    EXPECT_EQ(last_windows_error(), 3u);  // ERROR_PATH_NOT_FOUND
    clear_windows_error();
    EXPECT_EQ(last_windows_error(), 0u);
}

#else

// Even with a number passed in, the text is that of errno, and a failed open leaves the Windows
// error at 0.
TEST(SystemError, OffWindowsThereIsNoWindowsError) {
    EXPECT_EQ(system_error_text(ENOENT, 2), std::string(std::strerror(ENOENT)));
    std::FILE* file = std::fopen("no such directory/019.dat", "rb");
    ASSERT_EQ(file, nullptr);
    EXPECT_EQ(last_windows_error(), 0u);
}

#endif

}  // namespace
}  // namespace walk
