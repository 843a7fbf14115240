#pragma once

// Many records at once. A chunk of 64 bytes of text is classified with a
// few vector compares into one bit per byte for each kind of character the
// usual record holds; the shape of every record in the chunk is then
// checked with shifts and masks on those bits, and each record's numbers
// are found from the bit positions of its comma and line feed. Nothing
// here branches per character, and little per record.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "decimal_word.hpp"
#include "step_record.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define WALK_CHUNK_SSE2 1
#endif
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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

// Bit i set when an odd number of bits 0 .. i of `bits` are set.
inline std::uint64_t prefix_parity(std::uint64_t bits) {
    for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
}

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

// The walk's loop is compiled a second time for x86-64 processors with AVX2
// and BMI2 (most made since 2015; all of them also have the carry-less
// multiply), and picked at run time. That copy classifies a chunk
// thirty-two bytes per compare.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define WALK_WIDE_CHUNKS 1
#define WALK_WIDE_CHUNKS_TARGET gnu::target("avx2,bmi,bmi2,popcnt,pclmul")

[[WALK_WIDE_CHUNKS_TARGET]] inline std::uint64_t chunk_half_bits(__m256i matches, int half) {
    // The mask's 32 bits, taken as unsigned.
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(matches))} << (32 * half);
}

// The wide classifier's constants, each one byte 32 times. They are
// defined in text_chunk.cpp, out of the compiler's sight, so that each is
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

// Whether this processor runs the wide copy.
inline bool processor_has_wide_chunks() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                            __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                            __builtin_cpu_supports("pclmul");
    return has;
}
#endif

// The classifiers as types, so that the reader's loop takes one as a
// template argument and inlines it.
struct ChunkClassifier {
    ChunkMasks operator()(const unsigned char* text) const { return classify_chunk(text); }
};

#if defined(WALK_WIDE_CHUNKS)
struct WideChunkClassifier {
    [[WALK_WIDE_CHUNKS_TARGET]] ChunkMasks operator()(const unsigned char* text) const {
        return classify_chunk_wide(text);
    }
};
#endif

// The index of the lowest and of the highest set bit of `bits`, which must
// not be 0. std::countr_zero and countl_zero also answer for 0, and pay for
// it with a test on every record.
inline int lowest_bit_index(std::uint64_t bits) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(bits);
#else
    return std::countr_zero(bits);
#endif
}

inline int highest_bit_index(std::uint64_t bits) {
#if defined(__GNUC__) || defined(__clang__)
    return 63 - __builtin_clzll(bits);
#else
    return 63 - std::countl_zero(bits);
#endif
}

// The number of set bits, in plain arithmetic: std::popcount becomes a
// library call on processors without a popcount instruction.
inline int set_bit_count(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// Bits 0 .. i for the highest set bit i of `bits`; none for 0.
inline std::uint64_t through_last_bit(std::uint64_t bits) {
    return bits == 0 ? 0 : ~std::uint64_t{0} >> (63 - highest_bit_index(bits));
}

// The usual records of a chunk, as bit masks, for taking one by one.
struct ChunkRecords {
    std::uint64_t line_feeds = 0;       // where each record offered ends; not cleared as records are taken
    std::uint64_t separators = 0;       // the commas and line feeds of the records not yet taken
    std::uint64_t digit_starts = 0;     // each number's first digit, two a record
    std::uint64_t negative_starts = 0;  // those of them after a minus sign
};

// The usual records of a chunk that starts where a record starts: the
// records "[sign]digits,[sign]digits\n", with at most 15 digits a number,
// that come one after another from the chunk's first byte, each directly
// followed, within the chunk, by a digit or by a sign that is not itself
// followed by a comma or a line feed.
// The first byte that breaks this pattern ends the run; the records before
// it stand, and next_step reads what follows.
//
// Each test below marks the bytes where the pattern breaks; a record is
// taken when no mark falls on it or on the byte after it.
inline ChunkRecords usual_records(const ChunkMasks& masks) {
    const std::uint64_t separators = masks.commas | masks.line_feeds;
    const std::uint64_t signs = masks.minus_signs | masks.plus_signs;
    const std::uint64_t record_starts = 1 | (masks.line_feeds << 1);
    const std::uint64_t number_starts = record_starts | (masks.commas << 1);

    std::uint64_t breaks = ~(masks.digits | separators | signs);  // no record holds these
    breaks |= signs & ~number_starts;                   // a sign inside a number
    breaks |= number_starts & separators;               // an empty number or line
    breaks |= (separators >> 1) & ~masks.digits;        // a number that ends without a digit
    // A sign followed by anything but a digit needs no rule of its own: a
    // comma or line feed after it marks the sign (the rule just above),
    // another sign is marked as a sign inside a number, and any other byte
    // as one no record holds. Either mark ends the run before the record
    // that holds the sign. The first of these also refuses the record before
    // a sign that a comma or line feed follows (next_step reads it), which
    // is why the description above asks that of the sign after a record.
    // From the chunk's start, the separators must alternate, a comma first:
    // an odd count at each comma, an even one at each line feed.
    const std::uint64_t parity = masks.separator_parity;
    breaks |= (masks.commas & ~parity) | (masks.line_feeds & parity);
    // A number of more than 15 digits is left to next_step: a mark on the
    // sixteenth of sixteen digits in a row, inside the number, so that the
    // record before it still stands. Checked here once for the chunk, not
    // for each record as it is taken.
    std::uint64_t digit_runs = masks.digits;  // bit i: bytes i .. i + n - 1 are digits, for n = 1, 2, 4, 8, 16
    for (int run = 1; run < 16; run *= 2) digit_runs &= digit_runs >> run;
    breaks |= digit_runs << 15;

    const std::uint64_t before_first_break = (breaks & (0 - breaks)) - 1;  // all ones when none
    ChunkRecords records;
    records.line_feeds = masks.line_feeds & (before_first_break >> 1);
    records.separators = separators & through_last_bit(records.line_feeds);
    // The other masks may hold bits past the last record taken; the records
    // are taken in order, so those are never reached.
    records.digit_starts = (number_starts & ~signs) | (signs << 1);
    records.negative_starts = records.digit_starts & (masks.minus_signs << 1);
    return records;
}

// Keeps only the first `count` records.
inline void keep_first_records(ChunkRecords& records, std::size_t count) {
    std::uint64_t kept = 0;
    for (std::uint64_t rest = records.line_feeds; rest != 0 && count != 0; rest &= rest - 1, --count) {
        kept |= rest & (0 - rest);
    }
    records.line_feeds = kept;
    records.separators &= through_last_bit(kept);
}

// Takes the next record of `records` (which must hold one) into `record`.
[[gnu::always_inline]] inline void take_chunk_record(const unsigned char* text, ChunkRecords& records,
                                                     StepRecord& record) {
    const int comma = lowest_bit_index(records.separators);
    const std::uint64_t after_comma = records.separators & (records.separators - 1);
    const int line_feed = lowest_bit_index(after_comma);
    const int distance_at = lowest_bit_index(records.digit_starts);
    const std::uint64_t turn_starts = records.digit_starts & (records.digit_starts - 1);
    const int turn_at = lowest_bit_index(turn_starts);
    const int distance_digits = comma - distance_at;
    const int turn_digits = line_feed - turn_at;
    const TwoValues values = two_digit_run_values(text + distance_at, distance_digits, text + turn_at, turn_digits);
    const std::uint32_t distance = values.first;
    const std::uint32_t turn = values.second;
    // Written for a conditional move rather than a branch, which would guess
    // the signs wrong about half the time on a walk that turns both ways.
    record.distance = static_cast<std::int32_t>((records.negative_starts >> distance_at) & 1 ? 0u - distance : distance);
    record.turn = static_cast<std::int32_t>((records.negative_starts >> turn_at) & 1 ? 0u - turn : turn);
    records.separators = after_comma & (after_comma - 1);
    records.digit_starts = turn_starts & (turn_starts - 1);
}

}  // namespace walk
