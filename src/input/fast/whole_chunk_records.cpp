/*
 * Builds, at compile time, the 64-byte tables that the whole-chunk conversion loads as vectors,
 * each from a formula for byte i.
 */
#include "input/fast/whole_chunk_records.hpp"

#include <cstdint>

namespace walk {

#if defined(WALK_WHOLE_CHUNKS)

namespace {

template <typename ByteAt>
constexpr WholeBytes bytes_by(ByteAt byte_at) {
    WholeBytes whole{};
    // The cast wraps modulo 256: place -4 is stored as 252, which slot_groups' signed compare
    // reads as -4 again.
    for (int i = 0; i < 64; ++i) whole.bytes[i] = static_cast<unsigned char>(byte_at(i));
    return whole;
}

}  // namespace

static_assert(kShortDigits == 4, "the short slots below are four bytes");

// Initialisers match WholeChunkConstants' members by position alone; all share one type, so a
// swapped pair would still compile.
constinit const WholeChunkConstants kWholeChunkConstants = {
    bytes_by([](int i) { return i; }),
    bytes_by([](int i) { return i / 4; }),
    bytes_by([](int i) { return 16 + i / 4; }),
    bytes_by([](int i) { return i % 4 - 4; }),
    bytes_by([](int i) { return i / 16; }),
    bytes_by([](int i) { return i % 16 - 16; }),
    bytes_by([](int i) { return i % 2 == 0 ? 10 : 1; }),
    // 16-bit words, low byte first: 100, then 1.
    bytes_by([](int i) { return i % 4 == 0 ? 100 : i % 4 == 2 ? 1 : 0; }),
    // 32-bit words, low byte first.
    bytes_by([](int i) {
        constexpr std::uint32_t kWeights[] = {static_cast<std::uint32_t>(1000000000000 % (std::uint64_t{1} << 32)),
                                              100000000, 10000, 1};
        // For i = 5 this is byte 1 of 100000000 (0x05F5E100), 0xE1.
        return (kWeights[i / 4 % 4] >> (8 * (i % 4))) & 0xFF;
    }),
};

#endif

}  // namespace walk
