#pragma once

// The drawing of a walk as a standalone SVG document: the path with +y
// upward, its colour going along the ramp with time (colour_ramp.hpp), the
// start and end marked, the axes through the origin, a scale bar and the
// ramp's legend (none for a walk with no step), and the end labelled with
// the two numbers walk prints, below the end's own coordinates where those
// numbers wrap.
//
// Its size is bounded whatever the walk's length: the fixed parts and the
// markup of the line's pieces (one per colour) take under 6 KiB; the path
// is either a line of at most kMostPathPoints points of at most 12 bytes
// (600,000 bytes), or, past that, a four-bit PNG of the canvas (at most
// 880 x 944 pixels, 416,475 bytes stored, 555,300 in base64). So every
// document is under 610,000 bytes, well under 1 MiB.

#include <string>

#include "path/drawing_frame.hpp"
#include "path/path_trace.hpp"

namespace walk {

std::string svg_document(const DrawingFrame& frame, const PathTrace& trace, Position end);

}  // namespace walk
