#pragma once

// A chunk's records all at once, for x86-64 processors with AVX-512 and its
// byte permutes (see platform/processor.hpp): the walk's loop is compiled a
// third time for them, and picked at run time.
//
// The chunk is classified with one 64-byte compare per kind of byte, and
// all the records it offers are converted together: each number's digits
// are gathered, by one byte permute, into a slot of their own, right-
// aligned, and multiply-adds turn every slot into its value. When every
// number has at most four digits, as in most walks, the slots are four
// bytes, and sixteen numbers take a handful of instructions, where one
// record at a time takes some forty for two. Otherwise they are sixteen
// bytes, four numbers at a time.

#include <cstdint>

#include "input/fast/chunk_masks.hpp"
#include "input/fast/usual_records.hpp"
#include "input/step_record.hpp"
#include "platform/processor.hpp"

#if defined(WALK_WHOLE_CHUNKS)
#include <immintrin.h>

namespace walk {

// Chunks whose numbers all have at most this many digits, as in most walks,
// take a quicker conversion, with a slot of this many bytes a number (the
// constants below are laid out for it).
inline constexpr int kShortDigits = 4;

// The constants of the conversion, each 64 bytes. Defined in
// whole_chunk_records.cpp, out of the compiler's sight, so that each is
// read as the operand of its instruction (see wide_chunk_masks.hpp).
struct alignas(64) WholeBytes {
    unsigned char bytes[64];
};
struct WholeChunkConstants {
    WholeBytes byte_places;      // 0, 1, ..., 63
    WholeBytes first_slots;      // byte 4k + j: k, the number whose slot it is, numbers 0 to 15
    WholeBytes second_slots;     // the same for numbers 16 to 31
    WholeBytes places_in_slot;   // byte 4k + j: j - 4, from the number's end
    WholeBytes long_slots;       // byte 16k + j: k, for numbers 0 to 3
    WholeBytes places_in_long_slot;  // byte 16k + j: j - 16
    WholeBytes tens_and_ones;    // 10, 1, 10, 1, ...: pairs of digits as bytes
    WholeBytes hundreds_and_ones;  // 100, 1 as 16-bit words: pairs of pairs
    WholeBytes powers_of_ten_thousand;  // 10^12 modulo 2^32, 10^8, 10^4, 1 as 32-bit words
};
extern const WholeChunkConstants kWholeChunkConstants;

[[WALK_WHOLE_CHUNKS_TARGET]] inline __m512i whole_bytes(const WholeBytes& bytes) {
    return _mm512_load_si512(bytes.bytes);
}

[[WALK_WHOLE_CHUNKS_TARGET]] inline ChunkMasks classify_chunk_whole(const unsigned char* text) {
    const __m512i bytes = _mm512_loadu_si512(text);
    ChunkMasks masks;
    // A byte is a digit when it lies 0 to 9 above '0', taken unsigned.
    masks.digits = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
    masks.commas = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(','));
    masks.line_feeds = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
    masks.minus_signs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-'));
    masks.plus_signs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('+'));
    // The parity of every prefix, as in classify_chunk_wide.
    const __m128i separators = _mm_cvtsi64_si128(static_cast<long long>(masks.commas | masks.line_feeds));
    const __m128i parity = _mm_clmulepi64_si128(separators, _mm_set1_epi8(-1), 0);
    masks.separator_parity = static_cast<std::uint64_t>(_mm_cvtsi128_si64(parity));
    return masks;
}

// The bytes of `table` at `places` (their low six bits). Written with a
// mask of all ones: GCC 12's plain form passes an undefined vector that its
// own warnings then take for an uninitialised one.
[[WALK_WHOLE_CHUNKS_TARGET]] inline __m512i permute_bytes(__m512i places, __m512i table) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, places, table);
}

// Every number's four-digit groups, in the 32-bit lanes of its slot, the
// most significant first. Byte k of `slot_of` names the number whose slot
// holds it, and byte k of `places_in_slot` its place from the slot's end
// (-4 to -1 for slots of four bytes, -16 to -1 for slots of sixteen);
// `starts` and `ends` hold where each number's digits start and end (one
// past its last digit) in the chunk, byte by byte, number 0 first.
[[WALK_WHOLE_CHUNKS_TARGET]] inline __m512i slot_groups(__m512i text, __m512i starts, __m512i ends, __m512i slot_of,
                                                        const WholeBytes& places_in_slot) {
    const WholeChunkConstants& c = kWholeChunkConstants;
    const __m512i slot_start = permute_bytes(slot_of, starts);
    const __m512i slot_end = permute_bytes(slot_of, ends);
    // Byte j of a slot of n bytes takes the text's byte end - n + j, and
    // zero where that lies before the number's first digit (as signed
    // bytes, since a number that ends early in the chunk gives places
    // below zero).
    const __m512i places = _mm512_add_epi8(slot_end, whole_bytes(places_in_slot));
    const __mmask64 digits = _mm512_cmpge_epi8_mask(places, slot_start);
    const __m512i characters = _mm512_maskz_permutexvar_epi8(digits, places, text);
    const __m512i values = _mm512_maskz_sub_epi8(digits, characters, _mm512_set1_epi8('0'));
    // Pairs of bytes give 10 * the first + the second, and pairs of those
    // 100 * the first + the second: four digits in each 32-bit lane.
    const __m512i pairs = _mm512_maddubs_epi16(values, whole_bytes(c.tens_and_ones));
    return _mm512_madd_epi16(pairs, whole_bytes(c.hundreds_and_ones));
}

// The values of sixteen numbers of up to four digits, the k-th of `slots`
// (first_slots or second_slots) in 32-bit lane k: a four-byte slot holds
// one group.
[[WALK_WHOLE_CHUNKS_TARGET]] inline __m512i slot_values(__m512i text, __m512i starts, __m512i ends,
                                                        const WholeBytes& slots) {
    return slot_groups(text, starts, ends, whole_bytes(slots), kWholeChunkConstants.places_in_slot);
}

// The values of numbers 4v to 4v + 3, of up to fifteen digits, in the
// first four 32-bit lanes, modulo 2^32 (the value a record's number has).
// Each has a slot of 16 bytes, four groups of four digits, whose sum,
// weighted by 10^12, 10^8, 10^4 and 1 modulo 2^32, is the number's.
[[WALK_WHOLE_CHUNKS_TARGET]] inline __m512i long_slot_values(__m512i text, __m512i starts, __m512i ends, int v) {
    const WholeChunkConstants& c = kWholeChunkConstants;
    const __m512i slot_of = _mm512_add_epi8(whole_bytes(c.long_slots), _mm512_set1_epi8(static_cast<char>(4 * v)));
    const __m512i groups = slot_groups(text, starts, ends, slot_of, c.places_in_long_slot);
    __m512i sums = _mm512_mullo_epi32(groups, whole_bytes(c.powers_of_ten_thousand));
    sums = _mm512_add_epi32(sums, _mm512_bsrli_epi128(sums, 8));
    sums = _mm512_add_epi32(sums, _mm512_bsrli_epi128(sums, 4));
    return _mm512_maskz_compress_epi32(0x1111, sums);
}

// Takes every record `records` offers into `taken`, in order. `taken` has
// room for kMostChunkRecords records. Reads only the chunk's 64 bytes of
// text.
[[WALK_WHOLE_CHUNKS_TARGET]] inline void take_whole_chunk(const unsigned char* text, const ChunkRecords& records,
                                                         StepRecord* taken) {
    static_assert(sizeof(StepRecord) == 8 && alignof(StepRecord) == 4, "a record is its two numbers, in order");
    static_assert(2 * kMostChunkRecords == 32, "a chunk's numbers fill two vectors of sixteen");
    const WholeChunkConstants& c = kWholeChunkConstants;
    // The first digit and the end of each number offered, in order: the
    // record's comma ends its distance and its line feed its turn. The
    // starts may go on past the numbers offered (a number may start after
    // the last record offered); those come after, where `ends` is zero and
    // `offered` masks them, so they gather no digit and fail no test.
    const __m512i places = whole_bytes(c.byte_places);
    const __m512i starts = _mm512_maskz_compress_epi8(records.digit_starts, places);
    const __m512i ends = _mm512_maskz_compress_epi8(records.separators, places);
    const auto numbers = static_cast<unsigned>(2 * set_bit_count(records.line_feeds));
    const __mmask64 offered = (std::uint64_t{1} << numbers) - 1;
    const __m512i lengths = _mm512_sub_epi8(ends, starts);
    // Bit k: number k follows a minus sign.
    const std::uint64_t negative = _pext_u64(records.negative_starts, records.digit_starts);
    const __m512i text_bytes = _mm512_loadu_si512(text);
    if (_mm512_mask_cmpgt_epu8_mask(offered, lengths, _mm512_set1_epi8(kShortDigits)) == 0) {
        const __m512i zero = _mm512_setzero_si512();
        __m512i first = slot_values(text_bytes, starts, ends, c.first_slots);
        __m512i second = slot_values(text_bytes, starts, ends, c.second_slots);
        first = _mm512_mask_sub_epi32(first, static_cast<__mmask16>(negative), zero, first);
        second = _mm512_mask_sub_epi32(second, static_cast<__mmask16>(negative >> 16), zero, second);
        // Distance and turn alternate, as in a StepRecord.
        _mm512_storeu_si512(taken, first);
        _mm512_storeu_si512(taken + 8, second);
        return;
    }
    // Some number is longer: four numbers at a time, two records.
    const __m512i zero = _mm512_setzero_si512();
    for (unsigned v = 0; 4 * v < numbers; ++v) {
        __m512i values = long_slot_values(text_bytes, starts, ends, static_cast<int>(v));
        values = _mm512_mask_sub_epi32(values, static_cast<__mmask16>((negative >> (4 * v)) & 0xF), zero, values);
        _mm512_mask_storeu_epi32(taken + 2 * v, 0xF, values);
    }
}

struct WholeChunkClassifier {
    [[WALK_WHOLE_CHUNKS_TARGET]] ChunkMasks operator()(const unsigned char* text) const {
        return classify_chunk_whole(text);
    }
    [[WALK_WHOLE_CHUNKS_TARGET]] void take_whole_chunk(const unsigned char* text, const ChunkRecords& records,
                                                      StepRecord* taken) const {
        walk::take_whole_chunk(text, records, taken);
    }
};

// The loop takes a chunk's records at once from a classifier that offers
// this member (record_loop.hpp); were its form to drift, every record would
// quietly go one at a time.
static_assert(requires(const WholeChunkClassifier& classify, const unsigned char* text, const ChunkRecords& records,
                       StepRecord* taken) { classify.take_whole_chunk(text, records, taken); });

}  // namespace walk

#endif
