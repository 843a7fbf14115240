#pragma once

// Every way this build and this processor can take records through the
// walk's loop, each with its own classifier of chunks, for holding each of
// them against the reference reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/fast/chunk_masks.hpp"
#include "input/fast/whole_chunk_records.hpp"
#include "input/fast/wide_chunk_masks.hpp"
#include "platform/processor.hpp"
#include "walk/record_loop.hpp"

namespace walk::reference {

// The chunk masks a word at a time, as processors without SSE2 make them.
struct WordChunkClassifier {
    ChunkMasks operator()(const unsigned char* text) const { return classify_chunk_by_words(text); }
};

using StepFunction = std::function<void(const StepRecord&)>;
// take_records with a classifier of the path's own.
using TakeRecords = std::function<RecordsEnd(StepReader&, std::uint64_t, StepResult&, const StepFunction&)>;

struct LoopPath {
    std::string name;
    TakeRecords take;
};

// Limits for runs of the loop, taken in turn, so that runs end at many
// different records.
inline const std::vector<std::size_t> kVaryingLimits = {3, 1, 64, 2, 16, 255, 5};

inline std::vector<LoopPath> loop_paths() {
    std::vector<LoopPath> paths = {
        {"chunks classified with ChunkClassifier",
         [](StepReader& r, std::uint64_t limit, StepResult& stop, const StepFunction& step) {
             return take_records(r, limit, stop, ChunkClassifier{}, step);
         }},
        {"chunks classified by words",
         [](StepReader& r, std::uint64_t limit, StepResult& stop, const StepFunction& step) {
             return take_records(r, limit, stop, WordChunkClassifier{}, step);
         }},
    };
#if defined(WALK_WIDE_CHUNKS)
    if (processor_features().wide_chunks) {
        paths.push_back({"wide chunks", [](StepReader& r, std::uint64_t limit, StepResult& stop,
                                           const StepFunction& step) {
                             return take_records(r, limit, stop, WideChunkClassifier{}, step);
                         }});
    }
#endif
#if defined(WALK_WHOLE_CHUNKS)
    if (processor_features().whole_chunks) {
        paths.push_back({"whole chunks", [](StepReader& r, std::uint64_t limit, StepResult& stop,
                                            const StepFunction& step) {
                             return take_records(r, limit, stop, WholeChunkClassifier{}, step);
                         }});
    }
#endif
    return paths;
}

}  // namespace walk::reference
