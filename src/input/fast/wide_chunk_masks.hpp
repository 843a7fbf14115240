#pragma once

// The chunk's masks thirty-two bytes per compare, for x86-64 processors
// with AVX2 (see platform/processor.hpp): the walk's loop is compiled a
// second time for them, and picked at run time.

#include <cstdint>

#include "input/fast/chunk_masks.hpp"
#include "platform/processor.hpp"

#if defined(WALK_WIDE_CHUNKS)
#include <immintrin.h>

namespace walk {

[[WALK_WIDE_CHUNKS_TARGET]] inline std::uint64_t chunk_half_bits(__m256i matches, int half) {
    // The mask's 32 bits, taken as unsigned.
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(matches))} << (32 * half);
}

// The wide classifier's constants, each one byte 32 times. They are
// defined in wide_chunk_masks.cpp, out of the compiler's sight, so that each is
// read as the operand of its compare: as constants in sight, each would be
// built again in a register for every chunk, since the walk's loop calls
// functions that may overwrite every vector register.
struct alignas(32) WideBytes {
    unsigned char bytes[32];
};
struct WideChunkConstants {
    WideBytes to_signed_digits;  // 128 - '0'
    WideBytes past_digits;       // -128 + 10 as a signed byte, 0x8A
    WideBytes commas;
    WideBytes line_feeds;
    WideBytes minus_signs;
    WideBytes plus_signs;
};
extern const WideChunkConstants kWideChunkConstants;

[[WALK_WIDE_CHUNKS_TARGET]] inline __m256i wide_bytes(const WideBytes& bytes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes.bytes));
}

[[WALK_WIDE_CHUNKS_TARGET]] inline ChunkMasks classify_chunk_wide(const unsigned char* text) {
    ChunkMasks masks;
    const WideChunkConstants& c = kWideChunkConstants;
    for (int half = 0; half < kChunkBytes / 32; ++half) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32 * half));
        __m256i shifted = _mm256_add_epi8(bytes, wide_bytes(c.to_signed_digits));
        masks.digits |= chunk_half_bits(_mm256_cmpgt_epi8(wide_bytes(c.past_digits), shifted), half);
        masks.commas |= chunk_half_bits(_mm256_cmpeq_epi8(bytes, wide_bytes(c.commas)), half);
        masks.line_feeds |= chunk_half_bits(_mm256_cmpeq_epi8(bytes, wide_bytes(c.line_feeds)), half);
        masks.minus_signs |= chunk_half_bits(_mm256_cmpeq_epi8(bytes, wide_bytes(c.minus_signs)), half);
        masks.plus_signs |= chunk_half_bits(_mm256_cmpeq_epi8(bytes, wide_bytes(c.plus_signs)), half);
    }
    // The parity of every prefix at once: a carry-less product with all
    // ones sums, without carries, each bit with all the bits below it.
    const __m128i separators = _mm_cvtsi64_si128(static_cast<long long>(masks.commas | masks.line_feeds));
    const __m128i parity = _mm_clmulepi64_si128(separators, _mm_set1_epi8(-1), 0);
    masks.separator_parity = static_cast<std::uint64_t>(_mm_cvtsi128_si64(parity));
    return masks;
}

struct WideChunkClassifier {
    [[WALK_WIDE_CHUNKS_TARGET]] ChunkMasks operator()(const unsigned char* text) const {
        return classify_chunk_wide(text);
    }
};

}  // namespace walk

#endif
