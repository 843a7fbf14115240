#include "path/colour_ramp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace walk {
namespace {

// Relative luminance (sRGB), and CIE lightness L* from it.
double luminance(Rgb colour) {
    auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double lightness(Rgb colour) {
    const double y = luminance(colour);
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

TEST(PathColourRamp, GrowsLighterAtEveryColourAndStaysVisibleOnWhite) {
    // Lightness that grows by even steps reads as order without hue, as the
    // colour-blind see it; even the lightest keeps a contrast with white.
    double least_step = 100.0;
    double most_step = 0.0;
    for (int i = 1; i < kRampColours; ++i) {
        const double step = lightness(ramp_colour(i)) - lightness(ramp_colour(i - 1));
        least_step = std::min(least_step, step);
        most_step = std::max(most_step, step);
    }
    EXPECT_GT(least_step, 3.0);
    EXPECT_LT(most_step, 1.5 * least_step);
    EXPECT_LT(lightness(ramp_colour(0)), 20.0);
    const double lightest = luminance(ramp_colour(kRampColours - 1));
    EXPECT_GE((1.0 + 0.05) / (lightest + 0.05), 1.5);
    EXPECT_EQ(css_colour(Rgb{0x1f, 0x5f, 0xbf}), "#1f5fbf");
    EXPECT_EQ(css_colour(ramp_colour(0)), "#440154");
}

TEST(PathColourRamp, SharesTheStepsEvenlyInOrder) {
    for (std::uint64_t steps : {1ull, 2ull, 7ull, 15ull, 16ull, 1000ull, 2000003ull, 1ull << 62}) {
        EXPECT_EQ(ramp_index(1, steps), 0) << steps;
        if (steps > 1) {
            EXPECT_EQ(ramp_index(steps, steps), kRampColours - 1) << steps;
        }
    }
    constexpr std::uint64_t kSteps = 150001;
    std::vector<std::uint64_t> count(kRampColours);
    int last = 0;
    for (std::uint64_t step = 1; step <= kSteps; ++step) {
        const int index = ramp_index(step, kSteps);
        ASSERT_GE(index, last);
        ASSERT_LE(index, last + 1);
        ++count[static_cast<std::size_t>(index)];
        last = index;
    }
    // Each colour its fifteenth (the last also the very last step).
    for (int i = 0; i < kRampColours; ++i) {
        EXPECT_NEAR(static_cast<double>(count[static_cast<std::size_t>(i)]), kSteps / 15.0, 2.0) << i;
    }
}

}  // namespace
}  // namespace walk
