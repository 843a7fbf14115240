#pragma once

// Where Extended is x87's long double, each operation rounds as the x87
// control word says, and the control word belongs to the thread, not to
// this program: 53-bit precision is the default on some systems, and a
// library loaded into the process may set it, or another rounding mode.
// The walk's digits need 64-bit precision and rounding to nearest, so
// whatever does extended arithmetic for a whole walk holds an
// ExtendedPrecisionScope while it does:
//
//     ExtendedPrecisionScope precision;  // x87: 64 bits, to nearest
//     ... extended_mul, extended_add, cos_sin, move_along ...
//                                        // the old control word comes back
//
// follow_steps does so itself. The single operations (extended_mul,
// cos_sin, take_step, ...) do not, since setting the control word costs
// more than one of them: a caller that uses them for a walk of its own
// holds a scope around the whole of it. The exception masks are left as
// they were. On the portable arithmetic, and off x86, it does nothing.

#include <cstdint>

#include "arith/extended.hpp"

namespace walk {

class ExtendedPrecisionScope {
public:
    ExtendedPrecisionScope();
    ~ExtendedPrecisionScope();

    ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
    ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

private:
#if defined(WALK_NATIVE_EXTENDED)
    std::uint16_t saved_control_word_;
#endif
};

}  // namespace walk
