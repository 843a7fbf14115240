// A walk for which there is no memory for the cache of directions must
// finish without it, with the same digits: the cache only saves time.
// The walk runs in a child process whose address space is limited to a
// little more than it already uses, far less than the cache needs.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "walk/direction_cache.hpp"
#include "walk/walk.hpp"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace walk {
namespace {

#if defined(__linux__)

// What the child reports through its pipe.
struct ChildReport {
    bool cache_refused = false;  // the limit did keep a cache from being made
    bool completed = false;
    std::uint64_t x_bits = 0;
    std::uint64_t y_bits = 0;
};

// The process's address space in bytes, from /proc/self/statm, or 0.
std::uint64_t address_space_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long pages = 0;
    const int fields = std::fscanf(statm, "%llu", &pages);
    std::fclose(statm);
    if (fields != 1) return 0;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Runs in the child: limits the address space, then walks `text`.
[[noreturn]] void walk_with_no_room_for_a_cache(const std::string& text, int report_fd) {
    ChildReport report;
    const std::uint64_t used = address_space_bytes();
    // One MiB more than now: the cache needs two, and mapped aligned, four.
    const auto room = static_cast<rlim_t>(used + (std::uint64_t{1} << 20));
    const rlimit limit{room, room};
    if (used != 0 && setrlimit(RLIMIT_AS, &limit) == 0) {
        // Nothing may escape to the test framework: the child must end here.
        try {
            report.cache_refused = make_direction_cache() == nullptr;
            StepReader reader{std::string_view(text)};
            const WalkOutcome outcome = follow_steps(reader);
            report.completed = outcome.completed();
            report.x_bits = std::bit_cast<std::uint64_t>(outcome.position.x);
            report.y_bits = std::bit_cast<std::uint64_t>(outcome.position.y);
        } catch (...) {
            _exit(4);
        }
    }
    const bool sent = write(report_fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    _exit(sent ? 0 : 3);
}

// Records enough that the walk would make its cache (after 256 steps), and
// turns that keep it within the cache's band, so that it would use it.
std::string walk_that_would_use_a_cache() {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += std::to_string((i * 37) % 1000 + 1) + ',' + std::to_string(((i * 53) % 9 - 4) * 45) + '\n';
    }
    return text + "0,0\n";
}

TEST(WalkWithoutCache, FinishesWithTheSameDigitsWhenTheCacheCannotBeMade) {
#if defined(WALK_TESTS_UNDER_EMULATOR)
    // qemu-user applies an address-space limit to itself, the emulator, not
    // to the program it runs: the child can then spin in the emulator
    // without end. The native builds run this test.
    GTEST_SKIP() << "an address-space limit does not reach a program under an emulator";
#endif
    const std::string text = walk_that_would_use_a_cache();
    StepReader reader{std::string_view(text)};
    const WalkOutcome expected = follow_steps(reader);
    ASSERT_TRUE(expected.completed());

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        walk_with_no_room_for_a_cache(text, ends[1]);
    }
    close(ends[1]);
    ChildReport report;
    const ssize_t got = read(ends[0], &report, sizeof report);
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the walk with no room for its cache failed (exit 4: it threw): "
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
    // Under qemu-user, which does not pass the limit on, or the sanitizers,
    // which reserve their own memory, the limit may not bite.
    if (!report.cache_refused) GTEST_SKIP() << "the address-space limit did not keep the cache from being made";
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.x_bits, std::bit_cast<std::uint64_t>(expected.position.x));
    EXPECT_EQ(report.y_bits, std::bit_cast<std::uint64_t>(expected.position.y));
}

#endif

}  // namespace
}  // namespace walk
