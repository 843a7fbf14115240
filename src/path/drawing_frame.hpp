#pragma once

// Where the walk lands on the drawing: its bounding box, fitted into a
// fixed plot of at most kPlotSize pixels a side with +y drawn upward, and
// the canvas around it.

#include "walk/walk.hpp"

namespace walk {

inline constexpr double kPlotSize = 800.0;  // the longer side of the plot, in pixels
inline constexpr int kMargin = 40;          // around the plot, room for the marks and the label
inline constexpr int kFooter = 64;          // below it, room for the scale bar and the colours' legend
inline constexpr int kLeastCanvasWidth = 400;

// The smallest box holding every position of the walk, the origin included.
struct BoundingBox {
    double min_x = 0.0;
    double max_x = 0.0;
    double min_y = 0.0;
    double max_y = 0.0;

    void include(Position p) {
        if (p.x < min_x) min_x = p.x;
        if (p.x > max_x) max_x = p.x;
        if (p.y < min_y) min_y = p.y;
        if (p.y > max_y) max_y = p.y;
    }

    // Whether `p` lies within the box, edges included.
    bool holds(Position p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
};

struct PixelPoint {
    double x = 0.0;  // rightward from the canvas's left edge
    double y = 0.0;  // downward from its top edge
};

struct DrawingFrame {
    BoundingBox box;
    double scale = 1.0;  // pixels per unit of the walk
    double left = 0.0;   // the canvas x of box.min_x
    double top = 0.0;    // the canvas y of box.max_y
    double plot_width = 0.0;
    double plot_height = 0.0;
    int width = 0;  // the canvas, in whole pixels
    int height = 0;

    PixelPoint to_pixels(Position p) const {
        return PixelPoint{left + (p.x - box.min_x) * scale, top + (box.max_y - p.y) * scale};
    }
};

// The frame for a walk within `box`. The plot keeps the walk's proportions;
// a walk that never leaves the origin is drawn at one pixel per unit.
DrawingFrame frame_for(const BoundingBox& box);

// The scale bar's length in units of the walk: 1, 2 or 5 times a power of
// ten, the longest that is at most a quarter of the plot's longer side.
double scale_bar_length(double scale);

}  // namespace walk
