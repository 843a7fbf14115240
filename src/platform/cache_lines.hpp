#pragma once

#include <cstddef>

namespace walk {

// Whether evict_cache_lines does anything here: on x86-64, built by GCC or
// Clang, where every processor can flush a line; elsewhere it does nothing.
bool can_evict_cache_lines();

// How the lines are flushed: as the processor does it best (CLFLUSHOPT,
// where it has it), or one at a time (CLFLUSH) whatever it has, for the
// tests, which must see both ways.
enum class LineFlush { by_processor, one_at_a_time };

// Writes back and drops, from every cache of the machine, the lines that
// hold the `bytes` bytes at `data`: memory keeps the same contents, and
// the next thread to write them fetches them from memory rather than from
// the cache of the processor that held them last. Where two processors lie
// far apart, that fetch is the cheaper one, and it overlaps others (see
// walk_in_blocks.cpp).
void evict_cache_lines(const void* data, std::size_t bytes, LineFlush flush = LineFlush::by_processor);

}  // namespace walk
