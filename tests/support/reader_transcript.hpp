#pragma once

// Records what a reader answered, call by call, so that two readers given
// the same bytes can be compared in full: every result's status, field
// count, expectation and position, and every record's values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/step_reader.hpp"
#include "input/step_record.hpp"
#include "walk/record_loop.hpp"

namespace walk::reference {

struct ReaderCall {
    StepResult result;
    StepRecord record;  // meaningful only when the result is a record
    // False for a record read by the walk's loop before the last of its run:
    // the loop reports the position after the last record of a run only.
    bool placed = true;
};

// One call of next_step, added to `calls`; true when the transcript ends
// with it, after `left_after_stop` more calls past the first stop.
template <typename Reader>
bool record_next_step(Reader& reader, std::vector<ReaderCall>& calls, std::size_t& left_after_stop) {
    ReaderCall call;
    call.result = reader.next_step(call.record);
    if (call.result.status != StepStatus::record) call.record = StepRecord{};
    calls.push_back(call);
    if (call.result.status == StepStatus::record) return false;
    if (left_after_stop == 0) return true;
    --left_after_stop;
    return false;
}

// Calls next_step until it first answers something other than a record,
// then `calls_after_stop` more times: the character that stopped a record
// stays in the stream, so later calls must agree too.
template <typename Reader>
std::vector<ReaderCall> read_transcript(Reader& reader, std::size_t calls_after_stop = 1) {
    std::vector<ReaderCall> calls;
    std::size_t left_after_stop = calls_after_stop;
    while (!record_next_step(reader, calls, left_after_stop)) {
    }
    return calls;
}

// Reads as the walk does, through take_records, in runs of at most the
// limits given, in turn: `take_run(reader, limit, stop, step)` calls
// take_records with a classifier of its choice. Stops like read_transcript.
// Every record of a run is one call, placed only when it ends the run, with
// the position the reader reports there.
template <typename TakeRecords>
std::vector<ReaderCall> read_transcript_through_loop(StepReader& reader, const std::vector<std::size_t>& limits,
                                                   TakeRecords take_run, std::size_t calls_after_stop = 1) {
    std::vector<ReaderCall> calls;
    std::size_t left_after_stop = calls_after_stop;
    for (std::size_t turn = 0;; ++turn) {
        const std::size_t limit = limits[turn % limits.size()];
        std::size_t count = 0;
        StepResult stop;
        const RecordsEnd end = take_run(reader, std::uint64_t{limit}, stop, [&](const StepRecord& record) {
            ReaderCall call;
            call.result.status = StepStatus::record;
            call.result.fields_converted = 2;
            call.record = record;
            call.placed = false;
            calls.push_back(call);
            ++count;
        });
        if (end == RecordsEnd::limit) {
            if (count != 0) calls.back().result = stop;
            if (count != 0) calls.back().placed = true;
        } else {
            ReaderCall call;
            call.result = stop;
            calls.push_back(call);
            if (end == RecordsEnd::terminator) ++count;
        }
        if (count > limit || (end == RecordsEnd::limit && count != limit)) {
            ReaderCall wrong;
            wrong.result.status = StepStatus::read_error;
            wrong.result.error_number = -1;  // a run over or short of its limit: never what next_step says
            calls.push_back(wrong);
            return calls;
        }
        if (end == RecordsEnd::failure) {
            if (left_after_stop == 0) return calls;
            --left_after_stop;
        }
    }
}

inline const char* status_name(StepStatus status) {
    switch (status) {
        case StepStatus::record:
            return "record";
        case StepStatus::end_of_data:
            return "end_of_data";
        case StepStatus::malformed:
            return "malformed";
        case StepStatus::read_error:
            return "read_error";
        case StepStatus::byte_order_mark:
            return "byte_order_mark";
    }
    return "?";
}

inline const char* expected_name(Expected expected) {
    switch (expected) {
        case Expected::nothing:
            return "nothing";
        case Expected::distance_digits:
            return "distance_digits";
        case Expected::comma:
            return "comma";
        case Expected::turn_digits:
            return "turn_digits";
    }
    return "?";
}

inline std::string describe_call(const ReaderCall& call) {
    const StepResult& r = call.result;
    std::string text = status_name(r.status);
    if (r.status == StepStatus::record) {
        text += " (" + std::to_string(call.record.distance) + "," + std::to_string(call.record.turn) + ")";
    }
    text += " fields=" + std::to_string(r.fields_converted);
    text += " expected=" + std::string(expected_name(r.expected));
    if (call.placed) {
        text += " at " + std::to_string(r.where.line) + ":" + std::to_string(r.where.column);
    } else {
        text += " (inside a run)";
    }
    if (r.error_number != 0) text += " errno=" + std::to_string(r.error_number);
    return text;
}

inline bool same_call(const ReaderCall& a, const ReaderCall& b) {
    return a.result.status == b.result.status && a.result.fields_converted == b.result.fields_converted &&
           a.result.expected == b.result.expected &&
           (a.result.where == b.result.where || !a.placed || !b.placed) &&
           a.result.error_number == b.result.error_number && a.record == b.record;
}

// Empty when the transcripts agree, otherwise the first call that differs.
inline std::string first_difference(const std::vector<ReaderCall>& a, const std::vector<ReaderCall>& b,
                                    const std::string& a_name = "StepReader",
                                    const std::string& b_name = "reference") {
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        std::string prefix = "call " + std::to_string(i + 1) + ": ";
        if (i >= a.size()) return prefix + a_name + " stopped early; " + b_name + ": " + describe_call(b[i]);
        if (i >= b.size()) return prefix + b_name + " stopped early; " + a_name + ": " + describe_call(a[i]);
        if (!same_call(a[i], b[i])) {
            return prefix + a_name + ": " + describe_call(a[i]) + "; " + b_name + ": " + describe_call(b[i]);
        }
    }
    return {};
}

}  // namespace walk::reference
