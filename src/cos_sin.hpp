#pragma once

#include "double_double.hpp"
#include "extended.hpp"

namespace walk {

struct CosSin {
    Extended cos;
    Extended sin;
};

// Cosine and sine of a double as pairs of doubles, each sum hi + lo within
// 2^-89 of the true value (relative), for |theta| below 2^26; NaN outside
// that range. The pairs need not be normalised: lo may exceed half an ulp
// of hi by a few ulps.
struct CosSinPair {
    DoubleDouble cos;
    DoubleDouble sin;
};
CosSinPair cos_sin_double_double(double theta);

// Cosine and sine of a double, each rounded once to the extended precision.
CosSin cos_sin(double theta);

}  // namespace walk
