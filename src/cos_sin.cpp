#include "cos_sin.hpp"

#include <cmath>

namespace walk {

// glibc's x87 cosl and sinl are accurate to about one unit in the last
// place of the 64-bit significand over the walk's whole range of angles.
CosSin cos_sin(double theta) {
    long double argument = theta;
    return CosSin{std::cos(argument), std::sin(argument)};
}

}  // namespace walk
