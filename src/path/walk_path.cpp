#include "path/walk_path.hpp"

#include <cerrno>
#include <cstring>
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
#include "walk/watched_walk.hpp"

namespace walk {
namespace {

constexpr std::string_view kStandardInput = "-";

PathRunEnd failed(std::string message) { return PathRunEnd{1, std::move(message)}; }

PathRunEnd write_failed(int error_number) {
    return failed(std::string("write error: ") + std::strerror(error_number));
}

// The reader for `file`: the named file, or `stream` when there is one.
void open_reader(std::optional<StepReader>& reader, const std::string& file, std::FILE* stream) {
    if (stream != nullptr) {
        reader.emplace(stream);
    } else {
        reader.emplace(file.c_str());
    }
}

// A regular file can be read twice. Standard input, a pipe or a device may
// give its bytes only once, so the drawing copies it first.
bool readable_twice(const std::string& file) {
    std::error_code error;
    return file != kStandardInput && std::filesystem::is_regular_file(file, error);
}

// Copies `file` into `spool`. Answers an empty string, or the message.
std::string spool_file(const std::string& file, SpooledInput& spool) {
    if (file == kStandardInput) return spool.copy_from(stdin, file);
    // "rb", as the reader opens a file: it never creates one.
    errno = 0;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return describe_system_error(file, errno != 0 ? errno : ENOENT);
    std::string problem = spool.copy_from(in, file);
    std::fclose(in);
    return problem;
}

// Follows the walk, showing each step to `watch`. Fills `end` and answers
// false if it failed.
template <typename Watch>
bool walk_watched(const std::string& file, std::FILE* stream, Watch& watch, WalkOutcome& outcome,
                  PathRunEnd& end) {
    std::optional<StepReader> reader;
    open_reader(reader, file, stream);
    if (reader->open_error() != 0) {
        end = failed(describe_system_error(file, reader->open_error()));
        return false;
    }
    outcome = follow_steps_watched(*reader, watch);
    if (!outcome.completed()) {
        end = failed(describe_stop(file, outcome.stop));
        return false;
    }
    return true;
}

}  // namespace

PathRunEnd write_walk_csv(const std::string& file, std::FILE* out) {
    std::FILE* stream = file == kStandardInput ? stdin : nullptr;
    std::optional<StepReader> reader;
    open_reader(reader, file, stream);
    if (reader->open_error() != 0) return failed(describe_system_error(file, reader->open_error()));

    OutputBuffer rows(out);
    rows.append(kCsvHeader);
    auto write_row = [&rows](const WalkedStep& step) { append_csv_row(rows, step); };
    const WalkOutcome outcome = follow_steps_watched(*reader, write_row);
    reader->close();
    const int write_error = rows.flush();
    if (!outcome.completed()) return failed(describe_stop(file, outcome.stop));
    if (write_error != 0) return write_failed(write_error);
    return {};
}

PathRunEnd write_walk_svg(const std::string& file, std::FILE* out) {
    SpooledInput spool;
    std::FILE* stream = nullptr;
    if (!readable_twice(file)) {
        std::string problem = spool_file(file, spool);
        if (!problem.empty()) return failed(std::move(problem));
        stream = spool.rewound();
    }

    PathRunEnd end;
    BoundingBox box;
    auto include = [&box](const WalkedStep& step) { box.include(step.position); };
    WalkOutcome measured;
    if (!walk_watched(file, stream, include, measured, end)) return end;

    const DrawingFrame frame = frame_for(box);
    PathTrace trace(frame);
    auto draw = [&trace](const WalkedStep& step) { trace.add(step.position); };
    if (stream != nullptr) stream = spool.rewound();
    WalkOutcome drawn;
    if (!walk_watched(file, stream, draw, drawn, end)) return end;
    // The second reading must be the walk the first one measured.
    if (!(drawn.position == measured.position)) return failed(file + ": changed while it was being read");
    trace.finish();

    OutputBuffer document(out);
    document.append(svg_document(frame, trace, drawn.position));
    const int write_error = document.flush();
    if (write_error != 0) return write_failed(write_error);
    return {};
}

}  // namespace walk
