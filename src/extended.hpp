#pragma once

// Arithmetic with a 64-bit significand, rounding to nearest with ties to
// even: the precision at which the walk forms its angles and sums.
//
// Every operation the walk needs is a free function here, so that the walk
// reads the same whatever carries the extended values.

#include <cstdint>
#include <limits>

namespace walk {

#if defined(__x86_64__) || defined(__i386__)
// x87's 80-bit long double: a 64-bit significand, and each operation
// rounded once at that precision under the default control word.
static_assert(std::numeric_limits<long double>::digits == 64,
              "walk needs a long double with a 64-bit significand");
#else
#error "walk needs x87's 80-bit long double (x86 with GCC or Clang)"
#endif

using Extended = long double;

inline Extended extended_from_int32(std::int32_t value) { return value; }
inline Extended extended_from_double(double value) { return value; }
inline Extended extended_mul(Extended a, Extended b) { return a * b; }
inline Extended extended_add(Extended a, Extended b) { return a + b; }
inline double extended_to_double(Extended value) { return static_cast<double>(value); }

// 1/180 rounded to a 64-bit significand; a little below 1/180. The compiler
// folds the division once, rounding to nearest.
inline constexpr Extended kInverse180 = 1.0L / 180.0L;

}  // namespace walk
