#pragma once

// A copy of what the first reading of a stream reads (standard input, a
// pipe, a device: they give their bytes only once), in a temporary file
// that can be read again: the drawing reads its walk twice. The copy is
// made as the reader reads, so it ends where the walk ends, at its
// terminator or at its first fault, however much the stream would give;
// memory stays flat whatever the walk's size.

#include <cstddef>
#include <cstdio>
#include <string>

#include "input/step_reader.hpp"

namespace walk {

class SpooledInput {
public:
    SpooledInput() = default;
    ~SpooledInput();
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    // Makes the temporary file (platform/temporary_file.hpp) and has
    // `reader` copy into it every block it reads. Returns an empty string,
    // or what went wrong in the GNU form without the program's name.
    std::string copy_reads_of(StepReader& reader);

    // After the reading: the copy, complete and rewound to its start; or
    // null, with `problem` saying what went wrong writing it.
    std::FILE* rewound(std::string& problem);

private:
    static void keep(void* spool, const unsigned char* bytes, std::size_t count);

    std::FILE* copy_ = nullptr;
    int error_ = 0;  // errno of the first failed write; nothing is written after it
    std::uint32_t windows_error_ = 0;
};

}  // namespace walk
