#pragma once

// The pixels of the canvas a path passes through, each holding the ramp
// colour of the latest stroke over it (colour_ramp.hpp), or none: a fixed
// size however long the path, for walks too long to draw point by point.
//
// A stroke is drawn by integer stepping between the pixels of its ends, so
// it costs one step per pixel of its longer side. A walk that goes to and
// fro over the same pixels (long steps turning nearly back, a loop walked
// again and again) repeats strokes exactly; a stroke drawn already in the
// same colour changes nothing, and is found in a small table of the latest
// strokes (4096 of them, 32 KiB) and skipped. The colours only ever move on along the ramp, so a
// stroke in the table is still the latest paint over all of its pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "path/drawing_frame.hpp"

namespace walk {

class PixelCanvas {
public:
    // The colour value of an unpainted pixel; painted ones hold the ramp
    // index plus one.
    static constexpr std::uint8_t kUnpainted = 0;

    PixelCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // kUnpainted, or 1 + the ramp index of the latest paint; kUnpainted
    // off the canvas.
    std::uint8_t colour_at(int x, int y) const;

    // Paints the pixel holding `p` in ramp colour `ramp_index`; points off
    // the canvas are ignored.
    void paint(PixelPoint p, int ramp_index);
    // Paints the pixels of the straight line between the pixels holding
    // `from` and `to`, one per pixel of its longer side. Ends off the
    // canvas are brought to its edge.
    void paint_stroke(PixelPoint from, PixelPoint to, int ramp_index);

    // How many strokes were drawn pixel by pixel, and how many found drawn
    // already; for tests and measurements.
    std::uint64_t strokes_drawn() const { return strokes_drawn_; }
    std::uint64_t strokes_skipped() const { return strokes_skipped_; }

private:
    struct PixelIndex {
        int x;
        int y;
    };
    PixelIndex pixel_of(PixelPoint p) const;
    void set(int x, int y, std::uint8_t colour) {
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
            colour;
    }

    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kStrokeSets = 1024;

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    // Each stroke drawn lately, by its ends and colour; 0 is no stroke.
    std::array<std::uint64_t, kWays * kStrokeSets> recent_{};
    std::uint64_t strokes_drawn_ = 0;
    std::uint64_t strokes_skipped_ = 0;
};

}  // namespace walk
