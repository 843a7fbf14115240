#pragma once

#include <string>
#include <string_view>

#include "input/step_result.hpp"

namespace walk {

// The name the walk always reads, in the current directory.
inline constexpr const char* kStepFileName = "019.dat";

// The reason a walk stopped short, in the GNU form without the program
// name: "019.dat:3:5: expected ',' after the distance".
std::string describe_stop(std::string_view file_name, const StepResult& stop);

// "019.dat: No such file or directory".
std::string describe_system_error(std::string_view file_name, int error_number);

}  // namespace walk
