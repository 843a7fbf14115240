#pragma once

// How many cases a property test draws. Natively every test draws its full
// sample. Under an emulator (qemu), where each case costs ten to a hundred
// times more, a build may set WALK_TEST_SAMPLE_PERCENT (a CMake setting of
// the same name) to draw a share of it: the same tests over the same ground,
// more sparsely. A share never drops a test below one case.

#include <cstdint>

#if !defined(WALK_TEST_SAMPLE_PERCENT)
#define WALK_TEST_SAMPLE_PERCENT 100
#endif

namespace walk::testing_support {

inline constexpr int kSamplePercent = WALK_TEST_SAMPLE_PERCENT;
static_assert(kSamplePercent >= 1 && kSamplePercent <= 100, "WALK_TEST_SAMPLE_PERCENT is a share from 1 to 100");

// `full` cases, or this build's share of them.
constexpr int sample_size(int full) {
    const auto share = static_cast<int>(static_cast<std::int64_t>(full) * kSamplePercent / 100);
    return share < 1 ? 1 : share;
}

}  // namespace walk::testing_support
