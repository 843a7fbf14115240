#include "arith/extended_precision_scope.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "support/walk_paths.hpp"
#include "walk/walk.hpp"

#if defined(WALK_NATIVE_EXTENDED) && __has_include(<fpu_control.h>)
#include <fpu_control.h>
#define WALK_TEST_X87_CONTROL_WORD 1
#endif

namespace walk {
namespace {

#if defined(WALK_TEST_X87_CONTROL_WORD)

fpu_control_t control_word() {
    fpu_control_t word;
    _FPU_GETCW(word);
    return word;
}

void set_control_word(fpu_control_t word) { _FPU_SETCW(word); }

// Puts the test's own control word back however the test ends.
class RestoreControlWord {
public:
    RestoreControlWord() : saved_(control_word()) {}
    ~RestoreControlWord() { set_control_word(saved_); }
    RestoreControlWord(const RestoreControlWord&) = delete;
    RestoreControlWord& operator=(const RestoreControlWord&) = delete;

private:
    fpu_control_t saved_;
};

// The default control word with another precision and rounding.
fpu_control_t default_word_with(fpu_control_t precision, fpu_control_t rounding) {
    return static_cast<fpu_control_t>((_FPU_DEFAULT & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) | precision | rounding);
}

// A walk of every kind of step the walk's loop has: short, then long enough
// that the directions come from the cache, with varied turns.
std::string varied_walk(int records) {
    std::string text;
    for (int i = 0; i < records; ++i) {
        text += std::to_string((i * 7919) % 2001 - 1000) + ',' + std::to_string((i * 104729) % 721 - 360) + '\n';
    }
    return text + "0,0\n";
}

struct Bits {
    std::uint64_t x;
    std::uint64_t y;
    friend bool operator==(const Bits&, const Bits&) = default;
};

Bits bits_of(Position position) {
    return Bits{std::bit_cast<std::uint64_t>(position.x), std::bit_cast<std::uint64_t>(position.y)};
}

Bits followed(const std::string& text, WalkOutcome (*follow)(StepReader&)) {
    StepReader reader{std::string_view(text)};
    const WalkOutcome outcome = follow(reader);
    EXPECT_TRUE(outcome.completed());
    return bits_of(outcome.position);
}

// The same walk with no scope of its own: take_step leaves the control word
// to its caller, so this shows what the current one does to the digits.
Bits stepped_plainly(const std::string& text) {
    StepReader reader{std::string_view(text)};
    Position position;
    std::int32_t heading = kStartHeading;
    StepRecord record;
    while (reader.next_step(record).status == StepStatus::record && !is_terminator(record)) {
        position = take_step(position, heading, record.distance);
        heading = turn_clockwise(heading, record.turn);
    }
    return bits_of(position);
}

struct ControlWordCase {
    const char* name;
    fpu_control_t precision;
    fpu_control_t rounding;
};

const ControlWordCase kForeignControlWords[] = {
    {"53-bit precision", _FPU_DOUBLE, _FPU_RC_NEAREST},
    {"24-bit precision", _FPU_SINGLE, _FPU_RC_NEAREST},
    {"rounding toward zero", _FPU_EXTENDED, _FPU_RC_ZERO},
    {"53-bit precision, rounding up", _FPU_DOUBLE, _FPU_RC_UP},
};

TEST(ExtendedPrecisionScope, WalksGiveTheSameBitsWhateverTheCallersControlWord) {
    // One walk too short for the cache of directions, one long enough.
    const std::string texts[] = {varied_walk(40), varied_walk(2000)};
    for (const std::string& text : texts) {
        const Bits expected = followed(text, follow_steps);
        ASSERT_EQ(stepped_plainly(text), expected) << "the default control word is 64 bits to nearest";
        for (const ControlWordCase& c : kForeignControlWords) {
            RestoreControlWord restore;
            const fpu_control_t foreign = default_word_with(c.precision, c.rounding);
            set_control_word(foreign);
            // The walk is one whose digits this control word changes...
            ASSERT_NE(stepped_plainly(text), expected) << c.name << ", walk of " << text.size() << " bytes";
            // ...yet every path of the walk gives the bits of the default,
            // the one whose second thread starts with the caller's word too.
            for (const auto& [name, walk_function] : reference::kWalkPaths) {
                set_control_word(foreign);
                const Bits got = followed(text, walk_function);
                const fpu_control_t after = control_word();
                set_control_word(_FPU_DEFAULT);
                EXPECT_EQ(got, expected) << name << ", " << c.name << ", walk of " << text.size() << " bytes";
                EXPECT_EQ(after, foreign) << name << ", " << c.name << ": the caller's control word is put back";
            }
        }
    }
}

TEST(ExtendedPrecisionScope, SetsPrecisionAndRoundingOnlyAndRestoresTheWord) {
    RestoreControlWord restore;
    // 53 bits, rounding down, and the invalid-operation exception unmasked.
    const auto foreign = static_cast<fpu_control_t>(default_word_with(_FPU_DOUBLE, _FPU_RC_DOWN) & ~_FPU_MASK_IM);
    set_control_word(foreign);
    fpu_control_t inside;
    fpu_control_t inner_inside;
    fpu_control_t after_inner;
    {
        ExtendedPrecisionScope precision;
        inside = control_word();
        {
            ExtendedPrecisionScope nested;
            inner_inside = control_word();
        }
        after_inner = control_word();
    }
    const fpu_control_t after = control_word();
    set_control_word(_FPU_DEFAULT);
    EXPECT_EQ(inside, static_cast<fpu_control_t>((foreign & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_EXTENDED));
    EXPECT_EQ(inner_inside, inside);
    EXPECT_EQ(after_inner, inside);
    EXPECT_EQ(after, foreign);
}

#else

TEST(ExtendedPrecisionScope, NothingToSetOnThePortableArithmetic) {
    GTEST_SKIP() << "Extended is not x87's long double in this build";
}

#endif

}  // namespace
}  // namespace walk
