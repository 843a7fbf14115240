#pragma once

#include "extended.hpp"

namespace walk {

struct CosSin {
    Extended cos;
    Extended sin;
};

// Cosine and sine of a double, each rounded to the extended precision.
CosSin cos_sin(double theta);

}  // namespace walk
