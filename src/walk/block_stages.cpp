#include "walk/block_stages.hpp"

#include <algorithm>
#include <type_traits>

#include "arith/step_product.hpp"
#include "arith/walk_chain.hpp"
#include "input/fast/chunk_masks.hpp"
#include "input/fast/whole_chunk_records.hpp"
#include "input/fast/wide_chunk_masks.hpp"
#include "trig/cos_sin_many.hpp"
#include "walk/heading_angle.hpp"
#include "walk/record_loop.hpp"
#include "walk/walk.hpp"

namespace walk {

namespace {

template <typename Classify>
[[gnu::always_inline]] inline void read_block_classified(StepReader& reader, StepBlock& block, Classify classify) {
    std::size_t count = 0;
    const RecordsEnd end = take_records(reader, kBlockRecords, block.stop, classify, [&](const StepRecord& record) {
        block.distance[count] = record.distance;
        block.turn[count] = record.turn;
        ++count;
    });
    block.count = count;
#if !defined(WALK_NATIVE_EXTENDED)
    block.products_made = false;  // until make_products_if_found makes them
#endif
    block.end = end == RecordsEnd::limit        ? BlockEnd::more
                : end == RecordsEnd::terminator ? BlockEnd::terminator
                                                : BlockEnd::failure;
}

#if defined(WALK_WIDE_CHUNKS)
// Compiled for AVX2 and BMI2, as the walk's own copy (walk.cpp).
[[WALK_WIDE_CHUNKS_TARGET]] void read_block_wide(StepReader& reader, StepBlock& block) {
    read_block_classified(reader, block, WideChunkClassifier{});
}
#endif

#if defined(WALK_WHOLE_CHUNKS)
[[WALK_WHOLE_CHUNKS_TARGET]] void read_block_whole(StepReader& reader, StepBlock& block) {
    read_block_classified(reader, block, WholeChunkClassifier{});
}
#endif

}  // namespace

void read_block(StepReader& reader, StepBlock& block) {
    switch (chunk_copy()) {
#if defined(WALK_WHOLE_CHUNKS)
    case ChunkCopy::whole:
        return read_block_whole(reader, block);
#endif
#if defined(WALK_WIDE_CHUNKS)
    case ChunkCopy::wide:
        return read_block_wide(reader, block);
#endif
    default:
        return read_block_classified(reader, block, ChunkClassifier{});
    }
}

std::int32_t find_headings(StepBlock& block, std::int32_t heading) {
    for (std::size_t i = 0; i < block.count; ++i) {
        block.heading[i] = heading;
        heading = turn_clockwise(heading, block.turn[i]);
    }
    return heading;
}

namespace {

// Whether any record of the block will ask the cache: the first after a
// turn in the band, as the one before the block left it, or after any of
// the block's turns but its last that stays in it.
bool asks_the_cache(const StepBlock& block, bool last_turn_in_band) {
    if (last_turn_in_band) return true;
    for (std::size_t i = 0; i + 1 < block.count; ++i) {
        if (turn_stays_in_cache_band(block.turn[i])) return true;
    }
    return false;
}

}  // namespace

void look_up_directions(StepBlock& block, const DirectionCache* cache, bool& last_turn_in_band_after) {
    std::size_t missing = 0;
    if (cache == nullptr || !asks_the_cache(block, last_turn_in_band_after)) {
        // Every direction is missing, and none is remembered: a walk without
        // a cache, or one whose every turn leaves the band (int32's: its
        // lookups took 2.1 ns a record with a slot read and a direction
        // copied for each record, 0.8 so).
        for (std::size_t i = 0; i < block.count; ++i) {
            block.direction_at[i] = static_cast<std::uint16_t>(kBlockRecords + i);
            block.missing_angle[i] = heading_to_radians(block.heading[i]);
            block.missing[i] = static_cast<std::uint32_t>(i);
        }
        block.missing_count = block.count;
        if (block.count != 0) last_turn_in_band_after = turn_stays_in_cache_band(block.turn[block.count - 1]);
        return;
    }
    constexpr std::size_t kLookAhead = 64;
    bool last_turn_in_band = last_turn_in_band_after;  // a local, kept in a register
    std::size_t found = 0;
    // One record looked up, with a branch on whether the cache held it or
    // without one.
    const auto look_up = [&](std::size_t i, auto with_branch) {
        // The headings are all known by now: the slots of the records some
        // way ahead are fetched while this one is looked up. A walk that
        // wanders over many headings finds its slots all over the cache's
        // 2 MiB, beyond the processor's nearer caches (degrees: 7.5 ns a
        // record, 4.8 with slots fetched 64 records ahead, 6.1 at 16).
        // Only for a record the cache will be asked about: a walk whose
        // turns leave the band asks for none, and fetching slots for it
        // would only crowd the caches.
        if (i + kLookAhead < block.count && turn_stays_in_cache_band(block.turn[i + kLookAhead - 1])) {
            fetch_direction_slot(*cache, block.heading[i + kLookAhead]);
        }
        // As in the walk one record at a time: after a turn out of the
        // cache's band, the cache is neither asked nor taught.
        const bool ask_cache = last_turn_in_band;
        last_turn_in_band = turn_stays_in_cache_band(block.turn[i]);
        const std::int32_t heading = block.heading[i];
        const std::uint32_t entry = static_cast<std::uint32_t>(i) | (ask_cache ? kRememberMissing : 0u);
        if constexpr (decltype(with_branch)::value) {
            if (ask_cache) {
                if (const SplitDirection* cached = cached_direction(*cache, heading)) {
                    block.directions[found] = *cached;
                    block.direction_at[i] = static_cast<std::uint16_t>(found++);
                    return;
                }
            }
            block.direction_at[i] = static_cast<std::uint16_t>(kBlockRecords + missing);
            block.missing[missing++] = entry;
        } else {
            // The slot's direction and the missing entry are both written,
            // and the counts tell which one stays. A record the cache is
            // not asked about reads slot 0 instead of its own: a walk whose
            // turns leave the band would otherwise miss the processor's
            // caches at every record (int32's walk: 18.3 ns a record
            // reading its own slots, 16.2 reading slot 0).
            const DirectionSlot& slot = direction_slot(*cache, ask_cache ? heading : 0);
            const std::size_t held = std::size_t{ask_cache} & std::size_t{slot_holds(slot, heading)};
            block.directions[found] = slot.direction;
            block.missing[missing] = entry;
            const std::size_t missing_at = kBlockRecords + missing;
            block.direction_at[i] = static_cast<std::uint16_t>(missing_at + held * (found - missing_at));
            found += held;
            missing += 1 - held;
        }
    };
    // The first records with the branch, and the rest so too if nearly
    // all of those were found or missed, as on a walk that keeps to a few
    // headings; otherwise without it, as on one that wanders, where whether
    // the cache held a direction is as good as random (degrees: 62 %
    // found, the lookups 3.4 ns a record with the branch, 2.3 without;
    // right angles: 1.1 with it, 2.0 without).
    constexpr std::size_t kProbe = 128;
    const std::size_t probe = std::min(kProbe, block.count);
    for (std::size_t i = 0; i < probe; ++i) look_up(i, std::true_type{});
    const bool predictable = missing * 16 <= probe || missing * 16 >= probe * 15;
    if (predictable) {
        for (std::size_t i = probe; i < block.count; ++i) look_up(i, std::true_type{});
    } else {
        for (std::size_t i = probe; i < block.count; ++i) look_up(i, std::false_type{});
    }
    block.missing_count = missing;
    last_turn_in_band_after = last_turn_in_band;
    // The angles of the missing ones only, after: made in the loop above,
    // without its branch, they would be made for every record, and on the
    // integer-only arithmetic an angle costs some 4 ns (its walk of right
    // angles, nearly all found: the lookups 6.1 ns a record so, 2.1 this
    // way; on x87 the same either way for degrees).
    for (std::size_t j = 0; j < missing; ++j) {
        block.missing_angle[j] = heading_to_radians(block.heading[block.missing[j] & ~kRememberMissing]);
    }
}

void make_products_if_found([[maybe_unused]] StepBlock& block) {
#if !defined(WALK_NATIVE_EXTENDED)
    block.products_made = block.missing_count == 0;
    if (!block.products_made) return;
    for (std::size_t i = 0; i < block.count; ++i) {
        const CosSin direction = joined_direction(block.directions[block.direction_at[i]]);
        block.x_product[i] = step_product(block.distance[i], direction.cos);
        block.y_product[i] = step_product(block.distance[i], direction.sin);
    }
#endif
}

namespace {

// The directions of `block`'s missing records first to first + count (at
// most kDirectionBatch), into their places from
// directions[kBlockRecords + first].
void compute_missing_directions(StepBlock& block, std::size_t first, std::size_t count) {
    SplitDirection* const out = &block.directions[kBlockRecords + first];
#if defined(WALK_NATIVE_EXTENDED)
    // Rounded and split in the lanes, as the cache keeps them.
    cos_sin_many_split(&block.missing_angle[first], count, out);
#else
    // Where there are lanes, rounded and split in them too, and put
    // together as the integer-only type without its general addition:
    // int32's directions took 10.1 ns a record from the lanes' pairs, 9.5
    // so. Without lanes (every processor but x86), cos_sin's own pairs,
    // each rounded once: a split would only be undone.
    // (Here count is a batch at most: this arithmetic takes its batches
    // whole, before its chains.)
    const double* const angles = &block.missing_angle[first];
    if (cos_sin_many_in_lanes()) {
        SplitCosSin splits[kDirectionBatch];
        cos_sin_many_split(angles, count, splits);
        for (std::size_t j = 0; j < count; ++j) out[j] = split_direction(splits[j]);
    } else {
        CosSinPair pairs[kDirectionBatch];
        cos_sin_many_pairs(angles, count, pairs);
        for (std::size_t j = 0; j < count; ++j) out[j] = split_direction(pairs[j]);
    }
#endif
}

std::size_t directions_in_batch(const StepBlock& block, std::size_t batch) {
    const std::size_t first = batch * kDirectionBatch;
    return first < block.missing_count ? std::min(kDirectionBatch, block.missing_count - first) : 0;
}

}  // namespace

void compute_direction_batch(StepBlock& block, std::size_t batch) {
    compute_missing_directions(block, batch * kDirectionBatch, directions_in_batch(block, batch));
}

void remember_missing_directions(const StepBlock& block, DirectionCache& cache) {
    for (std::size_t j = 0; j < block.missing_count; ++j) {
        const std::uint32_t entry = block.missing[j];
        if ((entry & kRememberMissing) == 0) continue;
        const std::size_t i = entry & ~kRememberMissing;
        remember_split_direction(cache, block.heading[i], block.directions[kBlockRecords + j]);
    }
}

#if defined(WALK_NATIVE_EXTENDED)

namespace {

// Records first to first + count, each step's two products straight into
// its chains, held in registers: the processor makes the products of the
// steps ahead while the chains wait, as no product waits for a chain. Made
// ahead into arrays instead, each product would cost an 80-bit store and
// load, several cycles each: 9.8 ns a record in all, against 6.0 so.
[[gnu::always_inline]] inline void walk_records(const StepBlock& block, std::size_t first, std::size_t count,
                                                double& x_at, double& y_at) {
    double x = x_at;
    double y = y_at;
    for (std::size_t i = first; i < first + count; ++i) {
        const CosSin direction = joined_direction(block.directions[block.direction_at[i]]);
        x = move_along(x, block.distance[i], direction.cos);
        y = move_along(y, block.distance[i], direction.sin);
    }
    x_at = x;
    y_at = y;
}

}  // namespace

Position walk_block(const StepBlock& block, Position position) {
    walk_records(block, 0, block.count, position.x, position.y);
    return position;
}

Position walk_block_beside(const StepBlock& block, std::size_t first, std::size_t count, Position position,
                           StepBlock* next, std::size_t batch) {
    // The chains wait about 20 cycles a step for their roundings, and leave
    // the vector units idle meanwhile: the lanes of the directions fill
    // them, a few at a time between a few steps, so that the processor
    // runs the two side by side. (A whole batch after a whole stretch would
    // not overlap: the processor looks only a few hundred instructions
    // ahead.) Measured on int32's walk on one thread: with four AVX2 lanes
    // 18.5 ns a record, against 19.6 a batch after a stretch; with the
    // eight AVX-512 lanes, which keep the floating-point units busy
    // themselves, and with two SSE2 lanes, the same either way.
    constexpr std::size_t kStepsBetween = 16;
    const std::size_t directions = next != nullptr ? directions_in_batch(*next, batch) : 0;
    const std::size_t first_direction = batch * kDirectionBatch;
    std::size_t done = 0;
    for (std::size_t at = first; at < first + count; at += kStepsBetween) {
        walk_records(block, at, std::min(kStepsBetween, first + count - at), position.x, position.y);
        if (done < directions) {
            const std::size_t now = std::min(kStepsBetween, directions - done);
            compute_missing_directions(*next, first_direction + done, now);
            done += now;
        }
    }
    if (done < directions) compute_missing_directions(*next, first_direction + done, directions - done);
    return position;
}

#else

namespace {

// Records first to first + count a stretch at a time: its products first,
// none of which waits for another, then the two chains over them (by whole
// units, which go fastest over many steps), kept within the processor's
// first-level cache.
void walk_records(const StepBlock& block, std::size_t first, std::size_t count, double& x, double& y) {
    constexpr std::size_t kStretch = 256;
    StepProduct x_products[kStretch];
    StepProduct y_products[kStretch];
    for (std::size_t at = first; at < first + count; at += kStretch) {
        const std::size_t now = std::min(kStretch, first + count - at);
        for (std::size_t j = 0; j < now; ++j) {
            const CosSin direction = joined_direction(block.directions[block.direction_at[at + j]]);
            x_products[j] = step_product(block.distance[at + j], direction.cos);
            y_products[j] = step_product(block.distance[at + j], direction.sin);
        }
        run_two_chains(x, y, x_products, y_products, now);
    }
}

}  // namespace

Position walk_block(const StepBlock& block, Position position) {
    // The worker made the products: only the chains are left.
    if (block.products_made) {
        run_two_chains(position.x, position.y, block.x_product, block.y_product, block.count);
        return position;
    }
    walk_records(block, 0, block.count, position.x, position.y);
    return position;
}

Position walk_block_beside(const StepBlock& block, std::size_t first, std::size_t count, Position position,
                           StepBlock* next, std::size_t batch) {
    // The integer-only arithmetic's chains keep the integer units busy:
    // nothing to fill beside them, and the batch goes first.
    if (next != nullptr) compute_direction_batch(*next, batch);
    if (block.products_made) {
        run_two_chains(position.x, position.y, &block.x_product[first], &block.y_product[first], count);
        return position;
    }
    walk_records(block, first, count, position.x, position.y);
    return position;
}

#endif

}  // namespace walk
