#pragma once

// path: what walk-path does with a walk: every position as a CSV row
// (csv_rows.hpp), or a drawing of the whole path as an SVG document
// (drawing_frame.hpp, path_trace.hpp, pixel_bitmap.hpp, png_image.hpp,
// svg_document.hpp), and its command line (path_options.hpp). The
// positions come from walk/'s own loop and arithmetic, so they are exactly
// walk's. This room uses walk/, input/ and cli/ (for walk's messages).

#include <cstdio>
#include <string>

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
// file that is not a regular file (a pipe, a device), is first copied to an
// unnamed temporary file. On a fault nothing is written.
PathRunEnd write_walk_svg(const std::string& file, std::FILE* out);

}  // namespace walk
