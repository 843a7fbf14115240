#include "walk/direction_cache.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "walk/heading_angle.hpp"
#include "walk/walk.hpp"
#include "support/plain_walk.hpp"
#include "support/walk_paths.hpp"

namespace walk {
namespace {

// The same extended value, field for field on the portable type (a cached
// pair must give back the computed one exactly, even a zero's exponent).
template <typename ExtendedType>
bool same_extended(ExtendedType a, ExtendedType b) {
    if constexpr (std::is_same_v<ExtendedType, long double>) {
        return a == b;
    } else {
        return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
    }
}

::testing::AssertionResult direction_is_fresh(DirectionCache& cache, std::int32_t heading) {
    CosSin got = direction_for(cache, heading);
    CosSin want = cos_sin(heading_to_radians(heading));
    if (same_extended(got.cos, want.cos) && same_extended(got.sin, want.sin)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "heading " << heading << " gave another direction";
}

DirectionCachePtr empty_cache() { return make_direction_cache(); }

constexpr auto kSlots = static_cast<std::int32_t>(kDirectionSlots);

TEST(DirectionCache, AnEmptyCacheMatchesNoHeading) {
    // Heading 0 on zeroed memory, or any slot's placeholder, must not pass
    // for a remembered direction. Every slot is asked once, while empty.
    auto cache = empty_cache();
    for (std::int32_t heading = -kSlots / 2; heading < kSlots / 2; ++heading) {
        EXPECT_EQ(cached_direction(*cache, heading), nullptr) << heading;
    }
    auto fresh = empty_cache();
    for (std::int32_t heading = 0; heading < kSlots; ++heading) {
        ASSERT_TRUE(direction_is_fresh(*fresh, heading));
    }
}

// On x87 the cache keeps each value as a double and a float; their sum
// must give back every bit, for +0 and for values from 2^-86 up (where the
// float still holds the rest's lowest bit), of either sign. The integer-only
// type keeps its values whole, from any exponent.
#if defined(WALK_NATIVE_EXTENDED)
constexpr int kSmallestSplitExponent = -86;
#else
constexpr int kSmallestSplitExponent = -1011;
#endif

TEST(DirectionCache, SplitDirectionsJoinBackExactly) {
    auto joins_back = [](Extended value) {
        const CosSin direction{value, value};
        const CosSin joined = joined_direction(split_direction(direction));
        return same_extended(joined.cos, value) && same_extended(joined.sin, value);
    };
    std::uint64_t state = 21;
    auto next_double = [&state](int low_exponent, int high_exponent) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double significand = 1.0 + static_cast<double>(state >> 12) * 0x1p-52;
        const int span = high_exponent - low_exponent + 1;
        const int exponent = low_exponent + static_cast<int>((state >> 4) % static_cast<std::uint64_t>(span));
        return ((state & 1) != 0 ? -1.0 : 1.0) * std::ldexp(significand, exponent);
    };
    for (int trial = 0; trial < 100000; ++trial) {
        // A product of two doubles rounded to extended precision has all 64
        // significand bits in play; the first factor's exponent spans the
        // whole range the split holds for, the second's is 0.
        const Extended value =
            extended_mul(extended_from_double(next_double(kSmallestSplitExponent + 1, 2)),
                         extended_from_double(next_double(0, 0)));
        ASSERT_TRUE(joins_back(value)) << trial;
    }
    // All 64 significand bits set, which rounds up to the next power of two
    // as a double; and the smallest magnitude the split holds for.
    const Extended all_ones = extended_add(extended_from_double(1.0), extended_from_double(-0x1p-64));
    const Extended smallest =
        extended_mul(all_ones, extended_from_double(std::ldexp(1.0, kSmallestSplitExponent + 1)));
    for (Extended value : {all_ones, extended_mul(all_ones, extended_from_double(-1.0)), smallest,
                           extended_from_double(0.0), extended_from_double(std::ldexp(1.0, kSmallestSplitExponent))}) {
        EXPECT_TRUE(joins_back(value));
    }
#if defined(WALK_NATIVE_EXTENDED)
    // -0 comes back as +0, which is why no direction may be -0. (The
    // integer-only type is kept whole, its sign too.)
    const CosSin minus_zero{extended_from_double(-0.0), extended_from_double(-0.0)};
    EXPECT_EQ(std::signbit(extended_to_double(joined_direction(split_direction(minus_zero)).cos)), false);
#endif
    for (std::int32_t heading : {0, 90, 180, -90, 360, INT32_MIN, INT32_MAX}) {
        const CosSin direction = cos_sin(heading_to_radians(heading));
        const CosSin joined = joined_direction(split_direction(direction));
        EXPECT_TRUE(same_extended(joined.cos, direction.cos)) << heading;
        EXPECT_TRUE(same_extended(joined.sin, direction.sin)) << heading;
        EXPECT_FALSE(std::signbit(extended_to_double(direction.sin)) && extended_to_double(direction.sin) == 0.0)
            << heading;
    }
}

// Every heading of a band, remembered and then found again, bit for bit.
TEST(DirectionCache, FoundDirectionsAreTheComputedOnes) {
    auto cache = empty_cache();
    for (std::int32_t heading = -kSlots / 2; heading < kSlots / 2; ++heading) {
        remember_direction(*cache, heading);
    }
    for (std::int32_t heading = -kSlots / 2; heading < kSlots / 2; ++heading) {
        ASSERT_NE(cached_direction(*cache, heading), nullptr) << heading;
        ASSERT_TRUE(direction_is_fresh(*cache, heading));
    }
}

TEST(DirectionCache, CollidingHeadingsEvictEachOtherAndStayExact) {
    auto cache = empty_cache();
    const std::int32_t sequences[][6] = {
        {90, 90 + kSlots, 90, 90 - kSlots, 90 + 7 * kSlots, 90},
        {0, kSlots, -kSlots, 0, 0, kSlots},
        {INT32_MIN, INT32_MIN + kSlots, INT32_MIN, INT32_MAX, INT32_MAX - kSlots, INT32_MAX},
        {-1, kSlots - 1, -1, 2 * kSlots - 1, -1, -1},
    };
    for (const auto& sequence : sequences) {
        for (std::int32_t heading : sequence) {
            ASSERT_TRUE(direction_is_fresh(*cache, heading));
            const SplitDirection* kept = cached_direction(*cache, heading);
            ASSERT_NE(kept, nullptr) << heading;
            EXPECT_EQ(cached_direction(*cache, static_cast<std::int32_t>(
                                                   static_cast<std::uint32_t>(heading) + kDirectionSlots)),
                      nullptr)
                << "a colliding heading was taken for " << heading;
        }
    }
}

TEST(DirectionCache, TheBandCoversHalfTheSlotsEachWay) {
    EXPECT_TRUE(turn_stays_in_cache_band(0));
    EXPECT_TRUE(turn_stays_in_cache_band(kSlots / 2 - 1));
    EXPECT_TRUE(turn_stays_in_cache_band(-(kSlots / 2)));
    EXPECT_FALSE(turn_stays_in_cache_band(kSlots / 2));
    EXPECT_FALSE(turn_stays_in_cache_band(-(kSlots / 2) - 1));
    EXPECT_FALSE(turn_stays_in_cache_band(INT32_MIN));
    EXPECT_FALSE(turn_stays_in_cache_band(INT32_MAX));
}

// The walk with the cache against the same records taken one by one with a
// freshly computed direction each time.
struct TurnMix {
    const char* name;
    std::vector<std::int32_t> turns;  // picked from at random
};

void PrintTo(const TurnMix& mix, std::ostream* os) { *os << mix.name; }

class CachedWalk : public testing::TestWithParam<TurnMix> {};

TEST_P(CachedWalk, PrintsTheSameDigitsAsWithoutTheCache) {
    const std::vector<std::int32_t>& turns = GetParam().turns;
    std::uint64_t state = 7;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    };
    std::vector<StepRecord> records;
    for (int i = 0; i < 20000; ++i) {
        auto distance = static_cast<std::int32_t>(next() % 2001) - 1000;
        if (distance == 0) distance = 1;
        std::int32_t turn = turns.empty() ? static_cast<std::int32_t>(next() * 2u + (next() & 1u))
                                          : turns[next() % turns.size()];
        records.push_back({distance, turn});
    }
    std::string text = reference::step_file_text(records);
    Position fresh = reference::plain_walk(records);
    for (const auto& [name, walk_function] : reference::kWalkPaths) {
        StepReader reader{std::string_view(text)};
        WalkOutcome cached = walk_function(reader);
        ASSERT_TRUE(cached.completed()) << name;
        EXPECT_TRUE(reference::same_position(cached.position, fresh)) << name;
    }
}

// The walk starts without a cache and makes one after a few hundred steps;
// walks that end around that point must not lose or repeat a step.
TEST(CachedWalk, WalksEndingAroundTheCachesStartMatch) {
    for (int length : {1, 255, 256, 257, 258, 513}) {
        std::vector<StepRecord> records;
        for (int i = 0; i < length; ++i) records.push_back({(i % 7) + 1, (i % 3 == 0) ? 90 : -45});
        std::string text = reference::step_file_text(records);
        StepReader reader{std::string_view(text)};
        WalkOutcome walked = follow_steps(reader);
        ASSERT_TRUE(walked.completed()) << length;
        Position fresh = reference::plain_walk(records);
        EXPECT_TRUE(reference::same_position(walked.position, fresh)) << length;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Turns, CachedWalk,
    testing::Values(TurnMix{"right angles", {0, 90, -90, 180, -180}},
                    // Jumps of whole cache widths land on occupied slots.
                    TurnMix{"cache-width jumps", {kSlots, -kSlots, 3 * kSlots, 90, -90, 0}},
                    TurnMix{"full turns and half-way headings", {360, -360, 450, -225, 900}},
                    TurnMix{"any 32-bit turn", {}},
                    // Turns at the edge of the band the walk keeps using the
                    // cache for, and just past it, among small ones.
                    TurnMix{"band edges", {kSlots / 2 - 1, -(kSlots / 2), kSlots / 2, 1 - kSlots / 2, 1, -1, 0}}),
    [](const testing::TestParamInfo<TurnMix>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace walk
