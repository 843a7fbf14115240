// libFuzzer entry: the input bytes are the contents of "019.dat".
//
// For every input it checks that
// - StepReader, reading from memory and from a file, and the plain
//   reference reader answer every call alike: records, field counts,
//   status, expectation and position; and so does the walk's loop over
//   the records, in runs of varying limits, with each way of classifying
//   a chunk;
// - the walk, on every path (its compiled copies, and in blocks on one
//   thread and on two), stops where the reference says
//   it must: at the first 0,0 record (completed, with a report of two plain
//   decimal lines, at the very position a plain walk of the reference's
//   records reaches), or at the reference's first failure (not completed,
//   with a one-line message that names the file and the place), and
//   reads nothing after that.
// Any breach aborts, which libFuzzer records as a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "cli/diagnostic.hpp"
#include "support/loop_paths.hpp"
#include "support/plain_walk.hpp"
#include "support/reader_transcript.hpp"
#include "support/reference_reader.hpp"
#include "support/walk_paths.hpp"
#include "cli/report.hpp"
#include "input/step_reader.hpp"
#include "walk/walk.hpp"

namespace {

using walk::StepResult;
using walk::StepStatus;
using walk::reference::ReaderCall;

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "walk_fuzzer: %s\n", what.c_str());
    std::abort();
}

// "-?[1-9][0-9]*" or "0": what %d prints, never "-0" nor a leading zero.
bool is_plain_decimal(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    if (text.size() > 1 && text.front() == '0') return false;
    return !(negative && text == "0");
}

void check_report(const std::string& report) {
    std::size_t first_end = report.find('\n');
    if (first_end == std::string::npos || report.empty() || report.back() != '\n' ||
        report.find('\n', first_end + 1) != report.size() - 1 ||
        !is_plain_decimal(std::string_view(report).substr(0, first_end)) ||
        !is_plain_decimal(std::string_view(report).substr(first_end + 1, report.size() - first_end - 2))) {
        finding("report is not two decimal lines: \"" + report + "\"");
    }
}

void check_message(const StepResult& stop) {
    std::string message = walk::describe_stop(walk::kStepFileName, stop);
    std::string place = std::string(walk::kStepFileName) + ":" + std::to_string(stop.where.line) + ":";
    if (stop.status == StepStatus::malformed || stop.status == StepStatus::byte_order_mark) {
        place += std::to_string(stop.where.column) + ":";
    }
    if (message.rfind(place + " ", 0) != 0 || message.find('\n') != std::string::npos) {
        finding("message \"" + message + "\" does not start with \"" + place + " \" on one line");
    }
}

// The bytes through StepReader's file path: a file in memory, opened by
// its /proc name as the reader opens any file.
std::vector<ReaderCall> file_transcript(std::string_view bytes) {
    int fd = memfd_create("019.dat", 0);
    if (fd < 0) finding("memfd_create failed");
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) finding("cannot write the in-memory file");
        done += static_cast<std::size_t>(wrote);
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    walk::StepReader reader(path.c_str());
    if (reader.open_error() != 0) finding("cannot open " + path);
    std::vector<ReaderCall> calls = walk::reference::read_transcript(reader);
    close(fd);
    return calls;
}

// The walk's loop reading `bytes`, by every way of classifying a chunk
// this processor runs, against the reference transcript.
void check_loop_paths(std::string_view bytes, const std::vector<ReaderCall>& reference_calls) {
    for (const walk::reference::LoopPath& path : walk::reference::loop_paths()) {
        walk::StepReader reader(bytes);
        std::vector<ReaderCall> calls = walk::reference::read_transcript_through_loop(reader, walk::reference::kVaryingLimits, path.take);
        std::string difference = walk::reference::first_difference(calls, reference_calls, path.name);
        if (!difference.empty()) finding("readers differ at " + difference);
    }
}

// Index of the call that ends the walk: the first 0,0 record or the first
// call that is not a record.
std::size_t walk_end(const std::vector<ReaderCall>& calls) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].result.status != StepStatus::record || walk::is_terminator(calls[i].record)) return i;
    }
    finding("transcript holds no stop");
}

// Where the reference's records lead, walked the obvious way: each step's
// direction computed afresh, up to the call that ends the walk.
walk::Position plain_position(const std::vector<ReaderCall>& calls, std::size_t end) {
    std::vector<walk::StepRecord> steps;
    for (std::size_t i = 0; i < end; ++i) steps.push_back(calls[i].record);
    return walk::reference::plain_walk(steps);
}

void check_walk(std::string_view bytes, const std::vector<ReaderCall>& reference_calls,
                walk::WalkOutcome (*walk_function)(walk::StepReader&), const char* name) {
    walk::StepReader reader(bytes);
    walk::WalkOutcome outcome = walk_function(reader);
    const std::size_t end_index = walk_end(reference_calls);
    const ReaderCall& end = reference_calls[end_index];
    bool should_complete = end.result.status == StepStatus::record;
    if (outcome.completed() != should_complete) {
        finding(std::string(name) + (outcome.completed() ? " completed" : " failed") +
                "; reference ends with " + walk::reference::describe_call(end));
    }
    if (outcome.completed()) {
        check_report(walk::format_report(outcome.position));
        walk::Position want = plain_position(reference_calls, end_index);
        if (!walk::reference::same_position(outcome.position, want)) {
            finding(std::string(name) + " ends at " + walk::format_report(outcome.position) +
                    "; the plain walk at " + walk::format_report(want));
        }
    }
    // Where the walk stopped, the terminator's place included: nothing after
    // it may be read.
    ReaderCall stop{outcome.stop, outcome.completed() ? end.record : walk::StepRecord{}};
    if (!walk::reference::same_call(stop, end)) {
        finding(std::string(name) + " stopped at " + walk::reference::describe_call(stop) + "; reference: " +
                walk::reference::describe_call(end));
    }
    if (!outcome.completed()) check_message(outcome.stop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    walk::StepReader fast(bytes);
    walk::reference::ReferenceReader slow(bytes);
    std::vector<ReaderCall> fast_calls = walk::reference::read_transcript(fast);
    std::vector<ReaderCall> slow_calls = walk::reference::read_transcript(slow);
    std::string difference = walk::reference::first_difference(fast_calls, slow_calls);
    if (!difference.empty()) finding("readers differ at " + difference);
    difference = walk::reference::first_difference(file_transcript(bytes), slow_calls, "file reader");
    if (!difference.empty()) finding("readers differ at " + difference);
    check_loop_paths(bytes, slow_calls);

    for (const auto& [name, walk_function] : walk::reference::kWalkPaths) {
        check_walk(bytes, slow_calls, walk_function, name);
    }
    return 0;
}
