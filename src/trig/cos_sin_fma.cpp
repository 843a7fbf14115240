// The cosine and sine once more, compiled with -mfma so that two_prod is a
// single fused multiply-add; used only where the processor has one.

#include "trig/evaluate_cos_sin.hpp"
#include "trig/cos_sin_variants.hpp"

#if !defined(__FMA__)
#error "cos_sin_fma.cpp must be compiled with -mfma"
#endif

namespace walk {

CosSinPair cos_sin_double_double_fma(double theta) { return evaluate_cos_sin(theta); }

}  // namespace walk
