#include "path/path_trace.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
        PathTrace trace(frame);
        for (Position p : positions) trace.add(p);
        trace.finish();
        ASSERT_EQ(trace.bitmap(), nullptr);
        const std::vector<PixelPoint>& drawn = trace.points();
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

TEST(PathTrace, PastItsBudgetThePathBecomesItsPixels) {
    const int kCount = static_cast<int>(kMostPathPoints) + 5000;
    const std::vector<Position> positions = random_positions(kCount, 1000.0, 11);
    const DrawingFrame frame = frame_around(positions);
    PathTrace trace(frame);
    for (Position p : positions) trace.add(p);
    trace.finish();
    const PixelBitmap* bitmap = trace.bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(trace.points().empty());
    EXPECT_EQ(bitmap->width(), frame.width);
    EXPECT_EQ(bitmap->height(), frame.height);
    // Every position, from the first of the budget to the last past it, lies
    // in a covered pixel or within half a pixel of one drawn.
    auto near_covered = [bitmap](PixelPoint q) {
        for (double dx : {-0.5, 0.0, 0.5}) {
            for (double dy : {-0.5, 0.0, 0.5}) {
                if (bitmap->covered(static_cast<int>(std::floor(q.x + dx)), static_cast<int>(std::floor(q.y + dy))))
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(near_covered(frame.to_pixels(Position{})));
    for (Position p : positions) ASSERT_TRUE(near_covered(frame.to_pixels(p)));
}

TEST(PixelBitmap, ASegmentCoversItsEndsAndNothingFarFromIt) {
    PixelBitmap bitmap(50, 40);
    const PixelPoint from{3.2, 35.9};
    const PixelPoint to{47.7, 2.1};
    bitmap.mark_segment(from, to);
    EXPECT_TRUE(bitmap.covered(3, 35));
    EXPECT_TRUE(bitmap.covered(47, 2));
    int covered = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            if (!bitmap.covered(x, y)) continue;
            ++covered;
            // The pixel's centre is within a pixel of the line through the ends.
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            const double dx = to.x - from.x;
            const double dy = to.y - from.y;
            const double off_line = std::fabs(dy * (cx - from.x) - dx * (cy - from.y)) / std::hypot(dx, dy);
            EXPECT_LT(off_line, 1.0) << x << "," << y;
        }
    }
    // At least one pixel per pixel of the longer side.
    EXPECT_GE(covered, 45);
}

TEST(PixelBitmap, PointsOffTheCanvasAreIgnored) {
    PixelBitmap bitmap(9, 3);
    bitmap.mark(PixelPoint{-0.5, 1});
    bitmap.mark(PixelPoint{9.0, 1});
    bitmap.mark(PixelPoint{4, 3.0});
    bitmap.mark(PixelPoint{4, -1e300});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 9; ++x) EXPECT_FALSE(bitmap.covered(x, y));
    }
    bitmap.mark(PixelPoint{8.99, 2.99});
    EXPECT_TRUE(bitmap.covered(8, 2));
    // The ninth pixel is the second byte's highest bit.
    EXPECT_EQ(bitmap.row_bytes(), 2u);
    EXPECT_EQ(bitmap.row(2)[1], 0x80);
}

}  // namespace
}  // namespace walk
