/*
 * Scans the arguments once from left to right into a PathOptions that starts with the defaults.
 * Help and errors return at once, so whichever comes first wins and later arguments go unread.
 */
#include "path/path_options.hpp"

#include <string_view>

namespace walk {

PathOptions parse_path_options(int argc, const char* const* argv) {
    PathOptions options;
    bool options_ended = false;
    bool file_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" is too short to be an option and so becomes the file.
        const bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (is_option && argument == "--") {
            options_ended = true;
        } else if (is_option && argument == "--help") {
            options.action = PathOptions::Action::help;
            return options;
        } else if (is_option && argument == "--svg") {
            options.action = PathOptions::Action::svg;
        } else if (is_option) {
            options.action = PathOptions::Action::usage_error;
            options.error = "unrecognized option '" + std::string(argument) + "'";
            return options;
        } else if (file_given) {
            options.action = PathOptions::Action::usage_error;
            options.error = "extra operand '" + std::string(argument) + "'";
            return options;
        } else {
            options.file = argument;
            // A separate flag is needed because options.file already holds a default name.
            file_given = true;
        }
    }
    return options;
}

}  // namespace walk
