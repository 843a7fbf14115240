#pragma once

// input/fast: the fast path for the usual records, "distance,turn" lines of
// at most 15 digits a number. A chunk of 64 bytes of text is classified with
// a few vector compares into one bit per byte for each kind of character the
// usual record holds (chunk_masks.hpp, wide_chunk_masks.hpp); the shape of
// every record in the chunk is then checked with shifts and masks on those
// bits, and each record's numbers are found from the bit positions of its
// comma and line feed and converted a word at a time (usual_records.hpp,
// decimal_word.hpp), or, with AVX-512's byte permutes, all of the chunk's
// at once (whole_chunk_records.hpp). Nothing here branches per character,
// and little per record. This room works on bytes in memory; it uses input/ for
// StepRecord and platform/ for what the processor has. The reader's
// general path (input/) takes everything else.

#include <cstdint>

#include "input/fast/decimal_word.hpp"
#include "input/fast/mask_bits.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define WALK_CHUNK_SSE2 1
#endif

namespace walk {

inline constexpr int kChunkBytes = 64;

// Bit i stands for byte i of the chunk.
struct ChunkMasks {
    std::uint64_t digits = 0;
    std::uint64_t commas = 0;
    std::uint64_t line_feeds = 0;
    std::uint64_t minus_signs = 0;
    std::uint64_t plus_signs = 0;
    // Bit i set when an odd number of bytes 0 .. i are commas or line feeds.
    std::uint64_t separator_parity = 0;

    friend bool operator==(const ChunkMasks&, const ChunkMasks&) = default;
};

// The eight high bits of a word's bytes as eight bits, the first byte's lowest.
// Each byte's bit is multiplied up to bit 56 + its index; no two partial
// products meet, so nothing carries into the top byte.
inline std::uint64_t gather_high_bits(std::uint64_t high_bits) {
    return ((high_bits >> 7) * 0x0102040810204080u) >> 56;
}

// The masks a word at a time, in plain integer arithmetic: for processors
// without the vector compares, and as the reference for them.
inline ChunkMasks classify_chunk_by_words(const unsigned char* text) {
    ChunkMasks masks;
    for (int i = 0; i < kChunkBytes / 8; ++i) {
        std::uint64_t word = load_text_word(text + 8 * i);
        int shift = 8 * i;
        masks.digits |= gather_high_bits(~non_digit_high_bits(word) & 0x8080808080808080u) << shift;
        masks.commas |= gather_high_bits(byte_equal_high_bits(word, ',')) << shift;
        masks.line_feeds |= gather_high_bits(byte_equal_high_bits(word, '\n')) << shift;
        masks.minus_signs |= gather_high_bits(byte_equal_high_bits(word, '-')) << shift;
        masks.plus_signs |= gather_high_bits(byte_equal_high_bits(word, '+')) << shift;
    }
    masks.separator_parity = prefix_parity(masks.commas | masks.line_feeds);
    return masks;
}

#if defined(WALK_CHUNK_SSE2)

inline std::uint64_t chunk_lane_bits(__m128i matches, int lane) {
    // The mask is 16 bits, never negative.
    return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(matches))} << (16 * lane);
}

// The same masks, sixteen bytes per compare (SSE2, which every x86-64 has).
inline ChunkMasks classify_chunk(const unsigned char* text) {
    ChunkMasks masks;
    // A digit shifted by 128 - '0' becomes -128 .. -119 as a signed byte,
    // and no other byte lands below -118.
    const __m128i to_signed_digits = _mm_set1_epi8(static_cast<char>(128 - '0'));
    const __m128i past_digits = _mm_set1_epi8(-128 + 10);
    for (int lane = 0; lane < kChunkBytes / 16; ++lane) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * lane));
        __m128i shifted = _mm_add_epi8(bytes, to_signed_digits);
        masks.digits |= chunk_lane_bits(_mm_cmplt_epi8(shifted, past_digits), lane);
        masks.commas |= chunk_lane_bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), lane);
        masks.line_feeds |= chunk_lane_bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), lane);
        masks.minus_signs |= chunk_lane_bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')), lane);
        masks.plus_signs |= chunk_lane_bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')), lane);
    }
    masks.separator_parity = prefix_parity(masks.commas | masks.line_feeds);
    return masks;
}

#else

inline ChunkMasks classify_chunk(const unsigned char* text) { return classify_chunk_by_words(text); }

#endif

// The classifier as a type, so that the walk's loop takes one as a template
// argument and inlines it.
struct ChunkClassifier {
    ChunkMasks operator()(const unsigned char* text) const { return classify_chunk(text); }
};

}  // namespace walk
