#pragma once

// path: what walk-path does with a walk: every position as a CSV row
// (csv_rows.hpp), or a drawing of the whole path as an SVG document
// (drawing_frame.hpp, path_trace.hpp, colour_ramp.hpp, pixel_canvas.hpp,
// png_image.hpp, svg_document.hpp), a stream's first reading kept for the
// second (spooled_input.hpp), and its command line (path_options.hpp). The
// positions come from walk/'s own loop and arithmetic, so they are exactly
// walk's. This room uses walk/, input/, cli/ (for walk's messages) and
// platform/ (the temporary file, the standard descriptors, the system's
// reasons for a failure).

#include <cstdint>
#include <cstdio>
#include <string>

#include "input/step_reader.hpp"
#include "path/drawing_frame.hpp"

namespace walk {

// How a run ended: its exit status, and for a failure the message, in the
// GNU form without the program's name.
struct PathRunEnd {
    int status = 0;
    std::string message;
};

// The CSV of the walk in `file` ("-": standard input) on `out`, row by row
// as the walk goes. On a fault, the rows written stay.
PathRunEnd write_walk_csv(const std::string& file, std::FILE* out);

// The SVG drawing of the walk in `file` on `out`. The file is read twice,
// once for the walk's bounding box and once to draw; standard input, or a
// file that is not a regular file (a pipe, a device), is copied as the
// first reading reads it into a temporary file, which the second reading
// reads. On a fault nothing is written.
PathRunEnd write_walk_svg(const std::string& file, std::FILE* out);

// What the first reading learns: the box the drawing must hold, and the
// walk the second reading must find again.
struct WalkMeasure {
    BoundingBox box;
    std::uint64_t steps = 0;
    Position end;
};

// The drawing's two readings, `file` naming the file in messages.
// measure_walk follows the walk once. draw_measured_walk follows it again
// and draws it on `out`; it stops at the first step that the measured walk
// does not have (a position outside its box, a step past its count) with
// "FILE: changed while it was being read", as it does when the walk ends
// elsewhere or sooner, and then writes nothing.
PathRunEnd measure_walk(const std::string& file, StepReader& reader, WalkMeasure& measure);
PathRunEnd draw_measured_walk(const std::string& file, StepReader& reader, const WalkMeasure& measure,
                              std::FILE* out);

}  // namespace walk
