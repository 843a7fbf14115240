/*
 * Thins the walk's positions to points at least half a pixel apart and keeps them as a list, or as
 * pixels once the list is full. Call add for each step in order, then finish once.
 */
#include "path/path_trace.hpp"

#include "path/colour_ramp.hpp"

namespace walk {

PathTrace::PathTrace(const DrawingFrame& frame, std::uint64_t steps) : frame_(frame), steps_(steps) {
    last_drawn_ = last_added_ = TracePoint{frame_.to_pixels(Position{}), 0};
    points_.push_back(last_drawn_);
}

void PathTrace::add(Position position, std::uint64_t step) {
    last_added_ = TracePoint{frame_.to_pixels(position), ramp_index(step, steps_)};
    // Measured from the last point drawn, not the last added, so small moves add up: at 0.2 pixels
    // a step, the third (0.6) is drawn.
    const double dx = last_added_.at.x - last_drawn_.at.x;
    const double dy = last_added_.at.y - last_drawn_.at.y;
    const bool within_half_pixel = dx * dx + dy * dy < 0.25;
    if (within_half_pixel) {
        last_added_drawn_ = false;
    } else {
        draw(last_added_);
        last_added_drawn_ = true;
    }
}

void PathTrace::finish() {
    if (!last_added_drawn_) draw(last_added_);
    last_added_drawn_ = true;
}

void PathTrace::draw(TracePoint point) {
    // The origin counts towards the limit, so the 50,001st point brings the switch to pixels.
    if (canvas_ == nullptr && points_.size() < kMostPathPoints) {
        points_.push_back(point);
    } else {
        if (canvas_ == nullptr) {
            // Over the budget: the line so far goes onto the canvas, which
            // takes every later stroke from here on.
            canvas_ = std::make_unique<PixelCanvas>(frame_.width, frame_.height);
            canvas_->paint(points_.front().at, points_.front().colour);
            for (std::size_t i = 1; i < points_.size(); ++i) {
                canvas_->paint_stroke(points_[i - 1].at, points_[i].at, points_[i].colour);
            }
            // Safe for the stroke below, which starts from last_drawn_ and not from the list.
            points_.clear();
            points_.shrink_to_fit();
        }
        canvas_->paint_stroke(last_drawn_.at, point.at, point.colour);
    }
    last_drawn_ = point;
}

}  // namespace walk
