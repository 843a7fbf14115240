#include "platform/cache_lines.hpp"

#include <cstdint>

#include "platform/processor.hpp"

#if defined(WALK_CACHE_LINE_FLUSH)
#include <immintrin.h>
#endif

namespace walk {

#if defined(WALK_CACHE_LINE_FLUSH)

namespace {

// The smallest line of any x86-64 processor: a larger line is flushed once
// for each of its parts, which costs a little and misses nothing.
constexpr std::uintptr_t kLineBytes = 64;

// A row of CLFLUSHOPT overlaps: each is ordered only against fences,
// locked instructions and earlier writes to its own line. CLFLUSH, which
// every x86-64 processor has, is ordered against the other CLFLUSH too.
// (Later writes may pass either; what memory holds is the same in any
// order.)
[[gnu::target("clflushopt")]] void flush_lines_overlapped(std::uintptr_t first, std::uintptr_t end) {
    for (std::uintptr_t line = first; line < end; line += kLineBytes) {
        _mm_clflushopt(reinterpret_cast<void*>(line));
    }
}

void flush_lines_in_turn(std::uintptr_t first, std::uintptr_t end) {
    for (std::uintptr_t line = first; line < end; line += kLineBytes) {
        _mm_clflush(reinterpret_cast<const void*>(line));
    }
}

}  // namespace

bool can_evict_cache_lines() { return true; }

void evict_cache_lines(const void* data, std::size_t bytes, LineFlush flush) {
    if (bytes == 0) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = start & ~(kLineBytes - 1);
    const std::uintptr_t end = start + bytes;
    if (flush == LineFlush::by_processor && processor_features().clflushopt) {
        flush_lines_overlapped(first, end);
    } else {
        flush_lines_in_turn(first, end);
    }
}

#else

bool can_evict_cache_lines() { return false; }

void evict_cache_lines(const void*, std::size_t, LineFlush) {}

#endif

}  // namespace walk
