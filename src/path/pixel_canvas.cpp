#include "path/pixel_canvas.hpp"

#include <cmath>
#include <cstdlib>

namespace walk {

PixelCanvas::PixelCanvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kUnpainted) {}

std::uint8_t PixelCanvas::colour_at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kUnpainted;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void PixelCanvas::paint(PixelPoint p, int ramp_index) {
    const double fx = std::floor(p.x);
    const double fy = std::floor(p.y);
    if (!(fx >= 0.0 && fy >= 0.0 && fx < width_ && fy < height_)) return;
    set(static_cast<int>(fx), static_cast<int>(fy), static_cast<std::uint8_t>(ramp_index + 1));
}

// The pixel holding `p`, brought within the canvas (a NaN to its corner).
PixelCanvas::PixelIndex PixelCanvas::pixel_of(PixelPoint p) const {
    auto clamp = [](double value, int size) {
        const double f = std::floor(value);
        if (!(f >= 0.0)) return 0;
        if (f >= size - 1) return size - 1;
        return static_cast<int>(f);
    };
    return PixelIndex{clamp(p.x, width_), clamp(p.y, height_)};
}

void PixelCanvas::paint_stroke(PixelPoint from, PixelPoint to, int ramp_index) {
    if (width_ <= 0 || height_ <= 0) return;
    PixelIndex a = pixel_of(from);
    PixelIndex b = pixel_of(to);
    // The same pixels whichever way the stroke is walked: from the lower end.
    if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
    const auto colour = static_cast<std::uint8_t>(ramp_index + 1);

    // Ends of at most 16 bits each (the canvas is far smaller), the colour
    // above them: never 0, which marks an empty entry.
    const std::uint64_t key = static_cast<std::uint64_t>(a.x) | static_cast<std::uint64_t>(a.y) << 16 |
                              static_cast<std::uint64_t>(b.x) << 32 | static_cast<std::uint64_t>(b.y) << 48;
    const std::uint64_t tagged = key ^ static_cast<std::uint64_t>(colour) << 60;
    const std::uint64_t mixed = (tagged ^ tagged >> 29) * 0xBF58476D1CE4E5B9u;
    // A few ways to each set, so that two strokes of one round of a walk
    // seldom push each other out: the newest first, the oldest dropped.
    std::uint64_t* const ways = recent_.data() + (static_cast<std::size_t>(mixed >> 40) % kStrokeSets) * kWays;
    for (std::size_t way = 0; way < kWays; ++way) {
        if (ways[way] == tagged) {
            ++strokes_skipped_;
            return;
        }
    }
    for (std::size_t way = kWays - 1; way > 0; --way) ways[way] = ways[way - 1];
    ways[0] = tagged;
    ++strokes_drawn_;

    // Integer stepping (Bresenham's), every pixel of the longer side once.
    const int dx = std::abs(b.x - a.x);
    const int dy = b.y - a.y;  // never negative: the ends are in order
    const int step_x = a.x < b.x ? 1 : -1;
    int error = dx - dy;
    int x = a.x;
    int y = a.y;
    for (;;) {
        set(x, y, colour);
        if (x == b.x && y == b.y) break;
        const int twice = 2 * error;
        if (twice >= -dy) {
            error -= dy;
            x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y += 1;
        }
    }
}

}  // namespace walk
