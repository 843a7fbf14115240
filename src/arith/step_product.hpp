#pragma once

// A step's product, distance * factor rounded to 64 bits, made ahead of the
// chain that adds it to a coordinate (walk_chain.hpp). Nothing in it waits
// for an earlier step, so a block's products can all be made at once.

#include <cstddef>
#include <cstdint>

#include "arith/extended.hpp"
#include "arith/portable_step_product.hpp"

namespace walk {

// The product as the chain adds it fastest: on x87 the long double itself
// (a register load), on the portable arithmetic the unpacked significand,
// exponent and sign.
struct StepProduct {
    Extended value;
};

inline StepProduct step_product(std::int32_t distance, Extended factor) {
#if defined(WALK_NATIVE_EXTENDED)
    return StepProduct{extended_mul(extended_from_int32(distance), factor)};
#else
    return StepProduct{portable_step_product(distance, factor)};
#endif
}

// step_product for `count` steps; out[i] for distances[i] and factors[i].
inline void step_products(const std::int32_t* distances, const Extended* factors, StepProduct* out,
                          std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = step_product(distances[i], factors[i]);
}

}  // namespace walk
