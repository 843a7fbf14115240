#pragma once

// walk-path's command line: walk-path [--svg] [FILE].

#include <string>

namespace walk {

inline constexpr const char* kPathUsage = "usage: walk-path [--svg] [FILE]\n";

inline constexpr const char* kPathHelp =
    "Writes every position of the walk in FILE as CSV on standard output:\n"
    "a header, then one row per step: step,heading,distance,turn,x,y.\n"
    "\n"
    "  --svg   draw the walk as an SVG picture instead\n"
    "  --help  print this help and exit\n"
    "\n"
    "FILE is 019.dat in the current directory by default; - reads standard input.\n";

struct PathOptions {
    enum class Action { csv, svg, help, usage_error };
    Action action = Action::csv;
    std::string file = "019.dat";
    std::string error;  // for a usage error: what was wrong, one line
};

// Reads the arguments after the program's name. "--" ends the options, so
// that a file whose name starts with '-' can be named; "-" alone is a file.
PathOptions parse_path_options(int argc, const char* const* argv);

}  // namespace walk
