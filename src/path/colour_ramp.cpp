/*
 * Turns a step's place in the walk into a colour, and a colour into text. ramp_index picks a
 * colour number from 0 to 14, ramp_colour blends the two anchors on either side of that number,
 * and css_colour spells the result in hex. The functions share only constants.
 */
#include "path/colour_ramp.hpp"

#include <cmath>

namespace walk {
namespace {

// viridis at 0, 0.1, ..., 0.8 of its length.
constexpr Rgb kAnchors[] = {
    {0x44, 0x01, 0x54}, {0x48, 0x24, 0x75}, {0x41, 0x44, 0x87}, {0x35, 0x5f, 0x8d}, {0x2a, 0x78, 0x8e},
    {0x21, 0x91, 0x8c}, {0x22, 0xa8, 0x84}, {0x44, 0xbf, 0x70}, {0x7a, 0xd1, 0x51},
};
constexpr int kAnchorCount = sizeof kAnchors / sizeof kAnchors[0];

// The difference is an int, so a channel may also fall: 0x44 to 0x41 gives -3.
std::uint8_t between(std::uint8_t from, std::uint8_t to, double share) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

}  // namespace

Rgb ramp_colour(int index) {
    if (index <= 0) return kAnchors[0];
    if (index >= kRampColours - 1) return kAnchors[kAnchorCount - 1];
    // Index 5 gives 5 * 8 / 14 = 2.857: 0.857 of the way from anchor 2 to anchor 3. The returns
    // above keep below + 1 inside the table.
    const double along = static_cast<double>(index) * (kAnchorCount - 1) / (kRampColours - 1);
    const int below = static_cast<int>(along);
    const double share = along - below;
    const Rgb& a = kAnchors[below];
    const Rgb& b = kAnchors[below + 1];
    return Rgb{between(a.red, b.red, share), between(a.green, b.green, share), between(a.blue, b.blue, share)};
}

int ramp_index(std::uint64_t step, std::uint64_t steps) {
    if (steps <= 1 || step <= 1) return 0;
    if (step >= steps) return kRampColours - 1;
    // In doubles: exact enough for a colour, and no 64-bit product to
    // overflow. The first step gets the first colour, the last the last.
    const double share = static_cast<double>(step - 1) / static_cast<double>(steps - 1);
    const int index = static_cast<int>(share * kRampColours);
    // In a very long walk, a share just under 1 can round to 1.0 and give 15.
    return index < kRampColours ? index : kRampColours - 1;
}

std::string css_colour(Rgb colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
        text += kHex[channel >> 4];
        text += kHex[channel & 15u];
    }
    return text;
}

}  // namespace walk
