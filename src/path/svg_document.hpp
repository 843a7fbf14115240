#pragma once

// The drawing of a walk as a standalone SVG document: the path with +y
// upward, the start and end marked, the axes through the origin, a scale
// bar, and the end labelled with the two numbers walk prints.
//
// Its size is bounded whatever the walk's length: the fixed parts take
// under 2 KiB; the path is either a line of at most kMostPathPoints points
// of at most 12 bytes (600,000 bytes), or, past that, a one-bit PNG of the
// canvas (at most 880 x 920 pixels, 102,225 bytes stored, 136,300 in
// base64). So every document is under 610,000 bytes, well under 1 MiB.

#include <string>

#include "path/drawing_frame.hpp"
#include "path/path_trace.hpp"

namespace walk {

std::string svg_document(const DrawingFrame& frame, const PathTrace& trace, Position end);

}  // namespace walk
