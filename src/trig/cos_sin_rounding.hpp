#pragma once

// The last step of cos_sin, shared with cos_sin_many: a pair rounded once
// to the extended precision, and the table of hard cases for a pair in
// doubt. Only for source files compiled for every processor: to_extended is
// an inline function with external linkage.

#include "arith/extended_pair.hpp"
#include "trig/cos_sin.hpp"
#include "trig/cos_sin_many.hpp"

namespace walk {

// A cosine's or sine's pair rounded to the extended precision, once.
inline Extended to_extended(DoubleDouble value) { return extended_from_pair(value); }

inline CosSin rounded_cos_sin(const CosSinPair& pair) {
    return CosSin{to_extended(pair.cos), to_extended(pair.sin)};
}

// A direction split as cos_sin_many_split gives it (cos_sin_many.hpp).
inline SplitCosSin split_cos_sin(const CosSin& direction) {
    const DoubleDouble cos = extended_as_pair(direction.cos);
    const DoubleDouble sin = extended_as_pair(direction.sin);
    return SplitCosSin{cos.hi, static_cast<float>(cos.lo), static_cast<float>(sin.lo), sin.hi};
}

// For a pair whose cosine or sine rounding_in_doubt flags: the correctly
// rounded values from the table of hard cases where theta is one of them,
// else the pair's own rounding. Out of line, off the usual path.
CosSin hard_case_or_rounded(double theta, const CosSinPair& pair);

}  // namespace walk
