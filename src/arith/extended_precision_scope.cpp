#include "arith/extended_precision_scope.hpp"

namespace walk {

#if defined(WALK_NATIVE_EXTENDED)

namespace {

// The x87 control word's precision field (bits 8 and 9; both set is 64
// bits) and rounding field (bits 10 and 11; both clear is to nearest).
constexpr std::uint16_t kX87PrecisionBits = 0x0300;
constexpr std::uint16_t kX87RoundingBits = 0x0C00;
constexpr std::uint16_t kX87SixtyFourBitPrecision = 0x0300;

std::uint16_t x87_control_word() {
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void set_x87_control_word(std::uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }

}  // namespace

ExtendedPrecisionScope::ExtendedPrecisionScope() : saved_control_word_(x87_control_word()) {
    const auto wanted = static_cast<std::uint16_t>(
        (saved_control_word_ & ~(kX87PrecisionBits | kX87RoundingBits)) | kX87SixtyFourBitPrecision);
    if (wanted != saved_control_word_) set_x87_control_word(wanted);
}

ExtendedPrecisionScope::~ExtendedPrecisionScope() {
    if (x87_control_word() != saved_control_word_) set_x87_control_word(saved_control_word_);
}

#else

ExtendedPrecisionScope::ExtendedPrecisionScope() = default;
ExtendedPrecisionScope::~ExtendedPrecisionScope() = default;

#endif

}  // namespace walk
