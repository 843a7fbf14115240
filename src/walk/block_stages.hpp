#pragma once

// The stages a block of records goes through, in order. Each is a plain
// function of the block; which thread runs which, and what waits for what,
// is said once, in walk_in_blocks.cpp.

#include <cstddef>
#include <cstdint>

#include "input/step_reader.hpp"
#include "walk/direction_cache.hpp"
#include "walk/step_block.hpp"
#include "walk/walk.hpp"

namespace walk {

// Reads up to kBlockRecords records into the block, through the walk's
// loop (record_loop.hpp), with the chunk classifier this processor runs.
// Stops at the terminator or at a failure, as the walk one record at a time
// would, and reads nothing after the terminator.
void read_block(StepReader& reader, StepBlock& block);

// The heading each record walks along: `heading` before the first, then
// each turn applied in turn. Answers the heading after the block.
std::int32_t find_headings(StepBlock& block, std::int32_t heading);

// Takes from the cache the directions it holds, and lists the others as
// missing. `last_turn_in_band` is the turn before the block's first record
// kept the walk within the cache's band; it is left as the block's last
// turn leaves it. Without a cache every direction is missing.
void look_up_directions(StepBlock& block, const DirectionCache* cache, bool& last_turn_in_band);

// On the integer-only arithmetic, where a step's two products cost about
// half what its two chains do: makes the block's products when the cache
// held every direction, so that on two threads the worker, which reads
// the block, makes them, and the walking thread runs only the chains. A
// block with directions to compute leaves its products to walk_block.
// Does nothing on x87, whose chains take each product straight from a
// register.
void make_products_if_found(StepBlock& block);

// Computes the missing directions of batch `batch` (0 to
// direction_batch_count(block) - 1). Different batches of a block write
// different records, so two threads may compute two batches at once.
void compute_direction_batch(StepBlock& block, std::size_t batch);

// Teaches the cache the block's missing directions, once all are computed.
void remember_missing_directions(const StepBlock& block, DirectionCache& cache);

// Walks the block's records from `position`: the products (unless
// make_products_if_found made them) and the two chains of roundings, the
// one part of a walk that waits for the step before it.
Position walk_block(const StepBlock& block, Position position);

// Walks the block's records first to first + count from `position`, as
// walk_block does, and computes batch `batch` of `next`'s missing
// directions beside them, where `next` is not null: on x87 the two run side
// by side, in the units each leaves idle.
Position walk_block_beside(const StepBlock& block, std::size_t first, std::size_t count, Position position,
                           StepBlock* next, std::size_t batch);

}  // namespace walk
