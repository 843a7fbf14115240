/*
 * Fills in, at compile time, the 32-byte operands that classify_chunk_wide loads for its compares.
 */
#include "input/fast/wide_chunk_masks.hpp"

namespace walk {

#if defined(WALK_WIDE_CHUNKS)

namespace {

constexpr WideBytes repeated(unsigned char byte) {
    WideBytes wide{};
    for (unsigned char& b : wide.bytes) b = byte;
    return wide;
}

}  // namespace

// Values are matched to WideChunkConstants' members by position alone; swapping two would still
// compile.
constinit const WideChunkConstants kWideChunkConstants = {
    repeated(128 - '0'),
    repeated(static_cast<unsigned char>(-128 + 10)),
    repeated(','),
    repeated('\n'),
    repeated('-'),
    repeated('+'),
};

#endif

}  // namespace walk
