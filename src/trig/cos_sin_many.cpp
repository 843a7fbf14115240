#include "trig/cos_sin_many.hpp"

#include <atomic>
#include <bit>
#include <cstdint>

#include "arith/extended_pair.hpp"
#include "trig/cos_sin_lanes.hpp"
#include "trig/cos_sin_rounding.hpp"
#include "trig/rounding_in_doubt.hpp"
#include "platform/processor.hpp"

namespace walk {

namespace {

// The test hook's choice; read once per call. Relaxed: it orders nothing.
std::atomic<CosSinLanes> forced_lanes{CosSinLanes::best};

using PairsInLanes = std::uint64_t (*)(const double* theta, std::size_t count, CosSinPair* pairs);
using SplitInLanes = std::uint64_t (*)(const double* theta, std::size_t count, SplitCosSin* out);

struct LaneEvaluation {
    PairsInLanes pairs = nullptr;  // none: cos_sin for every angle
    SplitInLanes split = nullptr;
    std::size_t width = 1;
};

LaneEvaluation evaluation_for(CosSinLanes lanes) {
#if defined(WALK_COS_SIN_LANES)
    if (lanes == CosSinLanes::best) {
        lanes = processor_features().avx512_fma ? CosSinLanes::eight_avx512_fma
                : processor_features().avx2_fma ? CosSinLanes::four_avx2_fma
                                                 : CosSinLanes::two_sse2;
    }
#if defined(WALK_COS_SIN_AVX512_LANES)
    if (lanes == CosSinLanes::eight_avx512_fma && processor_features().avx512_fma) {
        return LaneEvaluation{cos_sin_pairs_avx512_fma, cos_sin_split_avx512_fma, 8};
    }
#endif
#if defined(WALK_COS_SIN_AVX2_LANES)
    if (lanes == CosSinLanes::four_avx2_fma && processor_features().avx2_fma) {
        return LaneEvaluation{cos_sin_pairs_avx2_fma, cos_sin_split_avx2_fma, 4};
    }
#endif
    // Dekker's products in the two SSE2 lanes, fused ones in cos_sin on the
    // same processor: two_prod is exact either way, so the pairs are the
    // same bits (cos_sin_variants.hpp).
    if (lanes == CosSinLanes::two_sse2) return LaneEvaluation{cos_sin_pairs_sse2, cos_sin_split_sse2, 2};
#else
    (void)lanes;
#endif
    return LaneEvaluation{};
}

// A value as a pair whose sum is the value exactly. A zero is a pair of
// zeros of its sign: -0 + +0 would be +0, and the sine of -0 is -0.
DoubleDouble exact_pair(Extended value) {
    DoubleDouble pair = extended_as_pair(value);
    if (pair.hi == 0.0) pair.lo = pair.hi;
    return pair;
}

CosSinPair exact_pairs(const CosSin& direction) {
    return CosSinPair{exact_pair(direction.cos), exact_pair(direction.sin)};
}

}  // namespace

bool cos_sin_lanes_available(CosSinLanes lanes) {
    switch (lanes) {
        case CosSinLanes::best:
        case CosSinLanes::scalar:
            return true;
        case CosSinLanes::eight_avx512_fma:
        case CosSinLanes::four_avx2_fma:
        case CosSinLanes::two_sse2:
            return evaluation_for(lanes).pairs != nullptr;
    }
    return false;
}

void force_cos_sin_lanes(CosSinLanes lanes) { forced_lanes.store(lanes, std::memory_order_relaxed); }

namespace {

// Whole vectors of the `count` angles through the lanes `width` wide:
// `lanes(first, count)` evaluates angles first to first + count (up to
// kMostLaneAngles at a time) and answers those it leaves in doubt, bit by
// bit, and `again(i)` takes each of those as cos_sin does. Answers how many
// angles it took: the rest are a tail shorter than the lanes.
template <typename Lanes, typename Again>
std::size_t through_the_lanes(std::size_t width, std::size_t count, Lanes lanes, Again again) {
    std::size_t done = 0;
    while (count - done >= width) {
        const std::size_t whole = (count - done) / width * width;
        const std::size_t now = whole < kMostLaneAngles ? whole : kMostLaneAngles;
        std::uint64_t in_doubt = lanes(done, now);
        while (in_doubt != 0) {
            again(done + static_cast<std::size_t>(std::countr_zero(in_doubt)));
            in_doubt &= in_doubt - 1;
        }
        done += now;
    }
    return done;
}

// One angle as cos_sin gives it, split.
SplitCosSin split_one(double theta) { return split_cos_sin(cos_sin(theta)); }

}  // namespace

// The few pairs in doubt are taken again through the table of hard cases,
// as cos_sin takes them. The tail of fewer angles than the lanes hold, and
// every angle where there are no lanes, goes as cos_sin goes.
void cos_sin_many_pairs(const double* theta, std::size_t count, CosSinPair* out) {
    const LaneEvaluation evaluation = evaluation_for(forced_lanes.load(std::memory_order_relaxed));
    std::size_t done = 0;
    if (evaluation.pairs != nullptr) {
        done = through_the_lanes(
            evaluation.width, count,
            [&](std::size_t first, std::size_t now) { return evaluation.pairs(theta + first, now, out + first); },
            [&](std::size_t i) { out[i] = exact_pairs(hard_case_or_rounded(theta[i], out[i])); });
    }
    // The tail as cos_sin takes it, keeping its pair where that rounds as
    // cos_sin's value does.
    for (; done < count; ++done) {
        const CosSinPair pair = cos_sin_double_double(theta[done]);
        const bool in_doubt = rounding_in_doubt(pair.cos) || rounding_in_doubt(pair.sin);
        out[done] = in_doubt ? exact_pairs(hard_case_or_rounded(theta[done], pair)) : pair;
    }
}

void cos_sin_many_split(const double* theta, std::size_t count, SplitCosSin* out) {
    const LaneEvaluation evaluation = evaluation_for(forced_lanes.load(std::memory_order_relaxed));
    std::size_t done = 0;
    if (evaluation.split != nullptr) {
        done = through_the_lanes(
            evaluation.width, count,
            [&](std::size_t first, std::size_t now) { return evaluation.split(theta + first, now, out + first); },
            [&](std::size_t i) { out[i] = split_one(theta[i]); });
    }
    for (; done < count; ++done) out[done] = split_one(theta[done]);
}

bool cos_sin_many_in_lanes() {
    return evaluation_for(forced_lanes.load(std::memory_order_relaxed)).split != nullptr;
}

void cos_sin_many(const double* theta, std::size_t count, CosSin* out) {
    CosSinPair pairs[kMostLaneAngles];
    for (std::size_t done = 0; done < count; done += kMostLaneAngles) {
        const std::size_t now = count - done < kMostLaneAngles ? count - done : kMostLaneAngles;
        cos_sin_many_pairs(theta + done, now, pairs);
        for (std::size_t i = 0; i < now; ++i) out[done + i] = rounded_cos_sin(pairs[i]);
    }
}

}  // namespace walk
