#pragma once

// arith: arithmetic with a 64-bit significand, rounding to nearest with
// ties to even, the precision at which the walk forms its angles and sums;
// the integer-only type that gives it where the hardware does not
// (portable_extended.hpp, wide_multiply.hpp, and shortcuts with the same
// bits for the walk's own operands: portable_step_product.hpp,
// portable_from_pair.hpp); pairs of doubles
// (double_double.hpp) for the cosine and sine; and a walk's steps taken
// apart, the products made ahead (step_product.hpp) and the chains that
// add them to the coordinates (walk_chain.hpp). This room uses no other room.
//
// Every operation the walk needs is a free function here, so that the walk
// reads the same whatever carries the extended values: x87's 80-bit long
// double where the compiler offers it, and the integer-only
// PortableExtended everywhere else (or when WALK_PORTABLE_ARITHMETIC is
// defined, so that x86 can test that path too). Every header of this room
// that does floating-point arithmetic refuses a build with options that
// change its values (exact_float_options.hpp).
//
// long double is chosen by what it is, not by the processor's name: only
// where it has a 64-bit significand (x87's format), and only with GCC or
// Clang on x86, whose x87 arithmetic rounds as the walk needs once the
// precision is set (extended_precision_scope.hpp). Where long double is
// double (MSVC, clang-cl, -mlong-double-64) or binary128 (Android x86-64,
// -mlong-double-128), the portable type gives the same bits.

#include <cstdint>
#include <limits>

#include "arith/exact_float_options.hpp"
#include "arith/portable_extended.hpp"

#if !defined(WALK_PORTABLE_ARITHMETIC) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define WALK_NATIVE_EXTENDED 1
#endif

namespace walk {

#if defined(WALK_NATIVE_EXTENDED)

// x87's 80-bit long double: a 64-bit significand, and each operation
// rounded once at that precision while the control word asks for 64-bit
// precision and rounding to nearest (see extended_precision_scope.hpp).
static_assert(std::numeric_limits<long double>::digits == 64, "chosen above by __LDBL_MANT_DIG__");

using Extended = long double;

inline Extended extended_from_int32(std::int32_t value) { return value; }
inline Extended extended_from_double(double value) { return value; }
inline Extended extended_mul(Extended a, Extended b) { return a * b; }
inline Extended extended_add(Extended a, Extended b) { return a + b; }
inline double extended_to_double(Extended value) { return static_cast<double>(value); }

// 1/180 rounded to a 64-bit significand; a little below 1/180. The compiler
// folds the division once, rounding to nearest.
inline constexpr Extended kInverse180 = 1.0L / 180.0L;

#else

using Extended = PortableExtended;

inline Extended extended_from_int32(std::int32_t value) { return portable_from_int32(value); }
inline Extended extended_from_double(double value) { return portable_from_double(value); }
inline Extended extended_mul(Extended a, Extended b) { return portable_mul(a, b); }
inline Extended extended_add(Extended a, Extended b) { return portable_add(a, b); }
inline double extended_to_double(Extended value) { return portable_to_double(value); }

inline constexpr Extended kInverse180 = kPortableInverse180;

#endif

}  // namespace walk
