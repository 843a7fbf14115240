// walk-path: the walk's every position, as CSV rows or drawn as an SVG
// picture, on standard output. See man/walk-path.1.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "path/path_options.hpp"
#include "path/walk_path.hpp"
#include "platform/standard_descriptors.hpp"

namespace {

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "walk-path: %s\n", message.c_str());
    return status;
}

int print_help() {
    // Cleared so that an error left over from earlier is not reported as the reason for a failed
    // write.
    errno = 0;
    std::fputs(walk::kPathUsage, stdout);
    std::fputs(walk::kPathHelp, stdout);
    // Flushing pushes buffered text out, so a write error shows here and not after the status is
    // chosen; ferror also catches a failure in either fputs.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(1, std::string("write error: ") + std::strerror(errno != 0 ? errno : EIO));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Done before any file is opened, because a new file takes the lowest free descriptor and
    // could otherwise land on standard output's number.
    walk::occupy_closed_standard_descriptors();
    const walk::PathOptions options = walk::parse_path_options(argc, argv);
    walk::PathRunEnd end;
    try {
        switch (options.action) {
            case walk::PathOptions::Action::help:
                return print_help();
            case walk::PathOptions::Action::usage_error:
                std::fprintf(stderr, "walk-path: %s\n%s", options.error.c_str(), walk::kPathUsage);
                return 2;
            case walk::PathOptions::Action::csv:
                end = walk::write_walk_csv(options.file, stdout);
                break;
            case walk::PathOptions::Action::svg:
                end = walk::write_walk_svg(options.file, stdout);
                break;
        }
    } catch (const std::bad_alloc&) {
        // ENOMEM is named outright because bad_alloc need not set errno.
        return fail(1, std::string("out of memory: ") + std::strerror(ENOMEM));
    }
    // Only the csv and svg cases reach this point, so `end` has been assigned by then.
    if (end.status != 0) return fail(end.status, end.message);
    return 0;
}
