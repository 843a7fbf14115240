#pragma once

// The pixels of the canvas a path passes through, one bit each: a fixed
// size however long the path, for walks too long to draw point by point.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "path/drawing_frame.hpp"

namespace walk {

class PixelBitmap {
public:
    PixelBitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes per row: the row's bits from the left, the first pixel in each
    // byte's highest bit (the order a one-bit PNG wants).
    std::size_t row_bytes() const { return row_bytes_; }
    const std::uint8_t* row(int y) const { return bits_.data() + static_cast<std::size_t>(y) * row_bytes_; }

    bool covered(int x, int y) const;
    // Marks the pixel holding `p`; points off the canvas are ignored.
    void mark(PixelPoint p);
    // Marks the pixels of the straight line from `from` to `to`, sampled
    // every half pixel or closer.
    void mark_segment(PixelPoint from, PixelPoint to);

private:
    int width_;
    int height_;
    std::size_t row_bytes_;
    std::vector<std::uint8_t> bits_;
};

}  // namespace walk
