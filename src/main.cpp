// walk: reads walking instructions from "019.dat" in the current directory,
// follows them from the origin facing +y, and prints the final x and y,
// truncated toward zero, one per line. Arguments are ignored.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli/diagnostic.hpp"
#include "cli/report.hpp"
#include "input/step_reader.hpp"
#include "platform/system_error.hpp"
#include "walk/walk.hpp"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "walk: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main() {
    walk::WalkOutcome outcome;
    {
        walk::StepReader reader(walk::kStepFileName);
        if (reader.open_error() != 0) {
            return fail(walk::describe_system_error(walk::kStepFileName, reader.open_error(),
                                                    reader.open_windows_error()));
        }
        try {
            outcome = walk::follow_steps(reader);
        } catch (const std::bad_alloc&) {
            return fail(std::string("out of memory: ") + std::strerror(ENOMEM));
        }
    }
    if (!outcome.completed()) return fail(walk::describe_stop(walk::kStepFileName, outcome.stop));

    walk::clear_windows_error();
    int write_error = walk::write_report(stdout, outcome.position);
    if (write_error != 0) {
        return fail("write error: " + walk::system_error_text(write_error, walk::last_windows_error()));
    }
    return 0;
}
