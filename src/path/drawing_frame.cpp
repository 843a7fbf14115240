#include "path/drawing_frame.hpp"

#include <cmath>

namespace walk {

DrawingFrame frame_for(const BoundingBox& box) {
    DrawingFrame frame;
    frame.box = box;
    const double span_x = box.max_x - box.min_x;
    const double span_y = box.max_y - box.min_y;
    const double span = span_x > span_y ? span_x : span_y;
    frame.scale = span > 0.0 ? kPlotSize / span : 1.0;
    frame.plot_width = span_x * frame.scale;
    frame.plot_height = span_y * frame.scale;
    // span * (kPlotSize / span) may round a hair above kPlotSize.
    const int plot_pixels_wide = static_cast<int>(std::ceil(std::fmin(frame.plot_width, kPlotSize)));
    const int plot_pixels_high = static_cast<int>(std::ceil(std::fmin(frame.plot_height, kPlotSize)));
    frame.width = plot_pixels_wide + 2 * kMargin;
    if (frame.width < kLeastCanvasWidth) frame.width = kLeastCanvasWidth;
    frame.height = plot_pixels_high + 2 * kMargin + kFooter;
    // A narrow plot stands in the middle of the canvas.
    frame.left = (frame.width - frame.plot_width) / 2.0;
    frame.top = kMargin;
    return frame;
}

double scale_bar_length(double scale) {
    const double longest = kPlotSize / 4.0 / scale;
    double power = std::pow(10.0, std::floor(std::log10(longest)));
    // log10 and pow may land a power of ten a hair off either side.
    if (power > longest) power /= 10.0;
    if (power * 10.0 <= longest) power *= 10.0;
    if (power * 5.0 <= longest) return power * 5.0;
    if (power * 2.0 <= longest) return power * 2.0;
    return power;
}

}  // namespace walk
