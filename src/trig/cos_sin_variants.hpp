#pragma once

// The cosine and sine compiled for two kinds of x86-64 processor: the
// baseline, where two_prod is Dekker's product, and those with fused
// multiply-add, where it is one fma. two_prod is exact either way, so both
// give the same bits; only the speed differs. cos_sin picks one at run time.

#include "trig/cos_sin.hpp"

namespace walk {

CosSinPair cos_sin_double_double_baseline(double theta);

#if defined(WALK_COS_SIN_FMA_VARIANT)
CosSinPair cos_sin_double_double_fma(double theta);
#endif

}  // namespace walk
