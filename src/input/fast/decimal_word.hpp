#pragma once

// Text eight bytes at a time. The fast path loads a word of text, marks the
// bytes of a kind with a few masks, and converts the digits of a number with
// a few multiplications, instead of a branch per character: the lengths of
// the numbers vary from record to record, and a branch per character would
// guess where each number ends wrong again and again.

#include <bit>
#include <cstdint>
#include <cstring>

namespace walk {

// A word with its bytes in the opposite order.
constexpr std::uint64_t reverse_bytes(std::uint64_t word) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(word);
#else
    std::uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i) {
        reversed = (reversed << 8) | (word & 0xFFu);
        word >>= 8;
    }
    return reversed;
#endif
}

// Eight bytes of text; the first is the word's low byte, whatever the
// processor's byte order, since every mask and shift below counts the text
// from the low end. On a big-endian processor the load is followed by one
// byte swap (a single instruction, or a byte-reversed load).
inline std::uint64_t load_text_word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = reverse_bytes(word);
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
                  "a word's bytes are in one order or the other");
    return word;
}

// The high bit of each byte that is not a digit '0' to '9'.
inline std::uint64_t non_digit_high_bits(std::uint64_t word) {
    constexpr std::uint64_t kZeros = 0x3030303030303030u;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kToTen = 0x7676767676767676u;  // 0x80 - 10 in each byte
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t offsets = word ^ kZeros;  // a digit becomes 0..9
    // A byte's high bit ends up set unless its offset is below 10. The low
    // seven bits are added apart from the eighth, so no carry crosses bytes.
    return (((offsets & kLow7) + kToTen) | offsets) & kHigh;
}

// The high bit of each byte of `word` that equals `c`.
inline std::uint64_t byte_equal_high_bits(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t differences = word ^ (0x0101010101010101u * c);  // zero where equal
    // High bit set where the difference is not zero; no carry crosses bytes.
    std::uint64_t nonzero = ((differences & kLow7) + kLow7) | differences;
    return ~nonzero & kHigh;
}

// The value of the first `count` bytes (1 to 8, all digits) as one decimal
// number. The digits are moved to the top of the word, so that zero bytes
// stand in as leading zeros, then combined in pairs, fours and eights.
inline std::uint32_t leading_digits_value(std::uint64_t word, int count) {
    std::uint64_t digits = word << (8 * (8 - count));
    digits = ((digits & 0x0F0F0F0F0F0F0F0Fu) * (10u * 256u + 1u)) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FFu) * (100u * 65536u + 1u)) >> 16;
    return static_cast<std::uint32_t>(((digits & 0x0000FFFF0000FFFFu) * (10000ull * 4294967296ull + 1u)) >> 32);
}

// The values of two runs of 1 to 4 digits, each at the start of its word,
// converted together: the first run goes right-aligned into the word's low
// half and the second into its high half, and the pairs and fours steps of
// leading_digits_value then leave each value in the low bits of its half.
struct TwoValues {
    std::uint32_t first;
    std::uint32_t second;
};

inline TwoValues two_short_values(std::uint64_t first_word, int first_count, std::uint64_t second_word,
                                  int second_count) {
    std::uint64_t low = static_cast<std::uint32_t>(first_word) << (8 * (4 - first_count));
    std::uint64_t high = static_cast<std::uint32_t>(second_word) << (8 * (4 - second_count));
    std::uint64_t digits = ((high << 32) | (low & 0xFFFFFFFFu)) & 0x0F0F0F0F0F0F0F0Fu;
    digits = ((digits * (10u * 256u + 1u)) >> 8) & 0x00FF00FF00FF00FFu;
    digits = (digits * (100u * 65536u + 1u)) >> 16;
    return TwoValues{static_cast<std::uint32_t>(digits & 0xFFFFu),
                     static_cast<std::uint32_t>((digits >> 32) & 0xFFFFu)};
}

// Runs of up to 15 digits, read from the text at most two words at a time:
// each reads 16 bytes from `text`, whatever the length of the run.

// The value modulo 2^32 of the `count` digits (1 to 15) that start `text`.
// The exact value fits in 64 bits, and its low 32 bits are that value.
inline std::uint32_t digit_run_value(const unsigned char* text, int count) {
    std::uint64_t word = load_text_word(text);
    if (count <= 8) return leading_digits_value(word, count);
    static constexpr std::uint64_t kPowersOf10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    int more = count - 8;
    std::uint64_t value = std::uint64_t{leading_digits_value(word, 8)} * kPowersOf10[more] +
                          leading_digits_value(load_text_word(text + 8), more);
    return static_cast<std::uint32_t>(value);
}

// The value of the first `count` bytes (0 to 4, all digits) of `word`,
// right-aligned in four bytes: none gives zero. Shifted in two halves, so
// that none moves the whole 32 bits.
inline std::uint64_t four_digit_slot(std::uint64_t word, int count) {
    const int half = 4 * (4 - count);
    return (((word & 0xFFFFFFFFu) << half) << half) & 0xFFFFFFFFu;
}

// The values of a run of 1 to 4 digits at `first` and a run of 1 to 12 at
// `second`, without a branch on the lengths: a distance beside a turn of any
// 32-bit value. The second run splits into its head, the digits before its
// last eight (none for a run of eight or fewer), and its tail. The first run
// and the head are converted as a pair, like two short runs, and the tail
// apart; the value is head * 10^8 + tail, and a missing head adds nothing.
// Reads 16 bytes from `first` and from `second`.
inline TwoValues short_and_long_values(const unsigned char* first, int first_count, const unsigned char* second,
                                       int second_count) {
    const int tail_count = second_count < 8 ? second_count : 8;
    const int head_count = second_count - tail_count;
    const std::uint64_t low = four_digit_slot(load_text_word(first), first_count);
    const std::uint64_t high = four_digit_slot(load_text_word(second), head_count);
    std::uint64_t digits = ((high << 32) | low) & 0x0F0F0F0F0F0F0F0Fu;
    digits = ((digits * (10u * 256u + 1u)) >> 8) & 0x00FF00FF00FF00FFu;
    digits = (digits * (100u * 65536u + 1u)) >> 16;
    const std::uint64_t head = (digits >> 32) & 0xFFFFu;
    const std::uint32_t tail = leading_digits_value(load_text_word(second + head_count), tail_count);
    return TwoValues{static_cast<std::uint32_t>(digits & 0xFFFFu),
                     static_cast<std::uint32_t>(head * 100000000u + tail)};
}

// The values modulo 2^32 of two runs of 1 to 15 digits, the first at
// `first` and the second at `second`. The usual short ones, of at most four
// digits each, are converted as a pair; a short one before one of up to
// twelve digits (a turn of any 32-bit value) as well, with one more word;
// the rest one by one.
inline TwoValues two_digit_run_values(const unsigned char* first, int first_count, const unsigned char* second,
                                      int second_count) {
    if (first_count <= 4) {
        if (second_count <= 4) {
            return two_short_values(load_text_word(first), first_count, load_text_word(second), second_count);
        }
        if (second_count <= 12) return short_and_long_values(first, first_count, second, second_count);
    }
    return TwoValues{digit_run_value(first, first_count), digit_run_value(second, second_count)};
}

}  // namespace walk
