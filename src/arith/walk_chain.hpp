#pragma once

// The chains of a walk: coordinate = double(round64(product + coordinate))
// for each product in turn, the one thing in a walk that waits for the step
// before it. The products are made ahead (step_product.hpp); these add them.
// Each gives the same bits as that formula step by step, for every input:
// on x87 by rounding to 53 bits inside the register (x87_chain.hpp), on the
// portable arithmetic in integers (portable_step.hpp).
//
// On x87 the caller holds an ExtendedPrecisionScope.

#include <cstddef>

#include "arith/extended.hpp"
#include "arith/portable_step.hpp"
#include "arith/step_product.hpp"
#include "arith/x87_chain.hpp"

namespace walk {

// Answers the last coordinate, or `coordinate` itself when count is 0.
inline double run_chain(double coordinate, const StepProduct* products, std::size_t count) {
#if defined(WALK_NATIVE_EXTENDED)
    return x87_run_chain(coordinate, products, count);
#else
    PortableExtended at = portable_from_double(coordinate);
    for (std::size_t i = 0; i < count; ++i) at = portable_detail::move_exactly(at, products[i].value);
    return portable_to_double(at);
#endif
}

// The x and y chains of the same steps, run side by side: each waits on its
// own previous step only, so together they take about the time of one.
inline void run_two_chains(double& x, double& y, const StepProduct* x_products, const StepProduct* y_products,
                           std::size_t count) {
#if defined(WALK_NATIVE_EXTENDED)
    x87_run_two_chains(x, y, x_products, y_products, count);
#else
    PortableExtended at_x = portable_from_double(x);
    PortableExtended at_y = portable_from_double(y);
    for (std::size_t i = 0; i < count; ++i) {
        at_x = portable_detail::move_exactly(at_x, x_products[i].value);
        at_y = portable_detail::move_exactly(at_y, y_products[i].value);
    }
    x = portable_to_double(at_x);
    y = portable_to_double(at_y);
#endif
}

}  // namespace walk
