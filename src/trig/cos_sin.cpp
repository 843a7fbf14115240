#include "trig/cos_sin.hpp"

#include "trig/evaluate_cos_sin.hpp"
#include "trig/cos_sin_variants.hpp"
#include "platform/processor.hpp"

namespace walk {

namespace {

// hi + lo is exact in the extended format's addition, which rounds the
// exact sum once: the pair reaches 64 bits with a single rounding.
Extended to_extended(DoubleDouble value) {
    return extended_add(extended_from_double(value.hi), extended_from_double(value.lo));
}

}  // namespace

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

CosSin cos_sin(double theta) {
    const CosSinPair pair = cos_sin_double_double(theta);
    return CosSin{to_extended(pair.cos), to_extended(pair.sin)};
}

}  // namespace walk
