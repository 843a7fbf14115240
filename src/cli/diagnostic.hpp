#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/step_result.hpp"

namespace walk {

// The name the walk always reads, in the current directory.
inline constexpr const char* kStepFileName = "019.dat";

// The reason a walk stopped short, in the GNU form without the program
// name: "019.dat:3:5: expected ',' after the distance".
std::string describe_stop(std::string_view file_name, const StepResult& stop);

// "019.dat: No such file or directory": the system's reason for errno, or
// on Windows for the Win32 error behind it, where there is one.
std::string describe_system_error(std::string_view file_name, int error_number, std::uint32_t windows_error = 0);

}  // namespace walk
