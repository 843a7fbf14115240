#pragma once

// The walk's path as it will be drawn, in constant memory however long the
// walk, each stretch in the ramp colour of its step (colour_ramp.hpp). Each
// position is turned into pixels; one within half a pixel of the last point
// drawn is merged into it, since drawing it would change no pixel by more
// than that half. While the points drawn number at most kMostPathPoints
// they are kept, to be drawn as a line; past that the path becomes the
// pixels it passes through (PixelCanvas), each in the colour of its latest
// visit, which has the canvas's size whatever the walk's length.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "path/drawing_frame.hpp"
#include "path/pixel_canvas.hpp"

namespace walk {

// At most 12 bytes each in the document ("880.0,920.0 "): 600,000 bytes.
inline constexpr std::size_t kMostPathPoints = 50000;

struct TracePoint {
    PixelPoint at;
    int colour = 0;  // the ramp index of the step that reached it; the origin's is 0
};

class PathTrace {
public:
    // Starts at the origin, for a walk of `steps` steps.
    PathTrace(const DrawingFrame& frame, std::uint64_t steps);

    // Step `step` (from 1, in order) ends at `position`.
    void add(Position position, std::uint64_t step);
    // Draws the last position added, if it was merged, so that the path
    // ends exactly at the walk's end.
    void finish();

    std::uint64_t steps() const { return steps_; }
    // The points to draw as a line, the origin first, the line to each in
    // its own colour; empty once the path has become pixels.
    const std::vector<TracePoint>& points() const { return points_; }
    // The path's pixels, or null while the path is a line.
    const PixelCanvas* canvas() const { return canvas_.get(); }

private:
    void draw(TracePoint point);

    DrawingFrame frame_;
    std::uint64_t steps_;
    TracePoint last_drawn_;
    TracePoint last_added_;
    bool last_added_drawn_ = true;
    std::vector<TracePoint> points_;
    std::unique_ptr<PixelCanvas> canvas_;
};

}  // namespace walk
