#pragma once

// The walk's path as it will be drawn, in constant memory however long the
// walk. Each position is turned into pixels; one within half a pixel of the
// last point drawn is merged into it, since drawing it would change no
// pixel by more than that half. While the points drawn number at most
// kMostPathPoints they are kept, to be drawn as a line; past that the path
// becomes the set of pixels it passes through (PixelBitmap), which has the
// canvas's size whatever the walk's length.

#include <cstddef>
#include <memory>
#include <vector>

#include "path/drawing_frame.hpp"
#include "path/pixel_bitmap.hpp"

namespace walk {

// At most 12 bytes each in the document ("880.0,920.0 "): 600,000 bytes.
inline constexpr std::size_t kMostPathPoints = 50000;

class PathTrace {
public:
    // Starts at the origin.
    explicit PathTrace(const DrawingFrame& frame);

    void add(Position position);
    // Draws the last position added, if it was merged, so that the path
    // ends exactly at the walk's end.
    void finish();

    // The points to draw as a line, the origin first; empty once the path
    // has become a bitmap.
    const std::vector<PixelPoint>& points() const { return points_; }
    // The path's pixels, or null while the path is a line.
    const PixelBitmap* bitmap() const { return bitmap_.get(); }

private:
    void draw(PixelPoint point);

    DrawingFrame frame_;
    PixelPoint last_drawn_;
    PixelPoint last_added_;
    bool last_added_drawn_ = true;
    std::vector<PixelPoint> points_;
    std::unique_ptr<PixelBitmap> bitmap_;
};

}  // namespace walk
