#pragma once

#include <cstdint>

namespace walk {

// One walking instruction: walk `distance` straight ahead, then turn
// clockwise by `turn` whole degrees. The pair (0, 0) ends the list.
struct StepRecord {
    std::int32_t distance = 0;
    std::int32_t turn = 0;

    friend bool operator==(const StepRecord&, const StepRecord&) = default;
};

inline bool is_terminator(const StepRecord& record) {
    return record.distance == 0 && record.turn == 0;
}

}  // namespace walk
