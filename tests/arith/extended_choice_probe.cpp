// Compiled, never linked, by compile_checks.sh under each format long double
// can have on x86: the walk takes x87's long double only where it has a
// 64-bit significand, and the portable type everywhere else.

#include <type_traits>

#include "arith/extended.hpp"

#if defined(WALK_PROBE_WANTS_NATIVE)
static_assert(std::is_same_v<walk::Extended, long double>, "x87's long double should carry the walk here");
#else
static_assert(std::is_same_v<walk::Extended, walk::PortableExtended>, "the portable type should carry the walk here");
#endif
