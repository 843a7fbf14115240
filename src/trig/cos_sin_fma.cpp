// The cosine and sine once more, compiled with -mfma so that two_prod is a
// single fused multiply-add; used only where the processor has one.
//
// -mfma also lets the compiler use AVX anywhere in this file, so nothing
// here may have external linkage but the entry point below: an inline
// function from a header emitted here would be an AVX copy, and the linker
// keeps one copy of each for the whole program, maybe this one. So the
// evaluation's headers keep their functions in unnamed namespaces, call no
// inline function of the standard library, and force wide_multiply inline;
// the test fma_object_defines_only_its_entry checks the object file.

#include "trig/evaluate_cos_sin.hpp"
#include "trig/cos_sin_variants.hpp"

#if !defined(__FMA__)
#error "cos_sin_fma.cpp must be compiled with -mfma"
#endif

namespace walk {

CosSinPair cos_sin_double_double_fma(double theta) { return evaluate_cos_sin(theta); }

}  // namespace walk
