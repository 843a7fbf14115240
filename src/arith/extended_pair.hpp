#pragma once

// Extended values and pairs of doubles, each way. Only for source files
// compiled for every processor: these are inline functions with external
// linkage, and a copy compiled for a newer processor could be the one the
// linker keeps for all.

#include "arith/double_double.hpp"
#include "arith/extended.hpp"
#include "arith/portable_from_pair.hpp"
#include "arith/portable_from_split.hpp"

namespace walk {

// A pair hi + lo rounded once to the extended precision: hi + lo is exact
// in the extended format's addition, which rounds the exact sum once. The
// integer-only type has that addition written for pairs, with the same
// bits and without the general one's alignment (portable_from_pair.hpp).
inline Extended extended_from_pair(DoubleDouble value) {
#if defined(WALK_NATIVE_EXTENDED)
    return extended_add(extended_from_double(value.hi), extended_from_double(value.lo));
#else
    return portable_from_pair(value.hi, value.lo);
#endif
}

// The value extended_as_pair split, whole again: high + rest is exact in
// the extended format. The integer-only type puts the two together without
// a general addition (portable_from_split.hpp).
inline Extended extended_from_split(double high, double rest) {
#if defined(WALK_NATIVE_EXTENDED)
    return extended_add(extended_from_double(high), extended_from_double(rest));
#else
    return portable_from_split(high, rest);
#endif
}

// An extended value as two doubles: high, the double nearest it, and the
// rest, v - high. The rest is exact in extended precision and has at most
// 11 significant bits, none below 2^-63 of v, so it is a double too, for
// |v| of 2^-1011 or more (and for +0); and high + rest, added in extended
// precision, is v again, with nothing to round. (-0 comes back as +0.)
inline DoubleDouble extended_as_pair(Extended value) {
    const double high = extended_to_double(value);
#if defined(WALK_NATIVE_EXTENDED)
    // The same subtraction, written as one: x87 subtracts a double straight
    // from memory, where the negation would first pass through a vector
    // register and back (about half a nanosecond a direction of the walk's blocks).
    return DoubleDouble{high, extended_to_double(value - high)};
#else
    return DoubleDouble{high, extended_to_double(extended_add(value, extended_from_double(-high)))};
#endif
}

}  // namespace walk
