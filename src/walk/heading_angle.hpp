#pragma once

#include <cstdint>

namespace walk {

// The walker's direction in radians, from a heading in whole degrees.
// Pi is taken as 3.14159 and the heading is never reduced modulo 360.
double heading_to_radians(std::int32_t heading);

}  // namespace walk
