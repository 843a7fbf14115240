#pragma once

// The reason the system gives for a failed call, in its own words. On
// POSIX systems that is strerror's text for errno. On Windows the C runtime
// turns the Win32 error behind a failed open, read or write into an errno,
// and the errno's text is the runtime's, not Windows': so the Win32 error is
// kept as well (the runtime leaves it in _doserrno), and its text comes from
// Windows itself. Errors the runtime finds on its own (no Win32 error
// behind them) keep strerror's text there too.

#include <cstdint>
#include <string>

namespace walk {

// Forgets any Win32 error seen so far; call it before a C library call whose
// failure may be described. Does nothing off Windows.
void clear_windows_error();

// The Win32 error behind the last failed C library call since
// clear_windows_error(), or 0 when there is none (always 0 off Windows).
std::uint32_t last_windows_error();

// "No such file or directory" for errno ENOENT; on Windows, given the Win32
// error behind it, Windows' own text ("The system cannot find the file
// specified."), without the line end Windows puts after it.
std::string system_error_text(int error_number, std::uint32_t windows_error = 0);

}  // namespace walk
