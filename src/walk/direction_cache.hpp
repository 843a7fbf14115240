#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "trig/cos_sin.hpp"
#include "walk/split_direction.hpp"

namespace walk {

// The cosine and sine of the walker's direction depend on the heading alone,
// and a walk that turns by a few round angles comes back to the same
// headings again and again. This remembers the last pair computed for each
// of a fixed number of slots, chosen by the heading's low bits: a walk that
// wanders within a band of kDirectionSlots consecutive headings never
// evicts one of them.
//
// A remembered pair is the very value cos_sin gave for that heading, so the
// walk's digits are the same as without the cache.
//
// 2 MiB in all: exactly one huge page (see make_direction_cache), so the
// memory a long walk holds is the same whether or not the kernel gives huge
// pages. On x87 that is 2^16 slots of half a cache line each; on the
// integer-only type, whose directions are kept whole, 2^15 of a whole line.
// A walk in steps of 15 degrees misses only on headings it has never met;
// one that turns by any whole degree up to a full turn finds 63 % of its
// directions in 2^16 slots and 52 % in 2^15 (bench/README.md).
#if defined(WALK_NATIVE_EXTENDED)
inline constexpr int kDirectionSlotBits = 16;
inline constexpr std::size_t kDirectionSlotBytes = 32;
#else
inline constexpr int kDirectionSlotBits = 15;
inline constexpr std::size_t kDirectionSlotBytes = 64;
#endif
inline constexpr std::size_t kDirectionSlots = std::size_t{1} << kDirectionSlotBits;

// A short walk is over before a cache of directions could pay for itself
// (making one maps and zeroes 2 MiB), so a walk makes its cache only once it
// has taken this many steps.
inline constexpr std::uint64_t kStepsBeforeCaching = 256;

// A slot remembers its heading whole, so that the lookup compares the
// heading itself. A new cache is zeroed memory, whose tags would pass for
// heading 0; that heading can live only in slot 0, so make_direction_cache
// gives slot 0 the tag 1, which no heading of that slot has.
struct alignas(kDirectionSlotBytes) DirectionSlot {
    std::uint32_t tag;
    SplitDirection direction;
};
static_assert(sizeof(DirectionSlot) == kDirectionSlotBytes, "no slot crosses a cache line");
static_assert(sizeof(DirectionSlot) * kDirectionSlots == std::size_t{2} << 20, "the cache fills one huge page");

struct DirectionCache {
    std::array<DirectionSlot, kDirectionSlots> slots;
};

// The slot a heading lives in.
inline std::size_t direction_slot_index(std::int32_t heading) {
    return static_cast<std::uint32_t>(heading) & (kDirectionSlots - 1);
}

inline std::uint32_t direction_tag(std::int32_t heading) { return static_cast<std::uint32_t>(heading); }

// The tag of an empty slot 0: its index bits are not 0.
inline constexpr std::uint32_t kEmptyFirstSlotTag = 1;

struct DirectionCacheDeleter {
    void operator()(DirectionCache* cache) const;
};
using DirectionCachePtr = std::unique_ptr<DirectionCache, DirectionCacheDeleter>;

// An empty cache: fresh zeroed memory from the kernel, never written
// byte by byte (on Linux a huge page where the kernel gives one), but for
// the tag of slot 0. Empty (no cache at all) when there is no memory for
// it: the cache only saves time, so a walk then computes every direction.
DirectionCachePtr make_direction_cache();

// The slot `heading` lives in, and whether it holds that heading's pair.
inline const DirectionSlot& direction_slot(const DirectionCache& cache, std::int32_t heading) {
    return cache.slots[direction_slot_index(heading)];
}

inline bool slot_holds(const DirectionSlot& slot, std::int32_t heading) { return slot.tag == direction_tag(heading); }

// The remembered pair for `heading`, or nullptr.
inline const SplitDirection* cached_direction(const DirectionCache& cache, std::int32_t heading) {
    const DirectionSlot& slot = direction_slot(cache, heading);
    return slot_holds(slot, heading) ? &slot.direction : nullptr;
}

// Asks the processor to bring the slot of `heading` into its nearer caches,
// for a lookup a little later; no more than a hint.
inline void fetch_direction_slot(const DirectionCache& cache, std::int32_t heading) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&cache.slots[direction_slot_index(heading)]);
#else
    (void)cache;
    (void)heading;
#endif
}

// Remembers the split `direction` of `heading`, evicting whatever shared
// its slot.
inline void remember_split_direction(DirectionCache& cache, std::int32_t heading, const SplitDirection& direction) {
    DirectionSlot& slot = cache.slots[direction_slot_index(heading)];
    slot.tag = direction_tag(heading);
    slot.direction = direction;
}

// Computes the pair for `heading` and remembers it.
CosSin remember_direction(DirectionCache& cache, std::int32_t heading);

// Whether the heading after this turn stays within the band of headings the
// cache can hold around the current one. A walk that jumps further almost
// never lands on a heading it has met, and then looking up and filling the
// cache costs more than it saves: every slot it writes is a cache miss of
// the processor's own.
inline bool turn_stays_in_cache_band(std::int32_t turn) {
    // Shifted by half the band, the turns inside it are 0 .. slots - 1; the
    // sum wraps in 32 bits, so the negative ones land there too.
    constexpr auto kSlots = static_cast<std::uint32_t>(kDirectionSlots);
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(turn) + kSlots / 2) < kSlots;
}

// cos_sin(heading_to_radians(heading)), from the cache when it can.
inline CosSin direction_for(DirectionCache& cache, std::int32_t heading) {
    if (const SplitDirection* cached = cached_direction(cache, heading)) return joined_direction(*cached);
    return remember_direction(cache, heading);
}

}  // namespace walk
