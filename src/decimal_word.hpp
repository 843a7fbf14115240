#pragma once

// Decimal digits eight bytes at a time. The reader's plain path loads a
// word of text and finds and converts the digits at its start with a few
// multiplications, instead of a branch per character: the lengths of the
// numbers vary from record to record, and a branch per character guesses
// them wrong about twice a record.

#include <bit>
#include <cstdint>
#include <cstring>

namespace walk {

static_assert(std::endian::native == std::endian::little,
              "the first byte of the text must be the low byte of a loaded word");

inline bool is_digit_text(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10u; }

// Eight bytes of text; the first is the word's low byte.
inline std::uint64_t load_text_word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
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

// The high bit of each byte that is a line feed.
inline std::uint64_t line_feed_high_bits(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t differences = word ^ 0x0A0A0A0A0A0A0A0Au;  // zero at a line feed
    // High bit set where the difference is not zero; no carry crosses bytes.
    std::uint64_t nonzero = ((differences & kLow7) + kLow7) | differences;
    return ~nonzero & kHigh;
}

// The index of the first line feed among 16 bytes of text given as two
// words, or 16 when there is none.
inline int first_line_feed_index(std::uint64_t low, std::uint64_t high) {
    int in_low = std::countr_zero(line_feed_high_bits(low)) / 8;
    int in_high = std::countr_zero(line_feed_high_bits(high)) / 8;
    return in_low < 8 ? in_low : 8 + in_high;
}

// How many of the word's bytes, from the first, are digits '0' to '9': 0 to 8.
inline int leading_digit_count(std::uint64_t word) {
    return std::countr_zero(non_digit_high_bits(word)) / 8;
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

// A run of decimal digits read from the text at most two words at a time:
// how many there are, and their value modulo 2^32. `count` is 0 when the
// text does not start with a digit, and also when the run has 16 digits or
// more, which are left to a plain loop.
struct DigitRun {
    int count;
    std::uint32_t value;
};

// Reads 16 bytes from `text`, whatever the length of the run.
inline DigitRun read_digit_run(const unsigned char* text) {
    std::uint64_t word = load_text_word(text);
    int count = leading_digit_count(word);
    if (count < 8) {
        // With no digit at all the value is not used; 1 keeps the shift defined.
        return DigitRun{count, leading_digits_value(word, count == 0 ? 1 : count)};
    }
    static constexpr std::uint64_t kPowersOf10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    std::uint64_t more = load_text_word(text + 8);
    int extra = leading_digit_count(more);
    if (extra == 8) return DigitRun{0, 0};
    // At most 15 digits: the exact value fits in 64 bits, and its low 32
    // bits are the value modulo 2^32.
    std::uint64_t value = std::uint64_t{leading_digits_value(word, 8)} * kPowersOf10[extra];
    if (extra != 0) value += leading_digits_value(more, extra);
    return DigitRun{8 + extra, static_cast<std::uint32_t>(value)};
}

}  // namespace walk
