// The word-at-a-time helpers of the fast path, against the obvious loops.

#include "input/fast/decimal_word.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace walk {
namespace {

// The byte masks, for every byte value at every place of a word.
TEST(DecimalWord, MarksDigitsAndEqualBytesForEveryByteValueAndPlace) {
    for (int place = 0; place < 8; ++place) {
        for (int value = 0; value < 256; ++value) {
            unsigned char bytes[8];
            for (unsigned char& b : bytes) b = static_cast<unsigned char>(value == '7' ? ',' : '7');
            bytes[place] = static_cast<unsigned char>(value);
            std::uint64_t want_non_digits = 0;
            std::uint64_t want_commas = 0;
            for (int i = 0; i < 8; ++i) {
                const std::uint64_t high_bit = std::uint64_t{0x80} << (8 * i);
                if (bytes[i] < '0' || bytes[i] > '9') want_non_digits |= high_bit;
                if (bytes[i] == ',') want_commas |= high_bit;
            }
            const std::uint64_t word = load_text_word(bytes);
            ASSERT_EQ(non_digit_high_bits(word), want_non_digits) << "byte " << value << " at " << place;
            ASSERT_EQ(byte_equal_high_bits(word, ','), want_commas) << "byte " << value << " at " << place;
        }
    }
}

// Every mask and shift counts the text from the word's low byte, so the
// load must put the first byte there on either byte order.
TEST(DecimalWord, LoadsTheFirstByteAsTheLowByte) {
    const unsigned char text[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(load_text_word(text), 0xEFCDAB8967452301u);
    EXPECT_EQ(reverse_bytes(0x0123456789ABCDEFu), 0xEFCDAB8967452301u);
}

TEST(DecimalWord, ConvertsEveryLengthOfDigits) {
    const char* const kSamples[] = {"0", "7", "10", "99", "100", "905", "1000", "12345", "999999", "1000000",
                                    "9999999", "12345678", "99999999", "00000001", "09", "00400"};
    for (const char* sample : kSamples) {
        std::string digits(sample);
        std::string padded = digits + std::string(8, ';');
        auto count = static_cast<int>(digits.size());
        const auto* bytes = reinterpret_cast<const unsigned char*>(padded.data());
        EXPECT_EQ(leading_digits_value(load_text_word(bytes), count), std::stoul(digits)) << sample;
    }
}

TEST(DecimalWord, ConvertsTwoShortRunsTogether) {
    // Every pair of lengths, with the bytes after each run set to text that
    // must not leak into the values.
    const char* const kRuns[] = {"0", "9", "10", "99", "100", "999", "1000", "9999", "0042", "705"};
    for (const char* a : kRuns) {
        for (const char* b : kRuns) {
            std::string first = std::string(a) + ",-77777";
            std::string second = std::string(b) + "\n98765";
            const auto* first_bytes = reinterpret_cast<const unsigned char*>(first.data());
            const auto* second_bytes = reinterpret_cast<const unsigned char*>(second.data());
            TwoValues values = two_short_values(load_text_word(first_bytes), static_cast<int>(std::strlen(a)),
                                                load_text_word(second_bytes), static_cast<int>(std::strlen(b)));
            EXPECT_EQ(values.first, std::stoul(a)) << a << ' ' << b;
            EXPECT_EQ(values.second, std::stoul(b)) << a << ' ' << b;
        }
    }
}

// A short run (a distance) beside one of up to twelve digits (a turn of any
// 32-bit value), converted together without a branch on the lengths: every
// pair of lengths, at the edges where the second run gains a head of digits
// before its last eight and where its value passes 32 bits, with digits
// after each run that must not leak into the values.
TEST(DecimalWord, ConvertsAShortRunBesideOneOfUpToTwelveDigits) {
    const std::vector<std::string> kFirst = {"0", "7", "10", "99", "305", "999", "1000", "9999", "0001", "0600"};
    const std::vector<std::string> kSecond = {
        "0",          "9",         "12",         "1234",        "99999",       "123456",       "7654321",
        "99999999",   "10000000",  "00000000",   "100000000",   "999999999",   "2147483647",   "2147483648",
        "4294967295", "4294967296", "4294967297", "1234567890",  "0000000001",  "00000000009",  "99999999999",
        "12345678901", "999999999999", "100000000000", "000000000000", "429496729600", "000100000000",
    };
    for (const std::string& first : kFirst) {
        for (const std::string& second : kSecond) {
            // What follows each run in the text is a digit, so that a value
            // read one byte too far is caught.
            const std::string first_text = first + "987654321098765";
            const std::string second_text = second + "876543210987654";
            const auto* first_bytes = reinterpret_cast<const unsigned char*>(first_text.data());
            const auto* second_bytes = reinterpret_cast<const unsigned char*>(second_text.data());
            const TwoValues values = short_and_long_values(first_bytes, static_cast<int>(first.size()), second_bytes,
                                                           static_cast<int>(second.size()));
            EXPECT_EQ(values.first, std::stoull(first)) << first << ' ' << second;
            EXPECT_EQ(values.second, static_cast<std::uint32_t>(std::stoull(second))) << first << ' ' << second;
        }
    }
}

TEST(DecimalWord, ReadsRunsOfEveryLengthModulo2To32) {
    // Runs of 1 to 15 digits, alone and in pairs of every two lengths, with
    // text after each that must not leak into the value.
    std::uint32_t state = 5;
    auto random_run = [&state](int length, std::uint64_t& value) {
        std::string text;
        value = 0;
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            char digit = static_cast<char>('0' + (state >> 24) % 10);
            text += digit;
            value = (value * 10 + static_cast<std::uint64_t>(digit - '0')) % 4294967296u;
        }
        return text;
    };
    for (int first_length = 1; first_length <= 15; ++first_length) {
        for (int second_length = 1; second_length <= 15; ++second_length) {
            std::uint64_t first_value = 0;
            std::uint64_t second_value = 0;
            std::string first = random_run(first_length, first_value) + std::string(16, ',');
            std::string second = random_run(second_length, second_value) + std::string(16, '9');
            const auto* first_bytes = reinterpret_cast<const unsigned char*>(first.data());
            const auto* second_bytes = reinterpret_cast<const unsigned char*>(second.data());
            ASSERT_EQ(digit_run_value(first_bytes, first_length), first_value) << first;
            TwoValues values = two_digit_run_values(first_bytes, first_length, second_bytes, second_length);
            ASSERT_EQ(values.first, first_value) << first << ' ' << second;
            ASSERT_EQ(values.second, second_value) << first << ' ' << second;
        }
    }
}

}  // namespace
}  // namespace walk
