#pragma once

// The walk's printed digits depend on every rounding it does: one wrong last
// bit in a cosine or a sum can move a coordinate across a whole number. So
// the program refuses to be built with the compiler options that let it
// change the value of floating-point arithmetic (-ffast-math and its parts:
// reassociation, reciprocals, no signed zeros, no infinities or NaN).
// Such a build would print wrong digits and exit 0.
//
// These are the macros GCC and Clang define under those options. Clang 14
// defines none for -fassociative-math, -freciprocal-math or
// -fno-signed-zeros given alone; the build files refuse those flags too.

#if defined(__FAST_MATH__)
#error "walk must not be built with -ffast-math (or -Ofast): the printed digits depend on every rounding"
#endif

#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__ == 1
#error "walk must not be built with -ffinite-math-only: the printed digits depend on every rounding"
#endif

#if defined(__ASSOCIATIVE_MATH__)
#error "walk must not be built with -fassociative-math: the printed digits depend on every rounding"
#endif

#if defined(__RECIPROCAL_MATH__)
#error "walk must not be built with -freciprocal-math: the printed digits depend on every rounding"
#endif

#if defined(__NO_SIGNED_ZEROS__)
#error "walk must not be built with -fno-signed-zeros: the printed digits depend on every rounding"
#endif
