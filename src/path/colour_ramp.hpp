#pragma once

// The colours that show time along the path: a ramp from the first step to
// the last, even in lightness and readable by the colour-blind (the
// "viridis" ramp, from its dark violet to its green; its last, yellow
// stretch is left out, being too faint on white for a one-pixel line). The
// drawing uses kRampColours of them, both for the line and for the pixels,
// whose PNG has a 16-entry palette: one transparent background entry, then
// the ramp.

#include <cstdint>
#include <string>

namespace walk {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline constexpr int kRampColours = 15;

// The ramp's colour `index`, 0 (the start) to kRampColours - 1 (the end).
Rgb ramp_colour(int index);

// The colour of step `step` (counted from 1) of a walk of `steps` steps:
// the walk's steps shared out evenly, in order, among the colours.
int ramp_index(std::uint64_t step, std::uint64_t steps);

// "#1f5fbf".
std::string css_colour(Rgb colour);

}  // namespace walk
