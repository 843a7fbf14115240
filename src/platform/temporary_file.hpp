#pragma once

// A temporary file that no one else sees and that never outlives the
// process: in the user's temporary folder ($TMPDIR, else /tmp, on POSIX
// systems; the folder GetTempPath names on Windows, never the drive's root),
// removed from its folder as soon as it is made on POSIX systems, and marked
// to be deleted when closed on Windows, so it goes away on every way out,
// a crash or a kill included.

#include <cstdint>
#include <cstdio>

namespace walk {

struct TemporaryFile {
    std::FILE* stream = nullptr;  // open for reading and writing, in binary; null on failure
    int error_number = 0;         // errno of the failure
    std::uint32_t windows_error = 0;  // on Windows, the Win32 error behind it
};

TemporaryFile open_temporary_file();

}  // namespace walk
