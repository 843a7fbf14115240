#include "path/walk_path.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/diagnostic.hpp"
#include "path/csv_rows.hpp"
#include "path/drawing_frame.hpp"
#include "path/output_buffer.hpp"
#include "path/path_trace.hpp"
#include "path/spooled_input.hpp"
#include "path/svg_document.hpp"
#include "platform/system_error.hpp"
#include "walk/watched_walk.hpp"

namespace walk {
namespace {

constexpr std::string_view kStandardInput = "-";

// Thrown by a watcher to end the walk at once: the walk's loop has no other
// way out before the data ends.
struct WalkCutShort {};

PathRunEnd failed(std::string message) { return PathRunEnd{1, std::move(message)}; }

PathRunEnd write_failed(const OutputBuffer& out, int error_number) {
    return failed("write error: " + system_error_text(error_number, out.windows_error()));
}

PathRunEnd changed_while_read(const std::string& file) { return failed(file + ": changed while it was being read"); }

// The reader for `file`: the named file, or `stream` when there is one.
// Answers an empty string, or the message of a failed open.
std::string open_reader(std::optional<StepReader>& reader, const std::string& file, std::FILE* stream) {
    if (stream != nullptr) {
        reader.emplace(stream);
    } else {
        reader.emplace(file.c_str());
    }
    if (reader->open_error() == 0) return {};
    return describe_system_error(file, reader->open_error(), reader->open_windows_error());
}

std::FILE* stream_for(const std::string& file) { return file == kStandardInput ? stdin : nullptr; }

// A regular file can be read twice. Standard input, a pipe or a device may
// give its bytes only once, so the drawing keeps a copy of them.
bool readable_twice(const std::string& file) {
    std::error_code error;
    return file != kStandardInput && std::filesystem::is_regular_file(file, error);
}

}  // namespace

PathRunEnd write_walk_csv(const std::string& file, std::FILE* out) {
    std::optional<StepReader> reader;
    std::string problem = open_reader(reader, file, stream_for(file));
    if (!problem.empty()) return failed(std::move(problem));

    OutputBuffer rows(out);
    rows.append(kCsvHeader);
    // A failed write ends the walk: the rows after it have nowhere to go,
    // and the input may never end.
    auto write_row = [&rows](const WalkedStep& step) {
        append_csv_row(rows, step);
        if (rows.failed()) throw WalkCutShort{};
    };
    WalkOutcome outcome;
    bool cut_short = false;
    try {
        outcome = follow_steps_watched(*reader, write_row);
    } catch (const WalkCutShort&) {
        cut_short = true;
    }
    reader->close();
    const int write_error = rows.flush();
    if (!cut_short && !outcome.completed()) return failed(describe_stop(file, outcome.stop));
    if (write_error != 0) return write_failed(rows, write_error);
    return {};
}

PathRunEnd measure_walk(const std::string& file, StepReader& reader, WalkMeasure& measure) {
    measure = WalkMeasure{};
    auto include = [&measure](const WalkedStep& step) {
        measure.box.include(step.position);
        measure.steps = step.number;
    };
    const WalkOutcome measured = follow_steps_watched(reader, include);
    if (!measured.completed()) return failed(describe_stop(file, measured.stop));
    measure.end = measured.position;
    return {};
}

PathRunEnd draw_measured_walk(const std::string& file, StepReader& reader, const WalkMeasure& measure,
                              std::FILE* out) {
    // A file changed since it was measured could put a point anywhere, or
    // go on for ever: the reading stops at the first step that is not the
    // measured walk's.
    const DrawingFrame frame = frame_for(measure.box);
    PathTrace trace(frame, measure.steps);
    std::uint64_t steps_drawn = 0;
    auto draw = [&](const WalkedStep& step) {
        if (step.number > measure.steps || !measure.box.holds(step.position)) throw WalkCutShort{};
        trace.add(step.position, step.number);
        steps_drawn = step.number;
    };
    WalkOutcome drawn;
    try {
        drawn = follow_steps_watched(reader, draw);
    } catch (const WalkCutShort&) {
        return changed_while_read(file);
    }
    if (!drawn.completed()) return failed(describe_stop(file, drawn.stop));
    if (steps_drawn != measure.steps || !(drawn.position == measure.end)) return changed_while_read(file);
    trace.finish();

    OutputBuffer document(out);
    document.append(svg_document(frame, trace, drawn.position));
    const int write_error = document.flush();
    if (write_error != 0) return write_failed(document, write_error);
    return {};
}

PathRunEnd write_walk_svg(const std::string& file, std::FILE* out) {
    // The first reading measures the walk, copying what it reads when the
    // file cannot be read again.
    const bool copied = !readable_twice(file);
    SpooledInput spool;
    WalkMeasure measure;
    {
        std::optional<StepReader> reader;
        std::string problem = open_reader(reader, file, stream_for(file));
        if (!problem.empty()) return failed(std::move(problem));
        if (copied) {
            problem = spool.copy_reads_of(*reader);
            if (!problem.empty()) return failed(std::move(problem));
        }
        PathRunEnd end = measure_walk(file, *reader, measure);
        if (end.status != 0) return end;
    }

    std::FILE* copy = nullptr;
    if (copied) {
        std::string problem;
        copy = spool.rewound(problem);
        if (copy == nullptr) return failed(std::move(problem));
    }
    std::optional<StepReader> reader;
    std::string problem = open_reader(reader, file, copy);
    if (!problem.empty()) return failed(std::move(problem));
    return draw_measured_walk(file, *reader, measure, out);
}

}  // namespace walk
