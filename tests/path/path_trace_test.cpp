#include "path/path_trace.hpp"

#include "path/colour_ramp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace walk {
namespace {

double distance(PixelPoint a, PixelPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A random walk of `count` positions, starting after the origin.
std::vector<Position> random_positions(int count, double step, std::uint64_t seed) {
    std::vector<Position> positions;
    Position at;
    for (int i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const double angle = static_cast<double>(seed >> 11) * 0x1.0p-53 * 6.283185307179586;
        at.x += step * std::cos(angle);
        at.y += step * std::sin(angle);
        positions.push_back(at);
    }
    return positions;
}

DrawingFrame frame_around(const std::vector<Position>& positions) {
    BoundingBox box;
    for (Position p : positions) box.include(p);
    return frame_for(box);
}

TEST(PathTrace, EveryPositionIsWithinHalfAPixelOfAPointDrawn) {
    // Steps from far below a pixel to many pixels, so that some merge and
    // some do not.
    for (double step : {0.01, 0.3, 1.0, 40.0}) {
        const std::vector<Position> positions = random_positions(3000, step, 7);
        const DrawingFrame frame = frame_around(positions);
        PathTrace trace(frame, positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) trace.add(positions[i], i + 1);
        trace.finish();
        ASSERT_EQ(trace.canvas(), nullptr);
        std::vector<PixelPoint> drawn;
        for (const TracePoint& point : trace.points()) drawn.push_back(point.at);
        ASSERT_FALSE(drawn.empty());
        const PixelPoint origin = frame.to_pixels(Position{});
        EXPECT_EQ(drawn.front().x, origin.x);
        EXPECT_EQ(drawn.front().y, origin.y);
        const PixelPoint end = frame.to_pixels(positions.back());
        EXPECT_EQ(drawn.back().x, end.x) << step;
        EXPECT_EQ(drawn.back().y, end.y) << step;
        // Points are drawn in order, so each position is near the last one
        // drawn at or before it.
        std::size_t next = 1;
        for (Position p : positions) {
            const PixelPoint q = frame.to_pixels(p);
            while (next < drawn.size() && drawn[next].x == q.x && drawn[next].y == q.y) ++next;
            ASSERT_LT(distance(q, drawn[next - 1]), 0.5) << step;
        }
        // Merging happened where steps are short, and only there.
        for (std::size_t i = 1; i + 1 < drawn.size(); ++i) ASSERT_GE(distance(drawn[i - 1], drawn[i]), 0.5);
        if (step * frame.scale < 0.1) {
            EXPECT_LT(drawn.size(), positions.size() / 4) << step;
        }
    }
}

TEST(PathTrace, ColoursFollowTheStepsInOrder) {
    const std::vector<Position> positions = random_positions(3000, 40.0, 5);
    const DrawingFrame frame = frame_around(positions);
    PathTrace trace(frame, positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) trace.add(positions[i], i + 1);
    trace.finish();
    const std::vector<TracePoint>& drawn = trace.points();
    EXPECT_EQ(drawn.front().colour, 0);
    EXPECT_EQ(drawn.back().colour, kRampColours - 1);
    for (std::size_t i = 1; i < drawn.size(); ++i) ASSERT_LE(drawn[i - 1].colour, drawn[i].colour);
}

TEST(PathTrace, PastItsBudgetThePathBecomesItsPixels) {
    const int kCount = static_cast<int>(kMostPathPoints) + 5000;
    const std::vector<Position> positions = random_positions(kCount, 1000.0, 11);
    const DrawingFrame frame = frame_around(positions);
    PathTrace trace(frame, positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) trace.add(positions[i], i + 1);
    trace.finish();
    const PixelCanvas* canvas = trace.canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(trace.points().empty());
    EXPECT_EQ(canvas->width(), frame.width);
    EXPECT_EQ(canvas->height(), frame.height);
    // Every position, from the first of the budget to the last past it, lies
    // in a painted pixel or within half a pixel of one.
    auto near_painted = [canvas](PixelPoint q) {
        for (double dx : {-0.5, 0.0, 0.5}) {
            for (double dy : {-0.5, 0.0, 0.5}) {
                if (canvas->colour_at(static_cast<int>(std::floor(q.x + dx)), static_cast<int>(std::floor(q.y + dy))) !=
                    PixelCanvas::kUnpainted)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(near_painted(frame.to_pixels(Position{})));
    for (Position p : positions) ASSERT_TRUE(near_painted(frame.to_pixels(p)));
    // The last step's pixel was visited last: it holds the last colour.
    const PixelPoint end = frame.to_pixels(positions.back());
    EXPECT_EQ(canvas->colour_at(static_cast<int>(end.x), static_cast<int>(end.y)), kRampColours);
}

// The pixels of a stroke: the ends, one pixel per pixel of the longer side
// and no more, each within a pixel of the line between the ends.
struct StrokeCase {
    PixelPoint from;
    PixelPoint to;
};

const StrokeCase kStrokeCases[] = {
    {{3.2, 35.9}, {47.7, 2.1}},  // steep and shallow octants, both ways
    {{47.7, 2.1}, {3.2, 35.9}},
    {{0.5, 0.5}, {49.5, 10.5}},
    {{10.5, 39.9}, {12.5, 0.1}},
    {{5.5, 5.5}, {5.9, 5.1}},   // one pixel
    {{0.0, 20.5}, {49.99, 20.5}},  // a row
    {{25.5, 0.0}, {25.5, 39.99}},  // a column
    {{0.0, 0.0}, {39.99, 39.99}},  // the diagonal
};

TEST(PixelCanvas, AStrokeIsOnePixelPerPixelOfItsLongerSide) {
    for (const StrokeCase& c : kStrokeCases) {
        PixelCanvas canvas(50, 40);
        canvas.paint_stroke(c.from, c.to, 3);
        const int ax = static_cast<int>(c.from.x), ay = static_cast<int>(c.from.y);
        const int bx = static_cast<int>(c.to.x), by = static_cast<int>(c.to.y);
        EXPECT_EQ(canvas.colour_at(ax, ay), 4);
        EXPECT_EQ(canvas.colour_at(bx, by), 4);
        const int longer = std::max(std::abs(bx - ax), std::abs(by - ay));
        int painted = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 50; ++x) {
                if (canvas.colour_at(x, y) == PixelCanvas::kUnpainted) continue;
                ++painted;
                // The pixel is within a pixel of the line through the ends' pixels.
                const double dx = bx - ax;
                const double dy = by - ay;
                const double length = std::hypot(dx, dy);
                const double off_line = length == 0 ? std::hypot(x - ax, y - ay)
                                                    : std::fabs(dy * (x - ax) - dx * (y - ay)) / length;
                EXPECT_LT(off_line, 1.0) << x << "," << y;
            }
        }
        EXPECT_EQ(painted, longer + 1) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(PixelCanvas, EndsOffTheCanvasAreBroughtToItsEdge) {
    PixelCanvas canvas(9, 3);
    canvas.paint(PixelPoint{-0.5, 1}, 0);
    canvas.paint(PixelPoint{9.0, 1}, 0);
    canvas.paint(PixelPoint{4, 3.0}, 0);
    canvas.paint(PixelPoint{4, -1e300}, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 9; ++x) EXPECT_EQ(canvas.colour_at(x, y), PixelCanvas::kUnpainted);
    }
    // A stroke to a point far off (a walk changed under the reader) costs
    // the canvas's width, not the point's distance.
    canvas.paint_stroke(PixelPoint{1.5, 1.5}, PixelPoint{1.7e12, 1.5}, 2);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(canvas.colour_at(x, 1), x >= 1 ? 3 : 0) << x;
}

TEST(PixelCanvas, TheLatestVisitKeepsItsColour) {
    PixelCanvas canvas(20, 20);
    canvas.paint_stroke(PixelPoint{0.5, 10.5}, PixelPoint{19.5, 10.5}, 1);
    canvas.paint_stroke(PixelPoint{10.5, 0.5}, PixelPoint{10.5, 19.5}, 6);
    EXPECT_EQ(canvas.colour_at(10, 10), 7);
    EXPECT_EQ(canvas.colour_at(3, 10), 2);
    // The first stroke again, in a later colour: painted over in full.
    canvas.paint_stroke(PixelPoint{19.5, 10.5}, PixelPoint{0.5, 10.5}, 9);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(canvas.colour_at(x, 10), 10) << x;
    EXPECT_EQ(canvas.colour_at(10, 9), 7);
}

TEST(PixelCanvas, AStrokeDrawnAlreadyInItsColourIsSkipped) {
    // A canvas-wide walk of long steps turning nearly back, as a walk of
    // 2^31-1 steps turning 179 degrees draws: the strokes come round again
    // and again, and only the first round is drawn pixel by pixel.
    const DrawingFrame frame = frame_for(BoundingBox{-1.0, 1.0, -1.0, 1.0});
    PixelCanvas canvas(frame.width, frame.height);
    constexpr int kSteps = 36000;
    Position at;
    PixelPoint last = frame.to_pixels(at);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kSteps; ++i) {
        const double heading = (179.0 * i) * pi / 180.0;
        at = Position{std::cos(heading) * 0.9, std::sin(heading) * 0.9};
        const PixelPoint next = frame.to_pixels(at);
        canvas.paint_stroke(last, next, 0);
        last = next;
    }
    EXPECT_EQ(canvas.strokes_drawn() + canvas.strokes_skipped(), static_cast<std::uint64_t>(kSteps));
    EXPECT_LE(canvas.strokes_drawn(), 2u * 360u);
}

}  // namespace
}  // namespace walk
