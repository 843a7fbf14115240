#include "path/csv_rows.hpp"

#include <charconv>

namespace walk {
namespace {

// The longest row: a 20-digit step number, three 11-character 32-bit
// numbers, two doubles of at most 24 characters, five commas, a line feed.
constexpr std::size_t kMostRowBytes = 20 + 3 * 11 + 2 * 24 + 5 + 1;

}  // namespace

void append_csv_row(OutputBuffer& out, const WalkedStep& step) {
    char* const start = out.reserve(kMostRowBytes);
    char* const last = start + kMostRowBytes;
    char* at = std::to_chars(start, last, step.number).ptr;
    *at++ = ',';
    at = std::to_chars(at, last, step.heading).ptr;
    *at++ = ',';
    at = std::to_chars(at, last, step.record.distance).ptr;
    *at++ = ',';
    at = std::to_chars(at, last, step.record.turn).ptr;
    *at++ = ',';
    at = std::to_chars(at, last, step.position.x).ptr;
    *at++ = ',';
    at = std::to_chars(at, last, step.position.y).ptr;
    *at++ = '\n';
    out.commit(at);
}

}  // namespace walk
