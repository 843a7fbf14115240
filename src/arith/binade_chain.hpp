#pragma once

// A chain of steps, coordinate = double(round64(product + coordinate)),
// taken as one exact addition of doubles a step.
//
// Say the coordinate r lies in the binade [2^e, 2^(e+1)) in magnitude,
// where the doubles are the multiples of u = 2^(e-52), and the 64-bit
// values the multiples of g = 2^(e-63). If the exact sum q = r + p lies
// in that binade too, rounding it to 64 bits rounds it to a multiple of
// g; r is a multiple of g with an even quotient, so that rounding moves
// only p: round64(q) = r + round_g(p), ties to even included. Rounding
// that to a double rounds to a multiple of u, and r is one, so the result
// is r + round_u(round_g(p)), as long as round_u is no tie (a tie would go
// by the parity of r). And round_u(round_g(p)) is round_u(p) unless p lies
// within g/2 of a point half-way between two multiples of u.
//
// So with the binade guessed, each step is r += delta, delta =
// round_u(p) read from p's bits with integer operations that wait for
// nothing but the guess (step_in_units). delta is a multiple of u of at
// most 2^e, a double; the addition is exact whenever its exact result is
// in the binade, a multiple of u below 2^(e+1), and otherwise rounds to a
// double outside it or on its edge. Each step is checked:
//
// - delta in doubt: p within g/2 of half-way (or cut off in the reading);
// - the new r not strictly inside the binade, with r's sign. Without
//   doubt the new r is r + round_u(p) = round_u(q), q rounded once to a
//   multiple of u; q below 2^e in magnitude makes that at most 2^e, and q
//   at or above 2^(e+1) at least 2^(e+1), both multiples of u; so the new
//   r strictly inside means q inside.
//
// The steps go in runs of kChainRun. A run adds its deltas with no branch,
// gathering the checks as it goes; only a run in which some step failed
// is taken again from its start by the plain step, and the guess then
// moves to the new coordinate's binade. A coordinate that is zero,
// subnormal, below 2^-900 or above 2^1000 (where u or the bounds would
// leave the doubles) has no guess: its bounds are infinite, every check
// fails, and the plain step takes it.
//
// The same on x87 and on the portable arithmetic: only the reading of a
// product's bits differs (product_bits in walk_chain.hpp).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "arith/exact_float_options.hpp"

namespace walk {

// |product| = significand * 2^exponent; the significand has its top bit
// set, or is 0 for a zero.
struct ProductBits {
    std::uint64_t significand;
    std::int32_t exponent;
    bool negative;
};

// The binade guessed for a chain's coordinate: low < r < high (with r's
// sign), and u, the last place of a double there.
struct ChainBinade {
    double low;
    double high;
    double unit;
    std::int32_t e;
};

inline double chain_double_from_bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline ChainBinade chain_binade(double coordinate) {
    std::uint64_t bits;
    std::memcpy(&bits, &coordinate, sizeof bits);
    const std::uint64_t biased = (bits >> 52) & 0x7FFu;  // e + 1023
    if (biased < 1023 - 900 || biased > 1023 + 1000) {
        const double infinity = std::numeric_limits<double>::infinity();
        return ChainBinade{infinity, infinity, 0.0, 0};
    }
    const double bottom = chain_double_from_bits(biased << 52);     // 2^e
    const double top = chain_double_from_bits((biased + 1) << 52);  // 2^(e+1)
    const double unit = chain_double_from_bits((biased - 52) << 52);
    const auto e = static_cast<std::int32_t>(biased) - 1023;
    if ((bits >> 63) != 0) return ChainBinade{-top, -bottom, unit, e};
    return ChainBinade{bottom, top, unit, e};
}

// round_u(product), and whether it is in doubt (see above). With k the
// number of the significand's bits below u, the kept part is
// significand >> k and the fraction of u the bits below, read as a 64-bit
// fixed-point number (2^63 is one half); beyond 64 bits down they are cut
// off, toward zero, which the doubt's margin of one covers. Fewer than 12
// bits below u means |product| >= 2^e: a delta that cannot keep r in the
// binade, so the step is put in doubt. Written with masks, not branches:
// k follows the products' sizes, and a mispredicted branch costs more
// than the step.
inline double step_in_units(ProductBits product, const ChainBinade& binade, bool& doubt) {
    const std::int32_t k = binade.e - 52 - product.exponent;  // |product| / u = significand / 2^k
    const auto shift = static_cast<std::uint32_t>(k);
    const std::uint64_t significand = product.significand;
    const std::uint64_t in_word = std::uint64_t{0} - static_cast<std::uint64_t>(shift - 12 < 53);  // 12 <= k <= 64
    const std::uint64_t below_word = std::uint64_t{0} - static_cast<std::uint64_t>(shift - 65 < 63);  // 65..127
    const std::uint64_t kept = ((significand >> 1) >> ((shift - 1) & 63)) & in_word;
    const std::uint64_t fraction = ((significand << ((64 - shift) & 63)) & in_word) |
                                   ((significand >> ((shift - 64) & 63)) & below_word);
    const std::uint64_t half = std::uint64_t{1} << 63;
    const std::uint64_t margin = std::uint64_t{1} << 52;  // g/2 of u, as a fraction
    // Combined with & and |, and the sign applied as (units ^ m) - m, m all
    // ones for a negative product: the compiler turns && and || and a
    // choice of sign into branches, and a product's sign is as good as
    // random. (Measured on the bench's walks: the two chains took 14.5 ns
    // a record with a branch on the sign, 7 to 9 without.)
    const bool too_large = (k < 12) & (significand != 0);
    doubt = too_large | (fraction - (half - margin - 1) <= 2 * margin + 1);
    const std::uint64_t units = kept + static_cast<std::uint64_t>(fraction > half);  // below 2^53
    const std::uint64_t sign_mask = std::uint64_t{0} - static_cast<std::uint64_t>(product.negative);
    const auto signed_units = static_cast<std::int64_t>((units ^ sign_mask) - sign_mask);
    return static_cast<double>(signed_units) * binade.unit;
}

inline constexpr std::size_t kChainRun = 32;

// The run of steps [begin, end) of a chain by whole units; answers false,
// leaving `coordinate` as it was, if any step failed its checks.
template <typename BitsOf, typename Product>
[[gnu::always_inline]] inline bool chain_run_in_units(double& coordinate, const ChainBinade& binade,
                                                      const Product* products, std::size_t begin, std::size_t end,
                                                      BitsOf bits_of) {
    double at = coordinate;
    bool failed = false;
    for (std::size_t i = begin; i < end; ++i) {
        bool doubt;
        at += step_in_units(bits_of(products[i]), binade, doubt);
        failed |= doubt | !(at > binade.low) | !(at < binade.high);
    }
    if (!failed) coordinate = at;
    return !failed;
}

// The same run, each step by `plain_step`; the guess follows.
template <typename PlainStep, typename Product>
inline void chain_run_plainly(double& coordinate, ChainBinade& binade, const Product* products, std::size_t begin,
                              std::size_t end, PlainStep plain_step) {
    for (std::size_t i = begin; i < end; ++i) coordinate = plain_step(coordinate, products[i]);
    binade = chain_binade(coordinate);
}

// The x and y chains side by side, so that each fills the other's waits.
template <typename BitsOf, typename PlainStep, typename Product>
inline void run_two_binade_chains(double& x, double& y, const Product* x_products, const Product* y_products,
                                  std::size_t count, BitsOf bits_of, PlainStep plain_step) {
    ChainBinade binade_x = chain_binade(x);
    ChainBinade binade_y = chain_binade(y);
    for (std::size_t begin = 0; begin < count; begin += kChainRun) {
        const std::size_t end = count - begin < kChainRun ? count : begin + kChainRun;
        double at_x = x;
        double at_y = y;
        bool failed_x = false;
        bool failed_y = false;
        for (std::size_t i = begin; i < end; ++i) {
            bool doubt_x;
            bool doubt_y;
            at_x += step_in_units(bits_of(x_products[i]), binade_x, doubt_x);
            at_y += step_in_units(bits_of(y_products[i]), binade_y, doubt_y);
            failed_x |= doubt_x | !(at_x > binade_x.low) | !(at_x < binade_x.high);
            failed_y |= doubt_y | !(at_y > binade_y.low) | !(at_y < binade_y.high);
        }
        if (failed_x) {
            chain_run_plainly(x, binade_x, x_products, begin, end, plain_step);
        } else {
            x = at_x;
        }
        if (failed_y) {
            chain_run_plainly(y, binade_y, y_products, begin, end, plain_step);
        } else {
            y = at_y;
        }
    }
}

template <typename BitsOf, typename PlainStep, typename Product>
inline double run_binade_chain(double coordinate, const Product* products, std::size_t count, BitsOf bits_of,
                               PlainStep plain_step) {
    ChainBinade binade = chain_binade(coordinate);
    for (std::size_t begin = 0; begin < count; begin += kChainRun) {
        const std::size_t end = count - begin < kChainRun ? count : begin + kChainRun;
        if (!chain_run_in_units(coordinate, binade, products, begin, end, bits_of)) {
            chain_run_plainly(coordinate, binade, products, begin, end, plain_step);
        }
    }
    return coordinate;
}

}  // namespace walk
