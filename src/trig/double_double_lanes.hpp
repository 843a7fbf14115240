#pragma once

// Pairs of doubles in vector lanes: the operations of arith/double_double.hpp
// written once more on GCC/Clang vector types, the same operations in the
// same order, so that each lane gives the bits the scalar function gives.
// `Lanes` names the vector types and the few operations that differ between
// instruction sets (see cos_sin_lanes_sse2.cpp and cos_sin_lanes_avx2.cpp).
//
// Internal linkage throughout, and no inline function of the standard
// library: the file is compiled for AVX2 too (see cos_sin_fma.cpp).

#include <cstdint>

namespace walk {
namespace {

template <typename Lanes>
struct PairLanes {
    typename Lanes::Double hi;
    typename Lanes::Double lo;
};

// The same bits seen as another vector type of the same size (a cast of
// GCC/Clang vector types reinterprets; it converts no value).
template <typename Lanes>
inline typename Lanes::Bits reinterpret_bits(typename Lanes::Double value) {
    return (typename Lanes::Bits)value;
}

template <typename Lanes>
inline typename Lanes::Double reinterpret_double(typename Lanes::Bits bits) {
    return (typename Lanes::Double)bits;
}

template <typename Lanes>
inline typename Lanes::Double splat(double value) {
    typename Lanes::Double result{};
    for (int i = 0; i < Lanes::kWidth; ++i) result[i] = value;
    return result;
}

template <typename Lanes>
inline typename Lanes::Bits splat_bits(std::uint64_t value) {
    typename Lanes::Bits result{};
    for (int i = 0; i < Lanes::kWidth; ++i) result[i] = value;
    return result;
}

// Per lane: where `mask` is set (all ones) `if_set`, else `if_clear`.
// Lanes::blend where the instruction set has a blend, else bit logic.
template <typename Lanes>
inline typename Lanes::Double select(typename Lanes::Mask mask, typename Lanes::Double if_set,
                                     typename Lanes::Double if_clear) {
    if constexpr (Lanes::kHasBlend) {
        return Lanes::blend(mask, if_set, if_clear);
    } else {
        using Bits = typename Lanes::Bits;
        const Bits chosen =
            ((Bits)mask & reinterpret_bits<Lanes>(if_set)) | (~(Bits)mask & reinterpret_bits<Lanes>(if_clear));
        return reinterpret_double<Lanes>(chosen);
    }
}

template <typename Lanes>
inline PairLanes<Lanes> select(typename Lanes::Mask mask, PairLanes<Lanes> if_set, PairLanes<Lanes> if_clear) {
    return PairLanes<Lanes>{select<Lanes>(mask, if_set.hi, if_clear.hi), select<Lanes>(mask, if_set.lo, if_clear.lo)};
}

template <typename Lanes>
inline PairLanes<Lanes> two_sum(typename Lanes::Double a, typename Lanes::Double b) {
    const typename Lanes::Double sum = a + b;
    const typename Lanes::Double b_part = sum - a;
    const typename Lanes::Double a_part = sum - b_part;
    return PairLanes<Lanes>{sum, (a - a_part) + (b - b_part)};
}

template <typename Lanes>
inline PairLanes<Lanes> fast_two_sum(typename Lanes::Double a, typename Lanes::Double b) {
    const typename Lanes::Double sum = a + b;
    return PairLanes<Lanes>{sum, b - (sum - a)};
}

// The product's error comes from Lanes: one fused multiply-add, or
// Dekker's product where the scalar code of that build uses it.
template <typename Lanes>
inline PairLanes<Lanes> two_prod(typename Lanes::Double a, typename Lanes::Double b) {
    const typename Lanes::Double product = a * b;
    return PairLanes<Lanes>{product, Lanes::product_error(a, b, product)};
}

template <typename Lanes>
inline PairLanes<Lanes> negated(PairLanes<Lanes> a) {
    return PairLanes<Lanes>{-a.hi, -a.lo};
}

template <typename Lanes>
inline PairLanes<Lanes> mul_unnormalised(PairLanes<Lanes> a, PairLanes<Lanes> b) {
    const PairLanes<Lanes> product = two_prod<Lanes>(a.hi, b.hi);
    return PairLanes<Lanes>{product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi)};
}

template <typename Lanes>
inline PairLanes<Lanes> sum_of_three_unnormalised(PairLanes<Lanes> big, PairLanes<Lanes> middle,
                                                  PairLanes<Lanes> small) {
    const PairLanes<Lanes> first = fast_two_sum<Lanes>(big.hi, middle.hi);
    const PairLanes<Lanes> second = fast_two_sum<Lanes>(first.hi, small.hi);
    const typename Lanes::Double trailing = ((first.lo + second.lo) + (big.lo + middle.lo)) + small.lo;
    return PairLanes<Lanes>{second.hi, trailing};
}

}  // namespace
}  // namespace walk
