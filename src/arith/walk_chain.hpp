#pragma once

// The chains of a walk: coordinate = double(round64(product + coordinate))
// for each product in turn, the one thing in a walk that waits for the step
// before it. The products are made ahead (step_product.hpp); these add them,
// with the same bits as that formula step by step, for every input.
//
// On x87 each step is that formula: an addition, a store as a double and a
// load again, about 20 cycles. The exact shortcuts tried (bench/README.md:
// the rounding to 53 bits inside the register by a constant scaled to the
// binade, and the chain by whole units of binade_chain.hpp on x87's
// products) took longer here: their checks cost more than the cycles they
// take off the chain. On the portable arithmetic, where the formula is
// several times slower, the chain by whole units is about as fast as x87's
// plain step.
//
// On x87 the caller holds an ExtendedPrecisionScope.

#include <cstddef>

#include "arith/binade_chain.hpp"
#include "arith/extended.hpp"
#include "arith/portable_extended.hpp"
#include "arith/portable_step_product.hpp"
#include "arith/step_product.hpp"

namespace walk {

inline ProductBits product_bits(const PortableExtended& product) {
    return ProductBits{product.significand, product.exponent, product.negative};
}

// The step the chains replace, for where their guess fails. (An integer
// sum written for a double and a product alone measured slower than the
// general one here: the general one it is.)
inline double plain_chain_step(double coordinate, Extended product) {
#if defined(WALK_NATIVE_EXTENDED)
    return extended_to_double(extended_add(product, extended_from_double(coordinate)));
#else
    return portable_to_double(portable_add(product, portable_from_double(coordinate)));
#endif
}

// Answers the last coordinate, or `coordinate` itself when count is 0.
inline double run_chain(double coordinate, const StepProduct* products, std::size_t count) {
#if defined(WALK_NATIVE_EXTENDED)
    for (std::size_t i = 0; i < count; ++i) coordinate = plain_chain_step(coordinate, products[i].value);
    return coordinate;
#else
    return run_binade_chain(
        coordinate, products, count, [](const StepProduct& product) { return product_bits(product.value); },
        [](double at, const StepProduct& product) { return plain_chain_step(at, product.value); });
#endif
}

// The x and y chains of the same steps, run side by side: each waits on its
// own previous step only, so together they take about the time of one.
inline void run_two_chains(double& x, double& y, const StepProduct* x_products, const StepProduct* y_products,
                           std::size_t count) {
#if defined(WALK_NATIVE_EXTENDED)
    for (std::size_t i = 0; i < count; ++i) {
        x = plain_chain_step(x, x_products[i].value);
        y = plain_chain_step(y, y_products[i].value);
    }
#else
    run_two_binade_chains(
        x, y, x_products, y_products, count, [](const StepProduct& product) { return product_bits(product.value); },
        [](double at, const StepProduct& product) { return plain_chain_step(at, product.value); });
#endif
}

// The portable arithmetic's chains, on every build: so that x86 can hold
// them against x87, and measure them.
inline void portable_run_two_chains(double& x, double& y, const PortableExtended* x_products,
                                    const PortableExtended* y_products, std::size_t count) {
    run_two_binade_chains(
        x, y, x_products, y_products, count, [](const PortableExtended& product) { return product_bits(product); },
        [](double at, const PortableExtended& product) {
            return portable_to_double(portable_add(product, portable_from_double(at)));
        });
}

inline double portable_run_chain(double coordinate, const PortableExtended* products, std::size_t count) {
    return run_binade_chain(
        coordinate, products, count, [](const PortableExtended& product) { return product_bits(product); },
        [](double at, const PortableExtended& product) {
            return portable_to_double(portable_add(product, portable_from_double(at)));
        });
}

}  // namespace walk
