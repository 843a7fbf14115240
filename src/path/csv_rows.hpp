#pragma once

// The walk as a table: a header, then one row per step with the step's
// number, the heading it was walked along, the record's two numbers and the
// position after it.

#include "path/output_buffer.hpp"
#include "walk/watched_walk.hpp"

namespace walk {

inline constexpr std::string_view kCsvHeader = "step,heading,distance,turn,x,y\n";

// Appends one row. x and y are the shortest decimals that read back as the
// same doubles.
void append_csv_row(OutputBuffer& out, const WalkedStep& step);

}  // namespace walk
