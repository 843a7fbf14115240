/*
 * Keeps one bit per pixel in a single array, row after row, each row padded to whole bytes.
 * mark_segment samples a line and passes each sample to mark, which sets the bit that covered
 * later reads.
 */
#include "path/pixel_bitmap.hpp"

#include <cmath>

namespace walk {

PixelBitmap::PixelBitmap(int width, int height)
    : width_(width),
      height_(height),
      row_bytes_((static_cast<std::size_t>(width) + 7) / 8),
      bits_(row_bytes_ * static_cast<std::size_t>(height), 0) {}

bool PixelBitmap::covered(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const std::size_t column = static_cast<std::size_t>(x);
    // Column 10 is in byte 1, shifted right by 5.
    return (row(y)[column / 8] >> (7 - column % 8) & 1u) != 0;
}

void PixelBitmap::mark(PixelPoint p) {
    const double fx = std::floor(p.x);
    const double fy = std::floor(p.y);
    // Written as a negation so that a NaN, which fails every comparison, is rejected before the
    // casts.
    if (!(fx >= 0.0 && fy >= 0.0 && fx < width_ && fy < height_)) return;
    const auto column = static_cast<std::size_t>(fx);
    const auto line = static_cast<std::size_t>(fy);
    bits_[line * row_bytes_ + column / 8] |= static_cast<std::uint8_t>(0x80u >> (column % 8));
}

void PixelBitmap::mark_segment(PixelPoint from, PixelPoint to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double longer = std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
    // Every point of the segment is within the canvas (the frame holds the
    // whole walk), so `longer` is at most the canvas's diagonal.
    const double samples = std::ceil(longer * 2.0);
    // At least 1, so a segment of no length does not divide by zero. A longer side of 3.2 gives 7
    // intervals, hence 8 samples with both ends.
    const auto count = samples < 1.0 ? 1L : static_cast<long>(samples);
    for (long i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        mark(PixelPoint{from.x + dx * t, from.y + dy * t});
    }
}

}  // namespace walk
