// Finds the headings whose cosine or sine the pair of doubles cannot round
// to 64 bits with certainty, decides them with MPFR, and prints
// src/trig/generated/cos_sin_hard_cases.hpp. The walk forms its angle from a
// 32-bit heading, so there are only 2^32 angles: every one is checked.
//
//   find_cos_sin_hard_cases [--threads N] > src/trig/generated/cos_sin_hard_cases.hpp
//       every heading (minutes on a few cores); the figures go to stderr too
//   find_cos_sin_hard_cases --check-slice [--threads N]
//       a dozen million headings (near 0, near multiples of pi/2, the ends
//       of the range, random blocks, around every entry of the table)
//       against the table built into walklib, both ways, and every entry of
//       that table against MPFR; exit status 1 if anything disagrees
//
// For each heading: the angle as walklib forms it, checked against the same
// angle formed on both arithmetic paths (x87's long double, where there is
// one, and the integer-only type); the pair from cos_sin_double_double;
// rounding_in_doubt, the very test cos_sin makes; and that test's premises
// (rounding_test_applies: hi not near the edge of its binade, lo within
// reach). The flagged values are few, and MPFR rounds each exactly
// (mpfr_sin_cos rounds correctly to the precision of its outputs). The
// cosine is even and the sine odd, and so are the angle and the pair, so
// the table keeps |theta|.
//
// Why the table and the test make every heading's results correctly
// rounded: the pair is within 2^-89 of the true value, relatively (the
// error analysis in angle_reduction.hpp and cos_sin_near_zero.hpp), which
// is below 2^-25 of a 64-bit ulp; where the premises hold, a pair the test
// lets through lies more than 2^-25 ulp from every half-way point, so the
// true value lies on the same side and rounds the same; where they fail
// (some ten thousand values, nearly all cosines and sines near +-1) and the
// test lets the pair through, MPFR checks that the pair rounds correctly;
// and every heading whose pair the test stops is in the table, with MPFR's
// result. The bits are the same on both arithmetic paths: the angle is
// (checked here), the pair and the test use doubles only, each path rounds
// hi + lo correctly, and a table value's two doubles add exactly.

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "arith/portable_extended.hpp"
#include "trig/cos_sin.hpp"
#include "trig/generated/cos_sin_hard_cases.hpp"
#include "trig/rounding_in_doubt.hpp"
#include "walk/heading_angle.hpp"

namespace {

using walk::CosSinPair;
using walk::DoubleDouble;

constexpr std::int64_t kFirstHeading = INT32_MIN;
constexpr std::int64_t kLastHeading = INT32_MAX;

// ---------------------------------------------------------------- scanning

// The angle on the integer-only path, written out apart from walklib's
// heading_to_radians: heading * 3.14159, then * (1/180 to 64 bits), each
// rounded to 64 bits, then to double.
double portable_radians(std::int32_t heading) {
    using namespace walk;
    const PortableExtended degrees_pi = portable_mul(portable_from_int32(heading), portable_from_double(3.14159));
    return portable_to_double(portable_mul(degrees_pi, kPortableInverse180));
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define FIND_HAVE_X87 1
// The same on x87's long double, whose operations round to 64 bits.
double x87_radians(std::int32_t heading) {
    const long double degrees_pi = static_cast<long double>(heading) * static_cast<long double>(3.14159);
    return static_cast<double>(degrees_pi * (1.0L / 180.0L));
}
#endif

struct ScanResult {
    std::vector<std::int32_t> in_doubt;  // headings with a value in doubt
    std::uint64_t headings = 0;
    std::uint64_t cos_in_doubt = 0;
    std::uint64_t sin_in_doubt = 0;
    std::uint64_t angle_mismatches = 0;  // the paths formed different angles
    std::int32_t first_mismatch = 0;
    // Headings with a value outside the test's premises that the test lets
    // through: MPFR decides those.
    std::vector<std::int32_t> unproven;
    std::uint64_t cos_unproven = 0;
    std::uint64_t sin_unproven = 0;

    void add(const ScanResult& other) {
        in_doubt.insert(in_doubt.end(), other.in_doubt.begin(), other.in_doubt.end());
        headings += other.headings;
        cos_in_doubt += other.cos_in_doubt;
        sin_in_doubt += other.sin_in_doubt;
        if (angle_mismatches == 0 && other.angle_mismatches != 0) first_mismatch = other.first_mismatch;
        angle_mismatches += other.angle_mismatches;
        unproven.insert(unproven.end(), other.unproven.begin(), other.unproven.end());
        cos_unproven += other.cos_unproven;
        sin_unproven += other.sin_unproven;
    }
};

void scan_heading(std::int32_t heading, ScanResult& result) {
    const double theta = walk::heading_to_radians(heading);
    bool same_angle = portable_radians(heading) == theta;
#if defined(FIND_HAVE_X87)
    same_angle = same_angle && x87_radians(heading) == theta;
#endif
    if (!same_angle) {
        if (result.angle_mismatches == 0) result.first_mismatch = heading;
        ++result.angle_mismatches;
    }
    const CosSinPair pair = walk::cos_sin_double_double(theta);
    const bool cos_doubt = walk::rounding_in_doubt(pair.cos);
    const bool sin_doubt = walk::rounding_in_doubt(pair.sin);
    ++result.headings;
    if (cos_doubt | sin_doubt) [[unlikely]] {
        result.cos_in_doubt += cos_doubt;
        result.sin_in_doubt += sin_doubt;
        result.in_doubt.push_back(heading);
    }
    const bool cos_unproven = !cos_doubt && !walk::rounding_test_applies(pair.cos);
    const bool sin_unproven = !sin_doubt && !walk::rounding_test_applies(pair.sin);
    if (cos_unproven | sin_unproven) [[unlikely]] {
        result.cos_unproven += cos_unproven;
        result.sin_unproven += sin_unproven;
        result.unproven.push_back(heading);
    }
}

struct HeadingRange {
    std::int64_t first;
    std::int64_t last;  // inclusive
};

// Cuts the ranges into blocks and hands them to the threads as they come
// free; prints progress to stderr when asked.
ScanResult scan(const std::vector<HeadingRange>& ranges, unsigned threads, bool progress) {
    constexpr std::int64_t kBlock = 1 << 16;
    std::vector<HeadingRange> blocks;
    for (const HeadingRange& range : ranges) {
        for (std::int64_t first = range.first; first <= range.last; first += kBlock) {
            blocks.push_back(HeadingRange{first, std::min(range.last, first + kBlock - 1)});
        }
    }
    std::atomic<std::size_t> next{0};
    std::vector<ScanResult> results(threads);
    auto work = [&](ScanResult& result) {
        for (std::size_t index = next++; index < blocks.size(); index = next++) {
            for (std::int64_t heading = blocks[index].first; heading <= blocks[index].last; ++heading) {
                scan_heading(static_cast<std::int32_t>(heading), result);
            }
            if (progress && index % 4096 == 4095) {
                std::fprintf(stderr, "  %zu of %zu blocks\n", index + 1, blocks.size());
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work, std::ref(results[i]));
    work(results[0]);
    for (std::thread& worker : workers) worker.join();
    ScanResult total;
    for (const ScanResult& result : results) total.add(result);
    std::sort(total.in_doubt.begin(), total.in_doubt.end());
    std::sort(total.unproven.begin(), total.unproven.end());
    return total;
}

// ---------------------------------------------------------------- deciding

struct Number {
    mpfr_t v;
    explicit Number(mpfr_prec_t bits) { mpfr_init2(v, bits); }
    ~Number() { mpfr_clear(v); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
};

// A 64-bit value as the double nearest it and the rest, which then has at
// most 12 significant bits: a pair whose sum is the value exactly.
DoubleDouble exact_pair(const mpfr_t value) {
    const double hi = mpfr_get_d(value, MPFR_RNDN);
    Number rest(64);
    const int inexact = mpfr_sub_d(rest.v, value, hi, MPFR_RNDN);
    const double lo = mpfr_get_d(rest.v, MPFR_RNDN);
    Number joined(64);
    mpfr_set_d(joined.v, hi, MPFR_RNDN);
    const int joined_inexact = mpfr_add_d(joined.v, joined.v, lo, MPFR_RNDN);
    if (inexact != 0 || joined_inexact != 0 || mpfr_cmp(joined.v, value) != 0) {
        std::fprintf(stderr, "find_cos_sin_hard_cases: a 64-bit value did not split exactly\n");
        std::exit(2);
    }
    return DoubleDouble{hi, lo};
}

void set_pair(mpfr_t out, DoubleDouble pair) {  // exact: out has 256 bits
    mpfr_set_d(out, pair.hi, MPFR_RNDN);
    mpfr_add_d(out, out, pair.lo, MPFR_RNDN);
}

struct DecidedValue {
    DoubleDouble correct;  // the true value rounded to 64 bits
    bool pair_misrounds;   // the pair alone would round the other way
    double pair_error;     // |pair - true| in 64-bit ulps of the true value
    double from_half_way;  // |true - nearest half-way point|, in the same ulps
};

// value: the true cosine or sine, to 256 bits; pair: ours.
DecidedValue decide(const mpfr_t exact, const mpfr_t correct, DoubleDouble pair) {
    DecidedValue decided{};
    decided.correct = exact_pair(correct);
    Number ours(256), ours_rounded(64), difference(256);
    set_pair(ours.v, pair);
    mpfr_set(ours_rounded.v, ours.v, MPFR_RNDN);
    decided.pair_misrounds = mpfr_cmp(ours_rounded.v, correct) != 0;
    if (mpfr_zero_p(exact) != 0) {  // the sine of 0: exact, and far from doubt
        decided.pair_error = mpfr_zero_p(ours.v) != 0 ? 0.0 : HUGE_VAL;
        decided.from_half_way = 0.5;
        return decided;
    }
    // The ulp of a 64-bit value m * 2^e (1/2 <= m < 1) is 2^(e - 64).
    const mpfr_exp_t exponent = mpfr_get_exp(exact);
    mpfr_sub(difference.v, ours.v, exact, MPFR_RNDN);
    mpfr_abs(difference.v, difference.v, MPFR_RNDN);
    mpfr_mul_2si(difference.v, difference.v, 64 - exponent, MPFR_RNDN);
    decided.pair_error = mpfr_get_d(difference.v, MPFR_RNDU);
    // Half-way points: the correct value plus or minus half an ulp (the
    // truncation to 64 bits toward zero and the next value up).
    Number truncated(64), offset(256);
    mpfr_set(truncated.v, exact, MPFR_RNDZ);
    mpfr_sub(offset.v, exact, truncated.v, MPFR_RNDN);
    mpfr_abs(offset.v, offset.v, MPFR_RNDN);
    mpfr_mul_2si(offset.v, offset.v, 64 - mpfr_get_exp(truncated.v), MPFR_RNDN);
    mpfr_sub_d(offset.v, offset.v, 0.5, MPFR_RNDN);
    mpfr_abs(offset.v, offset.v, MPFR_RNDN);
    decided.from_half_way = mpfr_get_d(offset.v, MPFR_RNDN);
    return decided;
}

struct HardCase {
    std::uint64_t angle_bits;  // |theta|
    std::int32_t heading;      // the heading >= 0 with that angle, or INT32_MIN
    DoubleDouble cos;          // correctly rounded, at +|theta|
    DoubleDouble sin;
    DecidedValue cos_decided;
    DecidedValue sin_decided;
    bool cos_in_doubt;
    bool sin_in_doubt;
    bool cos_test_applies;  // rounding_test_applies
    bool sin_test_applies;
};

// |theta| for a heading, and the heading >= 0 that forms it (INT32_MIN has
// no such twin and keeps its own).
std::int32_t representative(std::int32_t heading) {
    return heading == INT32_MIN ? heading : (heading < 0 ? -heading : heading);
}

HardCase decide_heading(std::int32_t heading) {
    const double theta = std::fabs(walk::heading_to_radians(heading));
    const CosSinPair pair = walk::cos_sin_double_double(theta);
    Number exact_theta(53), exact_cos(256), exact_sin(256), correct_cos(64), correct_sin(64);
    mpfr_set_d(exact_theta.v, theta, MPFR_RNDN);
    mpfr_sin_cos(exact_sin.v, exact_cos.v, exact_theta.v, MPFR_RNDN);
    mpfr_sin_cos(correct_sin.v, correct_cos.v, exact_theta.v, MPFR_RNDN);  // correctly rounded to 64 bits
    HardCase hard{};
    hard.angle_bits = std::bit_cast<std::uint64_t>(theta);
    hard.heading = representative(heading);
    hard.cos_decided = decide(exact_cos.v, correct_cos.v, pair.cos);
    hard.sin_decided = decide(exact_sin.v, correct_sin.v, pair.sin);
    hard.cos = hard.cos_decided.correct;
    hard.sin = hard.sin_decided.correct;
    hard.cos_in_doubt = walk::rounding_in_doubt(pair.cos);
    hard.sin_in_doubt = walk::rounding_in_doubt(pair.sin);
    hard.cos_test_applies = walk::rounding_test_applies(pair.cos);
    hard.sin_test_applies = walk::rounding_test_applies(pair.sin);
    return hard;
}

// One entry per |theta|, ascending, from the headings in doubt.
std::vector<HardCase> decide_all(const std::vector<std::int32_t>& in_doubt) {
    std::map<std::uint64_t, HardCase> by_angle;
    for (std::int32_t heading : in_doubt) {
        const std::int32_t kept = representative(heading);
        const double theta = std::fabs(walk::heading_to_radians(kept));
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(theta);
        if (by_angle.count(bits) == 0) by_angle.emplace(bits, decide_heading(kept));
    }
    std::vector<HardCase> cases;
    for (const auto& [bits, hard] : by_angle) cases.push_back(hard);
    return cases;
}

// Every value outside the test's premises that the test lets through,
// decided by MPFR: the pair must round as the true value does there, since
// nothing else will mend it. Answers the headings where it does not.
std::vector<std::int32_t> misrounded_unproven(const std::vector<std::int32_t>& unproven) {
    std::vector<std::int32_t> misrounded;
    for (std::int32_t heading : unproven) {
        const HardCase decided = decide_heading(heading);
        const bool cos_wrong = !decided.cos_in_doubt && !decided.cos_test_applies && decided.cos_decided.pair_misrounds;
        const bool sin_wrong = !decided.sin_in_doubt && !decided.sin_test_applies && decided.sin_decided.pair_misrounds;
        if (cos_wrong || sin_wrong) misrounded.push_back(heading);
    }
    return misrounded;
}

// ---------------------------------------------------------------- the full run

#if defined(FIND_HAVE_X87)
constexpr const char* kPathsCompared = "x87 and the integer-only type";
#else
constexpr const char* kPathsCompared = "the integer-only type";
#endif

void print_figures(std::FILE* out, const char* prefix, const ScanResult& scanned,
                   const std::vector<HardCase>& cases) {
    std::uint64_t misrounded = 0;
    double worst_pair_error = 0;
    double nearest_half_way = 1;
    for (const HardCase& hard : cases) {
        for (const auto& [decided, in_doubt] : {std::pair{hard.cos_decided, hard.cos_in_doubt},
                                                std::pair{hard.sin_decided, hard.sin_in_doubt}}) {
            if (!in_doubt) continue;
            misrounded += decided.pair_misrounds;
            worst_pair_error = std::max(worst_pair_error, decided.pair_error);
            nearest_half_way = std::min(nearest_half_way, decided.from_half_way);
        }
    }
    std::fprintf(out, "%sheadings checked: %" PRIu64 "\n", prefix, scanned.headings);
    std::fprintf(out, "%sthe angle formed by walklib, and by %s:\n", prefix, kPathsCompared);
    std::fprintf(out, "%s  %s\n", prefix,
                 scanned.angle_mismatches == 0 ? "the same at every heading" : "DIFFERENT");
    std::fprintf(out,
                 "%svalues outside the test's premises (near the edge of a binade, or lo out of reach)\n"
                 "%s  and not in doubt: %" PRIu64 " cosines and %" PRIu64
                 " sines, at %zu headings, each decided by MPFR:\n"
                 "%s  the pair rounds every one correctly\n",
                 prefix, prefix, scanned.cos_unproven, scanned.sin_unproven, scanned.unproven.size(), prefix);
    std::fprintf(out,
                 "%svalues in doubt: %" PRIu64 " cosines and %" PRIu64 " sines, at %zu headings (%zu angles |theta|)\n",
                 prefix, scanned.cos_in_doubt, scanned.sin_in_doubt, scanned.in_doubt.size(), cases.size());
    std::fprintf(out, "%shard cases the pair alone rounds the wrong way: %" PRIu64 " at the angles |theta|%s",
                 prefix, misrounded, misrounded == 0 ? "\n" : ", at the headings h and -h for h =");
    for (const HardCase& hard : cases) {
        const bool cos_wrong = hard.cos_in_doubt && hard.cos_decided.pair_misrounds;
        const bool sin_wrong = hard.sin_in_doubt && hard.sin_decided.pair_misrounds;
        if (cos_wrong || sin_wrong) {
            std::fprintf(out, "\n%s  %" PRId32 "%s%s", prefix, hard.heading, cos_wrong ? " (cosine)" : "",
                         sin_wrong ? " (sine)" : "");
        }
    }
    if (misrounded != 0) std::fprintf(out, "\n");
    std::fprintf(out, "%slargest error of the pair at a value in doubt: %.3g ulp (MPFR)\n", prefix,
                 worst_pair_error);
    std::fprintf(out, "%snearest a true value in doubt comes to a half-way point: %.3g ulp\n", prefix,
                 nearest_half_way);
}

void print_header(const ScanResult& scanned, const std::vector<HardCase>& cases) {
    std::printf("// Generated by tools/find_cos_sin_hard_cases.cpp; do not edit.\n");
    std::printf("#pragma once\n\n#include <array>\n#include <cstdint>\n\n");
    std::printf("#include \"arith/double_double.hpp\"\n\n");
    std::printf("namespace walk {\n\n");
    std::printf(
        "// The angles theta = heading_to_radians(h) whose cosine or sine, as the pair\n"
        "// of doubles cos_sin_double_double gives, lies so near a half-way point\n"
        "// between two 64-bit values that the pair's error could carry it across:\n"
        "// exactly the values rounding_in_doubt flags (trig/rounding_in_doubt.hpp).\n"
        "// For these cos_sin takes the values below, correctly rounded by MPFR. Every\n"
        "// other value is decided by the pair: where the test's premises hold, the\n"
        "// pair lies at least 2^-23.8 ulp from every half-way point, more than twice\n"
        "// its error (2^-89 relative, below 2^-25 ulp); where they fail (see\n"
        "// rounding_test_applies), MPFR found the pair's rounding correct. Ulps are\n"
        "// those of a 64-bit significand.\n"
        "//\n"
        "// The finder's run over every heading:\n");
    print_figures(stdout, "//   ", scanned, cases);
    std::printf(
        "//\n"
        "// Keyed by the bits of |theta|, ascending; the values are those at +|theta|\n"
        "// (the sine changes sign with theta), each the 64-bit result as the double\n"
        "// nearest it and the rest, which adds to it exactly.\n");
    std::printf("struct CosSinHardCase {\n    DoubleDouble cos;\n    DoubleDouble sin;\n};\n\n");
    std::printf("inline constexpr std::array<std::uint64_t, %zu> kCosSinHardCaseAngles{{\n", cases.size());
    for (const HardCase& hard : cases) std::printf("    0x%016" PRIx64 "u,\n", hard.angle_bits);
    std::printf("}};\n\n");
    std::printf("inline constexpr std::array<CosSinHardCase, %zu> kCosSinHardCaseValues{{\n", cases.size());
    for (const HardCase& hard : cases) {
        std::printf("    {{%a, %a}, {%a, %a}},\n", hard.cos.hi, hard.cos.lo, hard.sin.hi, hard.sin.lo);
    }
    std::printf("}};\n\n");
    std::printf("// The heading each angle comes from: h >= 0 (and -h), or INT32_MIN.\n");
    std::printf("inline constexpr std::array<std::int32_t, %zu> kCosSinHardCaseHeadings{{\n", cases.size());
    for (const HardCase& hard : cases) {
        if (hard.heading == INT32_MIN) {
            std::printf("    INT32_MIN,\n");
        } else {
            std::printf("    %" PRId32 ",\n", hard.heading);
        }
    }
    std::printf("}};\n\n}  // namespace walk\n");
}

int full_run(unsigned threads) {
    std::fprintf(stderr, "scanning every heading on %u threads\n", threads);
    const ScanResult scanned = scan({HeadingRange{kFirstHeading, kLastHeading}}, threads, true);
    if (scanned.angle_mismatches != 0) {
        std::fprintf(stderr, "find_cos_sin_hard_cases: the paths form different angles, first at heading %" PRId32
                     "\n", scanned.first_mismatch);
        return 1;
    }
    const std::vector<std::int32_t> misrounded = misrounded_unproven(scanned.unproven);
    for (std::int32_t heading : misrounded) {
        std::fprintf(stderr,
                     "find_cos_sin_hard_cases: at heading %" PRId32
                     " the test lets through a pair that rounds the wrong way\n",
                     heading);
    }
    if (!misrounded.empty()) return 1;
    const std::vector<HardCase> cases = decide_all(scanned.in_doubt);
    print_figures(stderr, "", scanned, cases);
    print_header(scanned, cases);
    return 0;
}

// ---------------------------------------------------------------- the slice check

// Headings nearest the multiples of pi/2: theta(h) = k * pi/2 at h = k * 90
// * pi / 3.14159. Ranked in double arithmetic, close enough to pick blocks.
std::vector<std::int64_t> headings_near_multiples_of_half_pi(std::size_t count) {
    const double degrees_per_quadrant = 90.0 * 3.14159265358979323846 / 3.14159;
    std::vector<std::pair<double, std::int64_t>> misses;
    for (std::int64_t k = 1; static_cast<double>(k) * degrees_per_quadrant < 2147483647.0; ++k) {
        const double target = static_cast<double>(k) * degrees_per_quadrant;
        const double nearest = std::nearbyint(target);
        const double miss = std::fabs(nearest - target);
        if (miss < 1e-3) misses.emplace_back(miss, static_cast<std::int64_t>(nearest));  // about one k in 500
    }
    std::partial_sort(misses.begin(), misses.begin() + static_cast<std::ptrdiff_t>(count), misses.end());
    std::vector<std::int64_t> headings;
    for (std::size_t i = 0; i < count; ++i) headings.push_back(misses[i].second);
    return headings;
}

// A slice of a dozen million headings: near 0, near the multiples of pi/2,
// at the ends of the range, random blocks, and around the table's entries.
std::vector<HeadingRange> slice() {
    constexpr std::int64_t kHalfBlock = 1 << 15;
    std::vector<HeadingRange> ranges;
    ranges.push_back(HeadingRange{-(1 << 22), 1 << 22});
    ranges.push_back(HeadingRange{kFirstHeading, kFirstHeading + 2 * kHalfBlock});
    ranges.push_back(HeadingRange{kLastHeading - 2 * kHalfBlock, kLastHeading});
    for (std::int64_t centre : headings_near_multiples_of_half_pi(8)) {
        ranges.push_back(HeadingRange{centre - kHalfBlock, centre + kHalfBlock});
        ranges.push_back(HeadingRange{-centre - kHalfBlock, -centre + kHalfBlock});
    }
    std::mt19937_64 rng(20261214);
    std::uniform_int_distribution<std::int64_t> start(kFirstHeading, kLastHeading - 2 * kHalfBlock);
    for (int i = 0; i < 32; ++i) {
        const std::int64_t first = start(rng);
        ranges.push_back(HeadingRange{first, first + 2 * kHalfBlock});
    }
    // Around every entry of the table too, so that the slice is sure to
    // meet values in doubt, and entries that no longer are.
    for (std::int32_t heading : walk::kCosSinHardCaseHeadings) {
        const std::int64_t wide = heading;
        ranges.push_back(HeadingRange{std::max(kFirstHeading, wide - 256), std::min(kLastHeading, wide + 256)});
        ranges.push_back(HeadingRange{std::max(kFirstHeading, -wide - 256), std::min(kLastHeading, -wide + 256)});
    }
    // Overlaps would count headings twice: merge.
    std::sort(ranges.begin(), ranges.end(), [](HeadingRange a, HeadingRange b) { return a.first < b.first; });
    std::vector<HeadingRange> merged;
    for (const HeadingRange& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, range.last);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

bool in_ranges(const std::vector<HeadingRange>& ranges, std::int64_t heading) {
    for (const HeadingRange& range : ranges) {
        if (heading >= range.first && heading <= range.last) return true;
    }
    return false;
}

bool same_pair(DoubleDouble a, DoubleDouble b) {
    return std::bit_cast<std::uint64_t>(a.hi) == std::bit_cast<std::uint64_t>(b.hi) &&
           std::bit_cast<std::uint64_t>(a.lo) == std::bit_cast<std::uint64_t>(b.lo);
}

int check_slice(unsigned threads) {
    using walk::kCosSinHardCaseAngles;
    using walk::kCosSinHardCaseHeadings;
    using walk::kCosSinHardCaseValues;
    int failures = 0;
    auto fail = [&failures](const std::string& message) {
        if (++failures <= 20) std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    };

    // The table: ascending keys, each the angle of its heading, each in
    // doubt, each value MPFR's correct rounding joined exactly.
    for (std::size_t i = 0; i < kCosSinHardCaseAngles.size(); ++i) {
        const std::int32_t heading = kCosSinHardCaseHeadings[i];
        const std::string where =
            "table entry " + std::to_string(i) + " (heading " + std::to_string(heading) + ")";
        if (i > 0 && kCosSinHardCaseAngles[i - 1] >= kCosSinHardCaseAngles[i]) {
            fail(where + ": keys not ascending");
        }
        if (heading < 0 && heading != INT32_MIN) fail(where + ": negative heading");
        const HardCase decided = decide_heading(heading);
        if (decided.angle_bits != kCosSinHardCaseAngles[i]) fail(where + ": key is not |theta| of its heading");
        if (!decided.cos_in_doubt && !decided.sin_in_doubt) fail(where + ": no longer in doubt");
        if (!same_pair(decided.cos, kCosSinHardCaseValues[i].cos)) fail(where + ": cosine differs from MPFR's");
        if (!same_pair(decided.sin, kCosSinHardCaseValues[i].sin)) fail(where + ": sine differs from MPFR's");
    }

    // The slice: every heading in doubt there has its entry, and every entry
    // whose heading (or its negative) lies there is in doubt there.
    const std::vector<HeadingRange> ranges = slice();
    const ScanResult scanned = scan(ranges, threads, false);
    if (scanned.angle_mismatches != 0) {
        fail("the paths form different angles at heading " + std::to_string(scanned.first_mismatch));
    }
    for (std::int32_t heading : misrounded_unproven(scanned.unproven)) {
        fail("at heading " + std::to_string(heading) + " the test lets through a pair that rounds the wrong way");
    }
    for (std::int32_t heading : scanned.in_doubt) {
        const double theta = std::fabs(walk::heading_to_radians(heading));
        const std::uint64_t key = std::bit_cast<std::uint64_t>(theta);
        if (!std::binary_search(kCosSinHardCaseAngles.begin(), kCosSinHardCaseAngles.end(), key)) {
            fail("heading " + std::to_string(heading) + " is in doubt and missing from the table");
        }
    }
    std::size_t entries_in_slice = 0;
    for (std::int32_t heading : kCosSinHardCaseHeadings) {
        for (std::int64_t signed_heading : {std::int64_t{heading}, -std::int64_t{heading}}) {
            if (signed_heading > kLastHeading || !in_ranges(ranges, signed_heading)) continue;
            ++entries_in_slice;
            if (!std::binary_search(scanned.in_doubt.begin(), scanned.in_doubt.end(),
                                    static_cast<std::int32_t>(signed_heading))) {
                fail("table heading " + std::to_string(signed_heading) + " is not in doubt in the scan");
            }
        }
    }
    // A slice that found nothing in doubt, or nothing outside the test's
    // premises, would test nothing there.
    if (scanned.in_doubt.empty()) fail("the slice holds no heading in doubt");
    // Heading 0 always holds two (cos 0 = 1 and sin 0 = 0): others too.
    if (std::count_if(scanned.unproven.begin(), scanned.unproven.end(), [](std::int32_t h) { return h != 0; }) == 0) {
        fail("the slice holds no value outside the test's premises but at heading 0");
    }
    std::printf("slice: %" PRIu64 " headings in %zu ranges, %zu in doubt (%" PRIu64 " cosines, %" PRIu64
                " sines), %zu of the table's headings in the slice; %" PRIu64
                " values outside the test's premises decided by MPFR; table: %zu entries checked against MPFR; "
                "%d failures\n",
                scanned.headings, ranges.size(), scanned.in_doubt.size(), scanned.cos_in_doubt,
                scanned.sin_in_doubt, entries_in_slice, scanned.cos_unproven + scanned.sin_unproven,
                kCosSinHardCaseAngles.size(), failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    bool slice_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--threads" && i + 1 < argc) {
            threads = static_cast<unsigned>(std::max(1L, std::strtol(argv[++i], nullptr, 10)));
        } else if (argument == "--check-slice") {
            slice_only = true;
        } else {
            std::fprintf(stderr, "usage: find_cos_sin_hard_cases [--check-slice] [--threads N]\n");
            return 2;
        }
    }
    return slice_only ? check_slice(threads) : full_run(threads);
}
