#pragma once

// A chain of x87 steps, coordinate = double(round64(product + coordinate)),
// with the coordinate kept in a register instead of stored as a double and
// loaded again on every step (about 20 cycles a step on the processor
// measured; see bench/README.md).
//
// The rounding to a double happens inside the register. Say the sum s
// (already rounded to 64 bits) lies in the binade [2^e, 2^(e+1)) in
// magnitude, where the doubles are the multiples of u = 2^(e-52). Let
// C = 1.5 * 2^(e+11). Then s + C lies in [2^(e+11), 2^(e+12)), since
// |s| < 2^(e+1) is far less than 2^(e+10); there a 64-bit significand's
// last place is 2^(e+11-63) = u, so round64(s + C) is C + k * u with k * u
// the multiple of u nearest s, ties going to the even k, because C / u =
// 1.5 * 2^63 is even. Subtracting C again is exact. And the multiple of u
// nearest s, ties to the even one, is the double nearest s, ties to the
// even significand: in this binade the doubles are exactly the k * u, with
// k from 2^52 to 2^53, and k's parity is the significand's (2^(e+1), where
// s may round up to, is k = 2^53, even, and a double). So
//
//     (s + C) - C == double(s)      whenever 2^e <= |s| < 2^(e+1),
//
// for either sign of s, each operation rounded to 64 bits.
//
// The binade is guessed to be the coordinate's own, and every step checks
// |s| against it; the check waits on the sum but nothing waits on the
// check, so it stays off the chain as long as the branch is predicted.
// Where the sum leaves the binade, the step is done the old way, through a
// double, and the guess moves to the new coordinate's binade. The guess
// is left out, so that every step goes the old way, for a coordinate that is
// zero, subnormal, or above 2^1000 (where C would leave the doubles, and
// 2^1024 the double range), and the check then always fails: its bounds
// are both infinite, and no finite sum, nor NaN, lies in [inf, inf).
//
// The caller holds an ExtendedPrecisionScope: every operation here rounds
// to 64 bits only while the control word says so.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "arith/extended.hpp"
#include "arith/step_product.hpp"

#if defined(WALK_NATIVE_EXTENDED)

namespace walk {

// The binade guessed for the next sum: low <= |s| < high, and the constant
// that rounds such an s to 53 bits.
struct X87Binade {
    double low;
    double high;
    double shifter;
};

inline double double_from_bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline X87Binade binade_of(double coordinate) {
    std::uint64_t bits;
    std::memcpy(&bits, &coordinate, sizeof bits);
    const std::uint64_t biased = (bits >> 52) & 0x7FFu;  // e + 1023
    if (biased == 0 || biased > 1023 + 1000) {
        const double infinity = std::numeric_limits<double>::infinity();
        return X87Binade{infinity, infinity, 0.0};
    }
    return X87Binade{double_from_bits(biased << 52), double_from_bits((biased + 1) << 52),
                     double_from_bits(((biased + 11) << 52) | (std::uint64_t{1} << 51))};
}

inline double x87_run_chain(double coordinate, const StepProduct* products, std::size_t count) {
    long double at = coordinate;
    X87Binade binade = binade_of(coordinate);
    for (std::size_t i = 0; i < count; ++i) {
        const long double sum = products[i].value + at;
        const long double magnitude = std::fabs(sum);
        if (magnitude >= binade.low && magnitude < binade.high) [[likely]] {
            const long double shifter = binade.shifter;
            at = (sum + shifter) - shifter;
        } else {
            const double rounded = static_cast<double>(sum);
            at = rounded;
            binade = binade_of(rounded);
        }
    }
    return static_cast<double>(at);  // exact: `at` is a double's value
}

// Two chains side by side, so that each fills the other's waits.
inline void x87_run_two_chains(double& x, double& y, const StepProduct* x_products,
                               const StepProduct* y_products,
                               std::size_t count) {
    long double at_x = x;
    long double at_y = y;
    X87Binade binade_x = binade_of(x);
    X87Binade binade_y = binade_of(y);
    for (std::size_t i = 0; i < count; ++i) {
        const long double sum_x = x_products[i].value + at_x;
        const long double sum_y = y_products[i].value + at_y;
        const long double magnitude_x = std::fabs(sum_x);
        const long double magnitude_y = std::fabs(sum_y);
        if (magnitude_x >= binade_x.low && magnitude_x < binade_x.high) [[likely]] {
            const long double shifter = binade_x.shifter;
            at_x = (sum_x + shifter) - shifter;
        } else {
            const double rounded = static_cast<double>(sum_x);
            at_x = rounded;
            binade_x = binade_of(rounded);
        }
        if (magnitude_y >= binade_y.low && magnitude_y < binade_y.high) [[likely]] {
            const long double shifter = binade_y.shifter;
            at_y = (sum_y + shifter) - shifter;
        } else {
            const double rounded = static_cast<double>(sum_y);
            at_y = rounded;
            binade_y = binade_of(rounded);
        }
    }
    x = static_cast<double>(at_x);
    y = static_cast<double>(at_y);
}

}  // namespace walk

#endif
