// cos_sin_many against cos_sin, on every path this build and processor can
// run (eight AVX-512 lanes, four AVX2 lanes, two SSE2 lanes, one angle at a
// time), forced through
// the library's hook: the same bits at every heading of the table of hard
// cases, at random headings, at the headings' edges, at doubles that take
// every branch of the scalar code (tiny, below pi/4, next to a multiple of
// pi/2, out of range, NaN) mixed in the same vectors, and for short and
// misaligned arrays; and cos_sin_many_split against cos_sin's values split
// as the walk keeps them, on the same angles. Below cos_sin_many the lanes'
// pairs are held against the scalar pairs of the same build (Dekker's or
// fused products) and their doubt against rounding_in_doubt, so that a lane
// that only happens to round the same still shows; the lanes' splits
// against those pairs rounded and split, their doubt holding the pairs'.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "arith/extended_pair.hpp"
#include "trig/cos_sin.hpp"
#include "trig/cos_sin_lanes.hpp"
#include "trig/cos_sin_many.hpp"
#include "trig/cos_sin_rounding.hpp"
#include "trig/cos_sin_variants.hpp"
#include "trig/generated/cos_sin_hard_cases.hpp"
#include "trig/rounding_in_doubt.hpp"
#include "walk/heading_angle.hpp"
#include "support/sample_size.hpp"

namespace walk {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_pair(const DoubleDouble& a, const DoubleDouble& b) { return same_bits(a.hi, b.hi) && same_bits(a.lo, b.lo); }

// The same extended value: x87's ten bytes (the padding after them is
// undefined), or the portable type field by field.
template <typename ExtendedType>
bool same_extended(const ExtendedType& a, const ExtendedType& b) {
    if constexpr (std::is_same_v<ExtendedType, long double>) {
        return std::memcmp(&a, &b, 10) == 0;
    } else {
        return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
    }
}

bool same_cos_sin(const CosSin& a, const CosSin& b) { return same_extended(a.cos, b.cos) && same_extended(a.sin, b.sin); }

std::vector<double> angles_of(const std::vector<std::int32_t>& headings) {
    std::vector<double> angles;
    for (std::int32_t heading : headings) angles.push_back(heading_to_radians(heading));
    return angles;
}

// Every heading of the table of hard cases, at h and -h.
std::vector<std::int32_t> hard_case_headings() {
    std::vector<std::int32_t> headings;
    for (std::int32_t heading : kCosSinHardCaseHeadings) {
        headings.push_back(heading);
        if (heading != INT32_MIN) headings.push_back(-heading);
    }
    return headings;
}

std::vector<std::int32_t> random_headings(int count) {
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::vector<std::int32_t> headings;
    for (int i = 0; i < count; ++i) headings.push_back(any(rng));
    return headings;
}

// 0, the quarter turns near zero and at both ends of the range, and the ends.
std::vector<std::int32_t> edge_headings() {
    std::vector<std::int32_t> headings{0, 1, -1, 45, -45, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX - 1};
    for (std::int32_t k = -12; k <= 12; ++k) headings.push_back(90 * k);
    constexpr std::int32_t kLastQuarter = INT32_MAX / 90;
    for (std::int32_t k = kLastQuarter - 6; k <= kLastQuarter; ++k) {
        headings.push_back(90 * k);
        headings.push_back(-90 * k);
    }
    return headings;
}

// Doubles that are no heading's angle, chosen to take each branch of the
// scalar evaluation, shuffled so that one vector holds several kinds.
std::vector<double> doubles_of_every_kind() {
    std::vector<double> angles{0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 1e-300, 1e-9, -1e-9,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                               0x1p26, -0x1p26, 0x1.fffffffffffffp25, -0x1.fffffffffffffp25, 1e300, -1e300};
    constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
    for (double x : {kQuarterPi, 203.5 / 256, 0.5 / 256, 1.5 / 256}) {
        for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1.0)}) {
            angles.push_back(y);
            angles.push_back(-y);
        }
    }
    // Next to multiples of pi/2, where the quick remainder is too small and
    // the fixed-point reduction takes over.
    constexpr long double kHalfPi = 1.5707963267948966192313216916397514L;
    for (int k = 1; k < 40000000; k = k * 3 + 1) {
        const auto near = static_cast<double>(k * kHalfPi);
        for (double y : {near, std::nextafter(near, 0.0), std::nextafter(near, 1e9)}) {
            angles.push_back(y);
            angles.push_back(-y);
        }
    }
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> anywhere(-0x1p26, 0x1p26);
    std::uniform_real_distribution<double> near_zero(-1.0, 1.0);
    for (int i = 0; i < testing_support::sample_size(20000); ++i) {
        angles.push_back(anywhere(rng));
        angles.push_back(near_zero(rng));
    }
    std::shuffle(angles.begin(), angles.end(), rng);
    return angles;
}

using PairsInLanes = std::uint64_t (*)(const double*, std::size_t, CosSinPair*);
using SplitInLanes = std::uint64_t (*)(const double*, std::size_t, SplitCosSin*);

// cos_sin's direction split as the walk keeps it: each value as the
// double nearest it and the rest, a float.
SplitCosSin split_of(const CosSin& direction) {
    const DoubleDouble cos = extended_as_pair(direction.cos);
    const DoubleDouble sin = extended_as_pair(direction.sin);
    return SplitCosSin{cos.hi, static_cast<float>(cos.lo), static_cast<float>(sin.lo), sin.hi};
}

bool same_split(const SplitCosSin& a, const SplitCosSin& b) {
    return same_bits(a.cos_high, b.cos_high) && same_bits(a.sin_high, b.sin_high) &&
           std::memcmp(&a.cos_rest, &b.cos_rest, sizeof a.cos_rest) == 0 &&
           std::memcmp(&a.sin_rest, &b.sin_rest, sizeof a.sin_rest) == 0;
}

struct Path {
    CosSinLanes lanes;
    std::string name;
    PairsInLanes pairs;                   // none for the scalar path
    SplitInLanes split;
    CosSinPair (*scalar_pairs)(double);  // the scalar evaluation with the same products
    std::size_t width;
};

void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

std::vector<Path> every_path() {
    std::vector<Path> paths;
#if defined(WALK_COS_SIN_AVX512_LANES)
    paths.push_back(Path{CosSinLanes::eight_avx512_fma, "EightAvx512Fma", cos_sin_pairs_avx512_fma,
                         cos_sin_split_avx512_fma, cos_sin_double_double_fma, 8});
#endif
#if defined(WALK_COS_SIN_AVX2_LANES)
    paths.push_back(Path{CosSinLanes::four_avx2_fma, "FourAvx2Fma", cos_sin_pairs_avx2_fma,
                         cos_sin_split_avx2_fma, cos_sin_double_double_fma, 4});
#endif
#if defined(WALK_COS_SIN_LANES)
    paths.push_back(Path{CosSinLanes::two_sse2, "TwoSse2", cos_sin_pairs_sse2, cos_sin_split_sse2,
                         cos_sin_double_double_baseline, 2});
#endif
    paths.push_back(Path{CosSinLanes::scalar, "Scalar", nullptr, nullptr, nullptr, 1});
    return paths;
}

class CosSinManyTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (!cos_sin_lanes_available(GetParam().lanes)) GTEST_SKIP() << "this processor cannot run " << GetParam().name;
        force_cos_sin_lanes(GetParam().lanes);
    }
    void TearDown() override { force_cos_sin_lanes(CosSinLanes::best); }

    // The lanes' pairs and doubt against the scalar ones, angle by angle;
    // returns how many angles were in doubt.
    static long expect_same_pairs(const std::vector<double>& angles) {
        const Path& path = GetParam();
        if (path.pairs == nullptr) return 0;
        long in_doubt_count = 0;
        CosSinPair pairs[kMostLaneAngles];
        SplitCosSin splits[kMostLaneAngles];
        const std::size_t whole = angles.size() / path.width * path.width;
        for (std::size_t first = 0; first < whole; first += kMostLaneAngles) {
            const std::size_t count = std::min(kMostLaneAngles, whole - first);
            const std::uint64_t in_doubt = path.pairs(&angles[first], count, pairs);
            // The split's doubt holds the pair's, and a split it decides
            // is the pair's own rounding, split.
            const std::uint64_t split_in_doubt = path.split(&angles[first], count, splits);
            EXPECT_EQ(split_in_doubt & in_doubt, in_doubt);
            for (std::size_t i = 0; i < count; ++i) {
                if ((split_in_doubt >> i & 1u) != 0) continue;
                const CosSinPair want = path.scalar_pairs(angles[first + i]);
                EXPECT_TRUE(same_split(splits[i], split_of(rounded_cos_sin(want))))
                    << std::hexfloat << "split: theta " << angles[first + i];
            }
            for (std::size_t i = 0; i < count; ++i) {
                const double theta = angles[first + i];
                const CosSinPair want = path.scalar_pairs(theta);
                EXPECT_TRUE(same_pair(pairs[i].cos, want.cos) && same_pair(pairs[i].sin, want.sin))
                    << std::hexfloat << "theta " << theta << ": cos " << pairs[i].cos.hi << " + " << pairs[i].cos.lo
                    << " against " << want.cos.hi << " + " << want.cos.lo << ", sin " << pairs[i].sin.hi << " + "
                    << pairs[i].sin.lo << " against " << want.sin.hi << " + " << want.sin.lo;
                const bool doubt = (in_doubt >> i & 1u) != 0;
                EXPECT_EQ(doubt, rounding_in_doubt(want.cos) || rounding_in_doubt(want.sin))
                    << std::hexfloat << "theta " << theta;
                in_doubt_count += doubt ? 1 : 0;
            }
        }
        return in_doubt_count;
    }

    static void expect_same_as_cos_sin(const std::vector<double>& angles) {
        std::vector<CosSin> many(angles.size());
        cos_sin_many(angles.data(), angles.size(), many.data());
        std::vector<SplitCosSin> splits(angles.size());
        cos_sin_many_split(angles.data(), angles.size(), splits.data());
        long differ = 0;
        long splits_differ = 0;
        for (std::size_t i = 0; i < angles.size(); ++i) {
            const CosSin want = cos_sin(angles[i]);
            if (!same_cos_sin(many[i], want) && ++differ <= 10) {
                ADD_FAILURE() << std::hexfloat << "theta " << angles[i] << " (index " << i << ")";
            }
            // NaN's split is NaN however it is made: for the angles out of
            // range only the high parts' being NaN is the same.
            const SplitCosSin want_split = split_of(want);
            const bool same = std::isnan(want_split.cos_high)
                                  ? std::isnan(splits[i].cos_high) && std::isnan(splits[i].sin_high)
                                  : same_split(splits[i], want_split);
            if (!same && ++splits_differ <= 10) {
                ADD_FAILURE() << std::hexfloat << "split: theta " << angles[i] << " (index " << i << ")";
            }
        }
        EXPECT_EQ(differ, 0) << "of " << angles.size() << " angles";
        EXPECT_EQ(splits_differ, 0) << "of " << angles.size() << " angles, split";
    }
};

TEST_P(CosSinManyTest, EveryHardCaseHeading) {
    const std::vector<double> angles = angles_of(hard_case_headings());
    if (GetParam().pairs != nullptr) {
        // Every one of them has a value in doubt: that is how the finder
        // chose them.
        EXPECT_EQ(expect_same_pairs(angles), static_cast<long>(angles.size() / GetParam().width * GetParam().width));
    }
    expect_same_as_cos_sin(angles);
}

TEST_P(CosSinManyTest, RandomHeadings) {
    const std::vector<double> angles = angles_of(random_headings(testing_support::sample_size(1000000)));
    expect_same_pairs(angles);
    expect_same_as_cos_sin(angles);
}

TEST_P(CosSinManyTest, EdgeHeadings) {
    const std::vector<double> angles = angles_of(edge_headings());
    expect_same_pairs(angles);
    expect_same_as_cos_sin(angles);
}

TEST_P(CosSinManyTest, DoublesOfEveryKindMixedInTheLanes) {
    const std::vector<double> angles = doubles_of_every_kind();
    expect_same_pairs(angles);
    expect_same_as_cos_sin(angles);
}

// Every count up to 17 from every start within a vector of eight, and one
// of 70 (a whole call of the lanes, then more than a vector and a tail):
// the tail that the lanes do not fill, and nothing written outside out[0,
// count), whether the directions come rounded or as pairs.
TEST_P(CosSinManyTest, ShortAndMisalignedArrays) {
    const std::vector<double> angles = angles_of(random_headings(96));
    std::vector<std::size_t> counts;
    for (std::size_t count = 0; count <= 17; ++count) counts.push_back(count);
    counts.push_back(70);
    for (std::size_t start = 0; start < 8; ++start) {
        for (const std::size_t count : counts) {
            std::vector<CosSin> out(angles.size());
            std::memset(static_cast<void*>(out.data()), 0xA5, out.size() * sizeof(CosSin));
            const std::vector<CosSin> untouched = out;
            std::vector<CosSinPair> pairs(angles.size());
            std::memset(static_cast<void*>(pairs.data()), 0xA5, pairs.size() * sizeof(CosSinPair));
            const std::vector<CosSinPair> untouched_pairs = pairs;
            std::vector<SplitCosSin> splits(angles.size());
            std::memset(static_cast<void*>(splits.data()), 0xA5, splits.size() * sizeof(SplitCosSin));
            const std::vector<SplitCosSin> untouched_splits = splits;
            cos_sin_many(&angles[start], count, &out[start]);
            cos_sin_many_pairs(&angles[start], count, &pairs[start]);
            cos_sin_many_split(&angles[start], count, &splits[start]);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const bool written = i >= start && i < start + count;
                if (written) {
                    const CosSin want = cos_sin(angles[i]);
                    EXPECT_TRUE(same_cos_sin(out[i], want)) << "start " << start << ", count " << count << ", index " << i;
                    EXPECT_TRUE(same_cos_sin(rounded_cos_sin(pairs[i]), want))
                        << "pairs: start " << start << ", count " << count << ", index " << i;
                    EXPECT_TRUE(same_split(splits[i], split_of(want)))
                        << "split: start " << start << ", count " << count << ", index " << i;
                } else {
                    EXPECT_EQ(std::memcmp(&out[i], &untouched[i], sizeof(CosSin)), 0)
                        << "start " << start << ", count " << count << ": wrote index " << i;
                    EXPECT_EQ(std::memcmp(&pairs[i], &untouched_pairs[i], sizeof(CosSinPair)), 0)
                        << "pairs: start " << start << ", count " << count << ": wrote index " << i;
                    EXPECT_EQ(std::memcmp(&splits[i], &untouched_splits[i], sizeof(SplitCosSin)), 0)
                        << "split: start " << start << ", count " << count << ": wrote index " << i;
                }
            }
        }
    }
}

// A caller can tell whether the lanes run: with them forced on, or off.
TEST_P(CosSinManyTest, SaysWhetherItRunsInLanes) { EXPECT_EQ(cos_sin_many_in_lanes(), GetParam().pairs != nullptr); }

INSTANTIATE_TEST_SUITE_P(EveryPath, CosSinManyTest, ::testing::ValuesIn(every_path()),
                         [](const ::testing::TestParamInfo<Path>& info) { return info.param.name; });

// Eight lanes exactly where the processor has AVX-512 (F and DQ) and fused
// multiply-add, four where it has AVX2 and fused multiply-add, and two
// lanes on every x86-64 processor.
TEST(CosSinLanes, AvailableByTheProcessor) {
    EXPECT_TRUE(cos_sin_lanes_available(CosSinLanes::best));
    EXPECT_TRUE(cos_sin_lanes_available(CosSinLanes::scalar));
#if defined(WALK_COS_SIN_LANES)
    EXPECT_TRUE(cos_sin_lanes_available(CosSinLanes::two_sse2));
#endif
#if defined(WALK_COS_SIN_AVX2_LANES)
    EXPECT_EQ(cos_sin_lanes_available(CosSinLanes::four_avx2_fma),
              __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
#else
    EXPECT_FALSE(cos_sin_lanes_available(CosSinLanes::four_avx2_fma));
#endif
#if defined(WALK_COS_SIN_AVX512_LANES)
    EXPECT_EQ(cos_sin_lanes_available(CosSinLanes::eight_avx512_fma),
              __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("fma"));
#else
    EXPECT_FALSE(cos_sin_lanes_available(CosSinLanes::eight_avx512_fma));
#endif
}

}  // namespace
}  // namespace walk
