#pragma once

#include "arith/extended.hpp"
#include "arith/extended_pair.hpp"
#include "trig/cos_sin.hpp"
#include "trig/cos_sin_many.hpp"
#include "trig/cos_sin_rounding.hpp"

namespace walk {

#if defined(WALK_NATIVE_EXTENDED)

// A direction as the cache keeps it: the cosine and the sine each as a
// double and what remains of it (trig's SplitCosSin, which the lanes make
// straight from their pairs). x87 loads an 80-bit value slowly (on the
// processor measured, about four cycles each, against one for a double),
// and a cached walk loads two a step; two doubles and an addition cost less.
//
// The split (extended_as_pair) is exact for +0 and for any value of
// magnitude 2^-1011 or more, and what remains has at most 11 significant
// bits, none below 2^-63 of the value: for a value of 2^-86 or more it is
// a float, exactly, and a float takes half the room. Every direction
// qualifies: the angle is a double, and no double but 0 lies within about
// 2^-61 of a multiple of pi/2, so a cosine or sine is +0 (the sine of
// heading 0) or larger than about 2^-62. So a direction takes 24 bytes,
// and the cache's slots 32 with their tags, half a cache line.
using SplitDirection = SplitCosSin;

// The split of a direction whose values are 2^-86 or more, or +0.
inline SplitDirection split_direction(const CosSin& direction) { return split_cos_sin(direction); }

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
inline SplitDirection split_direction(const CosSinPair& pairs) {
    return SplitDirection{to_extended(pairs.cos), to_extended(pairs.sin)};
}
// The lanes' split direction (cos_sin_many_split), whole again.
inline SplitDirection split_direction(const SplitCosSin& split) {
    return SplitDirection{extended_from_split(split.cos_high, split.cos_rest),
                          extended_from_split(split.sin_high, split.sin_rest)};
}

inline CosSin joined_direction(const SplitDirection& split) { return CosSin{split.cos, split.sin}; }

#endif

}  // namespace walk
