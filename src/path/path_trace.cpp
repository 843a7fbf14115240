#include "path/path_trace.hpp"

namespace walk {

PathTrace::PathTrace(const DrawingFrame& frame) : frame_(frame) {
    last_drawn_ = last_added_ = frame_.to_pixels(Position{});
    points_.push_back(last_drawn_);
}

void PathTrace::add(Position position) {
    last_added_ = frame_.to_pixels(position);
    const double dx = last_added_.x - last_drawn_.x;
    const double dy = last_added_.y - last_drawn_.y;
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

void PathTrace::draw(PixelPoint point) {
    if (bitmap_ == nullptr && points_.size() < kMostPathPoints) {
        points_.push_back(point);
    } else {
        if (bitmap_ == nullptr) {
            // Over the budget: the line so far goes into the bitmap, which
            // takes every later segment from here on.
            bitmap_ = std::make_unique<PixelBitmap>(frame_.width, frame_.height);
            bitmap_->mark(points_.front());
            for (std::size_t i = 1; i < points_.size(); ++i) bitmap_->mark_segment(points_[i - 1], points_[i]);
            points_.clear();
            points_.shrink_to_fit();
        }
        bitmap_->mark_segment(last_drawn_, point);
    }
    last_drawn_ = point;
}

}  // namespace walk
