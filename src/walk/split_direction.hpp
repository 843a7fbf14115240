#pragma once

#include "arith/extended.hpp"
#include "trig/cos_sin.hpp"

namespace walk {

#if defined(WALK_NATIVE_EXTENDED)

// A direction as the cache keeps it: the cosine and the sine each as a
// double and the double that remains. x87 loads an 80-bit value slowly (on
// the processor measured, about four cycles each, against one for a
// double), and a cached walk loads two a step; two doubles and an addition
// cost less.
//
// The split is exact for +0 and for any value of magnitude 2^-1011 or more.
// `high` is the value rounded to a double; the rest, value - high, is then
// exact in extended precision and has at most 11 significant bits, none
// below 2^-63 of the value, so it is a double too; and high + rest, added
// in extended precision, is the value itself, with nothing to round. (-0
// would come back as +0.) Every direction qualifies: the angle is a double,
// and no double but 0 lies within about 2^-61 of a multiple of pi/2, so a
// cosine or sine is +0 (the sine of heading 0) or larger than about 2^-62.
struct SplitDirection {
    double cos_high;
    double cos_rest;
    double sin_high;
    double sin_rest;
};

inline void split_extended(Extended value, double& high, double& rest) {
    high = extended_to_double(value);
    rest = extended_to_double(extended_add(value, extended_from_double(-high)));
}

inline SplitDirection split_direction(const CosSin& direction) {
    SplitDirection split;
    split_extended(direction.cos, split.cos_high, split.cos_rest);
    split_extended(direction.sin, split.sin_high, split.sin_rest);
    return split;
}

inline CosSin joined_direction(const SplitDirection& split) {
    return CosSin{extended_add(extended_from_double(split.cos_high), extended_from_double(split.cos_rest)),
                  extended_add(extended_from_double(split.sin_high), extended_from_double(split.sin_rest))};
}

#else

// On the integer-only type a value is copied as fast as two doubles, and a
// split would cost two of its additions each way: the cache keeps the
// values themselves.
struct SplitDirection {
    Extended cos;
    Extended sin;
};

inline SplitDirection split_direction(const CosSin& direction) { return SplitDirection{direction.cos, direction.sin}; }

inline CosSin joined_direction(const SplitDirection& split) { return CosSin{split.cos, split.sin}; }

#endif

}  // namespace walk
