#include "trig/cos_sin.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "trig/evaluate_cos_sin.hpp"
#include "trig/cos_sin_rounding.hpp"
#include "trig/cos_sin_variants.hpp"
#include "trig/generated/cos_sin_hard_cases.hpp"
#include "trig/rounding_in_doubt.hpp"
#include "platform/processor.hpp"

namespace walk {

// The rare angle whose cosine or sine lies too near a rounding boundary for
// the pair to decide: the correctly rounded values from the table, which
// holds every such angle the walk can form (keyed by |theta|; the cosine
// is even and the sine odd, and so are the pairs). Any other angle keeps
// the pair's own rounding.
CosSin hard_case_or_rounded(double theta, const CosSinPair& pair) {
    const std::uint64_t key = std::bit_cast<std::uint64_t>(std::fabs(theta));
    const auto found = std::lower_bound(kCosSinHardCaseAngles.begin(), kCosSinHardCaseAngles.end(), key);
    if (found == kCosSinHardCaseAngles.end() || *found != key) return rounded_cos_sin(pair);
    const auto index = static_cast<std::size_t>(found - kCosSinHardCaseAngles.begin());
    const CosSinHardCase& hard = kCosSinHardCaseValues[index];
    const double sin_sign = std::signbit(theta) ? -1.0 : 1.0;  // exact
    const DoubleDouble sin{hard.sin.hi * sin_sign, hard.sin.lo * sin_sign};
    return CosSin{to_extended(hard.cos), to_extended(sin)};
}

CosSinPair cos_sin_double_double_baseline(double theta) { return evaluate_cos_sin(theta); }

// Our own cosine and sine rather than the C library's: cosl and sinl give a
// 64-bit significand only where long double is the x87 format, and even
// there they are slow and not always correctly rounded.
// Both arithmetic paths share this code, so they share its digits too.
CosSinPair cos_sin_double_double(double theta) {
#if defined(WALK_COS_SIN_FMA_VARIANT)
    if (processor_features().fma) return cos_sin_double_double_fma(theta);
#endif
    return evaluate_cos_sin(theta);
}

// Correctly rounded for every angle the walk forms from a heading: the pair
// decides all but the few that rounding_in_doubt flags, and those come from
// the table. (The two tests are joined without a branch between them, as
// integers: a bitwise or of two bools would read like a mistaken ||.)
CosSin cos_sin(double theta) {
    const CosSinPair pair = cos_sin_double_double(theta);
    if ((int{rounding_in_doubt(pair.cos)} | int{rounding_in_doubt(pair.sin)}) != 0) [[unlikely]] {
        return hard_case_or_rounded(theta, pair);
    }
    return rounded_cos_sin(pair);
}

}  // namespace walk
