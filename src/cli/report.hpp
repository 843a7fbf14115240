#pragma once

// cli: what the program says: the two lines of the report, and the messages
// for whatever stops a walk short (diagnostic.hpp). The programs' main
// functions, at the top of src/, use this room. This room uses walk/,
// input/, and platform/ for the system's reason for a failure.

#include <cstdint>
#include <cstdio>
#include <string>

#include "walk/walk.hpp"

namespace walk {

// Truncates toward zero and keeps the low 32 bits as a signed value, so
// 2^32 + 0.5 reports 0 and 2^31 reports -2^31. Defined for every double,
// including those too large for a 64-bit integer.
std::int32_t coordinate_to_int32(double coordinate);

// "x\ny\n" with each coordinate converted as above.
std::string format_report(Position position);

// Writes the report, flushes it and closes `out` (a failed close is a
// failed write). Returns 0, or the errno of the first failure.
int write_report(std::FILE* out, Position position);

}  // namespace walk
