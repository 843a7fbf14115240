#pragma once

// The cosines and sines of many angles at once: what cos_sin gives for each,
// bit for bit, computed several angles at a time in vector lanes where the
// processor has them (cos_sin_lanes.hpp).

#include <cstddef>

#include "trig/cos_sin.hpp"

namespace walk {

// out[i] = cos_sin(theta[i]) for i below count; the arrays may not overlap.
void cos_sin_many(const double* theta, std::size_t count, CosSin* out);

// The same as pairs of doubles: to_extended(out[i].cos) and
// to_extended(out[i].sin) (cos_sin_rounding.hpp) are cos_sin(theta[i]),
// bit for bit. For a caller that keeps the directions as doubles: the pairs
// are the lanes' own, and rounding each to the extended type only to split
// it into doubles again would cost more than the lanes.
void cos_sin_many_pairs(const double* theta, std::size_t count, CosSinPair* out);

// A direction rounded to the extended precision, each value split as
// extended_as_pair splits it (arith/extended_pair.hpp): the double nearest
// it, and the rest. The rest has at most 11 significant bits and, for any
// angle a heading makes, none below 2^-126 (every cosine and sine but +0 is
// above 2^-63), so a float holds it exactly, and a direction takes 24
// bytes. (For a value below 2^-86, which no heading's angle has, the rest
// is rounded to a float.) For a walk that keeps its directions as doubles: x87 loads an
// 80-bit value slowly, a double or a float quickly.
//
// The two doubles lie apart: side by side, a compiler may move them out of
// x87's two stores with one 16-byte load, which waits for both stores to
// reach the cache (about 5 ns a direction, measured).
struct SplitCosSin {
    double cos_high;
    float cos_rest;
    float sin_rest;
    double sin_high;
};

// cos_sin(theta[i]) split so, for i below count, into out[i]: rounded and
// split in the lanes themselves, where rounding and splitting each pair on
// its own would cost about a third of the lanes' time; the rare value the
// lanes leave undecided is taken as cos_sin takes it. The arrays may not
// overlap.
void cos_sin_many_split(const double* theta, std::size_t count, SplitCosSin* out);

// Whether cos_sin_many and its kin run in vector lanes here (as forced, or
// by the processor); where they do not, each angle goes as cos_sin goes,
// and a caller that wants the values whole does better with the pairs.
bool cos_sin_many_in_lanes();

}  // namespace walk
