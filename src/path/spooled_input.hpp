#pragma once

// A copy of a stream that can only be read once (standard input, a pipe),
// in an unnamed temporary file that can be read again and again: the
// drawing reads its walk twice, and memory stays flat whatever the size.

#include <cstdio>
#include <string>

namespace walk {

class SpooledInput {
public:
    SpooledInput() = default;
    ~SpooledInput();
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    // Copies `in` to its end. Returns an empty string, or what went wrong
    // in the GNU form without the program's name ("-: Input/output error").
    std::string copy_from(std::FILE* in, const std::string& in_name);

    // The copy, rewound to its start.
    std::FILE* rewound();

private:
    std::FILE* copy_ = nullptr;
};

}  // namespace walk
