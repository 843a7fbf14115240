#pragma once

// trig: the cosine and sine of a double, each rounded once to a 64-bit
// significand: the angle reduced by multiples of pi/2 (angle_reduction.hpp),
// a table and short series near zero (cos_sin_near_zero.hpp), with the
// constants in generated/ made by tools/make_cos_sin_tables.cpp. The body
// is compiled once for every processor and once more for those with fused
// multiply-add (evaluate_cos_sin.hpp, cos_sin_variants.hpp). A cheap test
// (rounding_in_doubt.hpp) finds the values too near a rounding boundary for
// the pair to decide, and for the walk's angles those come from a table of
// hard cases (generated/cos_sin_hard_cases.hpp, made by
// tools/find_cos_sin_hard_cases.cpp; cos_sin_rounding.hpp). cos_sin_many
// (cos_sin_many.hpp) gives the same bits for many angles at once, the same
// evaluation run in vector lanes (evaluate_cos_sin_lanes.hpp and the *_lanes
// headers beside it): eight with AVX-512, four with AVX2, both with fused
// multiply-add, two with SSE2 (cos_sin_lanes.hpp); and, for a walk that
// keeps its directions as doubles, each value rounded to 64 bits and split
// into a double and a float in the lanes themselves
// (rounded_split_lanes.hpp). This room uses arith/ and platform/.

#include "arith/double_double.hpp"
#include "arith/extended.hpp"

namespace walk {

struct CosSin {
    Extended cos;
    Extended sin;
};

// Cosine and sine of a double as pairs of doubles, each sum hi + lo within
// 2^-89 of the true value (relative), for |theta| below 2^26; NaN outside
// that range. The pairs need not be normalised: lo may exceed half an ulp
// of hi, by thousands of ulps at some angles (about 2^12 for the cosine at
// heading 1), though it stays far below hi.
struct CosSinPair {
    DoubleDouble cos;
    DoubleDouble sin;
};
CosSinPair cos_sin_double_double(double theta);

// Cosine and sine of a double, each rounded once to the extended precision:
// the correct rounding (to nearest, ties to even) for every angle
// heading_to_radians forms from a 32-bit heading, and within one ulp for
// any other angle below 2^26.
CosSin cos_sin(double theta);

}  // namespace walk
