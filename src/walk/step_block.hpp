#pragma once

#include <cstddef>
#include <cstdint>

#include "arith/step_product.hpp"
#include "input/step_result.hpp"
#include "walk/split_direction.hpp"

namespace walk {

// Records are walked in blocks of this many: enough that handing a block
// from one thread to the other costs little beside walking it, few enough
// that the blocks in flight stay in the processors' own caches.
inline constexpr std::size_t kBlockRecords = 2048;

// The directions a block lacks are computed in batches of this many, which
// either thread may take (see walk_in_blocks.cpp).
inline constexpr std::size_t kDirectionBatch = 128;
inline constexpr std::size_t kMostDirectionBatches = kBlockRecords / kDirectionBatch;

// How reading the block ended.
enum class BlockEnd : std::uint8_t {
    more,        // the block is full; the walk goes on after it
    terminator,  // the 0,0 record was read (it is not in the block)
    failure,     // reading stopped short: `stop` says why and where
};

// A block of records, held as arrays, and what each stage adds to them.
struct StepBlock {
    // Filled by read_block: the records up to the terminator or a failure.
    std::size_t count = 0;
    BlockEnd end = BlockEnd::more;
    StepResult stop;  // as next_step answered for the last record read, or the failure
    std::int32_t distance[kBlockRecords];
    std::int32_t turn[kBlockRecords];

    // Filled by find_headings: the heading each record walks along.
    std::int32_t heading[kBlockRecords];

    // Each record's direction is directions[direction_at[i]]: the ones the
    // cache held from directions[0], copied there by look_up_directions in
    // the order of their records, and the computed ones from
    // directions[kBlockRecords], that of missing[j] at kBlockRecords + j,
    // written in a row by the lanes of the batches. look_up_directions also
    // lists the records the cache did not hold (`missing`, each index with
    // kRememberMissing set when the cache should learn it) and their angles.
    SplitDirection directions[2 * kBlockRecords];
    std::uint16_t direction_at[kBlockRecords];
    std::uint32_t missing[kBlockRecords];
    double missing_angle[kBlockRecords];
    std::size_t missing_count = 0;

#if !defined(WALK_NATIVE_EXTENDED)
    // Filled by make_products_if_found, on the integer-only arithmetic:
    // each record's two products, when the cache held every direction.
    bool products_made = false;
    StepProduct x_product[kBlockRecords];
    StepProduct y_product[kBlockRecords];
#endif
};

inline constexpr std::uint32_t kRememberMissing = std::uint32_t{1} << 31;

static_assert(2 * kBlockRecords - 1 <= UINT16_MAX, "direction_at reaches every direction");

inline std::size_t direction_batch_count(const StepBlock& block) {
    return (block.missing_count + kDirectionBatch - 1) / kDirectionBatch;
}

}  // namespace walk
