/*
 * Runs a table of command lines through parse_path_options and compares the action, the file and
 * the error text that come back. The rows fix the rules: without an operand the file is 019.dat, a
 * lone "-" is an operand, "--" makes operands of what follows it, and --help ends the reading, so
 * a bad option after it is no error.
 */
#include "path/path_options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace walk {
namespace {

using Action = PathOptions::Action;

struct OptionsCase {
    std::vector<const char*> arguments;  // after the program's name
    Action action;
    const char* file;
    const char* error;
};

const OptionsCase kOptionsCases[] = {
    {{}, Action::csv, "019.dat", ""},
    {{"walk.dat"}, Action::csv, "walk.dat", ""},
    {{"--svg"}, Action::svg, "019.dat", ""},
    {{"--svg", "w.dat"}, Action::svg, "w.dat", ""},
    {{"w.dat", "--svg"}, Action::svg, "w.dat", ""},
    {{"-"}, Action::csv, "-", ""},
    {{"--svg", "-"}, Action::svg, "-", ""},
    {{"--", "--svg"}, Action::csv, "--svg", ""},
    {{"--", "-x"}, Action::csv, "-x", ""},
    {{"--help"}, Action::help, "019.dat", ""},
    {{"--svg", "--help", "--bogus"}, Action::help, "019.dat", ""},
    {{"--bogus"}, Action::usage_error, "019.dat", "unrecognized option '--bogus'"},
    {{"-s"}, Action::usage_error, "019.dat", "unrecognized option '-s'"},
    {{"--SVG"}, Action::usage_error, "019.dat", "unrecognized option '--SVG'"},
    {{"a.dat", "b.dat"}, Action::usage_error, "a.dat", "extra operand 'b.dat'"},
    {{"-", "-"}, Action::usage_error, "-", "extra operand '-'"},
    {{"--", "a", "b"}, Action::usage_error, "a", "extra operand 'b'"},
};

TEST(PathOptions, ReadsTheCommandLine) {
    for (const OptionsCase& c : kOptionsCases) {
        // The program's name takes the first place, as in main. No null pointer follows the last
        // argument, so the count alone marks the end.
        std::vector<const char*> argv{"walk-path"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const PathOptions options = parse_path_options(static_cast<int>(argv.size()), argv.data());
        std::string shown;
        for (const char* a : c.arguments) shown += std::string(a) + " ";
        EXPECT_EQ(options.action, c.action) << shown;
        EXPECT_EQ(options.error, c.error) << shown;
        // With help the file is not compared, so the name in those rows has no effect.
        if (c.action != Action::help) {
            EXPECT_EQ(options.file, c.file) << shown;
        }
    }
}

}  // namespace
}  // namespace walk
