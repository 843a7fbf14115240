/*
 * Checks the mapping from walk units to canvas pixels and the length chosen for the scale bar.
 * Each box in a table, from a single point to extreme shapes, goes through frame_for, and only its
 * lower left and upper right corners are mapped; the margins, the direction of y and the
 * proportions are judged from those two pixels. The small tolerances allow for rounding in the
 * mapping.
 */
#include "path/drawing_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace walk {
namespace {

struct BoxCase {
    const char* name;
    BoundingBox box;
};

const BoxCase kBoxes[] = {
    {"the origin alone", {0, 0, 0, 0}},
    {"a square", {-10, 10, -10, 10}},
    {"wide and flat", {-5000, 300000, -2, 1}},
    {"a vertical line", {0, 0, -462.5, 0}},
    {"tall and thin", {-0.001, 0.002, 0, 1e9}},
    {"tiny", {-1e-9, 0, 0, 3e-9}},
};

TEST(DrawingFrame, TheBoxFitsThePlotWithPlusYUp) {
    for (const BoxCase& c : kBoxes) {
        const DrawingFrame frame = frame_for(c.box);
        const PixelPoint low_left = frame.to_pixels(Position{c.box.min_x, c.box.min_y});
        const PixelPoint high_right = frame.to_pixels(Position{c.box.max_x, c.box.max_y});
        // +y upward: the top of the box is nearer the canvas's top.
        EXPECT_LE(high_right.y, low_left.y) << c.name;
        EXPECT_LE(low_left.x, high_right.x) << c.name;
        // Inside the canvas, with the margin all round and the footer below.
        EXPECT_GE(low_left.x, kMargin - 1e-9) << c.name;
        EXPECT_GE(high_right.y, kMargin - 1e-9) << c.name;
        EXPECT_LE(high_right.x, frame.width - kMargin + 1e-9) << c.name;
        EXPECT_LE(low_left.y, frame.height - kMargin - kFooter + 1e-9) << c.name;
        // The longer side fills the plot; the proportions are kept.
        const double span_x = c.box.max_x - c.box.min_x;
        const double span_y = c.box.max_y - c.box.min_y;
        // A box that is a single point has no longer side, so it cannot fill the plot.
        if (span_x > 0 || span_y > 0) {
            EXPECT_NEAR(std::fmax(high_right.x - low_left.x, low_left.y - high_right.y), kPlotSize, 1e-6) << c.name;
        }
        EXPECT_NEAR(high_right.x - low_left.x, span_x * frame.scale, 1e-6) << c.name;
        EXPECT_NEAR(low_left.y - high_right.y, span_y * frame.scale, 1e-6) << c.name;
        EXPECT_LE(frame.width, static_cast<int>(kPlotSize) + 2 * kMargin) << c.name;
        EXPECT_LE(frame.height, static_cast<int>(kPlotSize) + 2 * kMargin + kFooter) << c.name;
    }
}

TEST(DrawingFrame, ScaleBarIsOneTwoOrFiveTimesAPowerOfTen) {
    // The scale is in pixels per unit, and the bar is the longest such length that fits in a
    // quarter of the plot. At 8.0, 20 units take 160 pixels, while the next length, 50, would take
    // 400.
    const struct {
        double scale;
        double length;
    } kCases[] = {
        {1.0, 200.0}, {2.0, 100.0}, {0.5, 200.0}, {1.7300051139066392, 100.0}, {0.004, 50000.0},
        {1000.0, 0.2}, {4.0, 50.0}, {8.0, 20.0},  {0.001, 200000.0},
    };
    for (const auto& c : kCases) {
        EXPECT_DOUBLE_EQ(scale_bar_length(c.scale), c.length) << c.scale;
        EXPECT_LE(scale_bar_length(c.scale) * c.scale, kPlotSize / 4.0 * (1 + 1e-12)) << c.scale;
    }
}

}  // namespace
}  // namespace walk
