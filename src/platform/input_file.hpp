#pragma once

// The step file as the operating system gives it: opened read-only by name,
// never created, and read with one system read a call, so that the reader
// takes what has arrived (a line from a terminal, a write into a pipe) and
// never waits for more than that.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace walk {

// A descriptor of a file open for reading, or -1.
inline constexpr int kNoInputFile = -1;

// Opens `path` for reading in binary (no translation of line ends), and
// only if it exists. Returns the descriptor, or kNoInputFile with errno set.
int open_input_file(const char* path);

// What one read gave: `bytes` read, or 0 at the end of the file or on an
// error, which `error_number` (an errno value) tells apart.
struct InputRead {
    std::size_t bytes = 0;
    int error_number = 0;
};

// One read of at most `capacity` bytes into `buffer`: it returns as soon as
// some bytes are there, however few. A read interrupted by a signal before
// it got anything is tried again.
InputRead read_input_file(int descriptor, unsigned char* buffer, std::size_t capacity);

// The descriptor under a stdio stream the caller opened, to read with
// read_input_file from where the stream stands. A stream that can seek has
// its descriptor put there; one that cannot (a pipe) must hold nothing read
// ahead. On Windows it is switched to binary, as open_input_file opens
// files.
int input_file_of_stream(std::FILE* stream);

// Whether the descriptor is a regular file, whose reads do not wait for a
// writer as a pipe's or a terminal's do, so that reading it ahead changes
// nothing another program sees; if it is, `size` is its size in bytes now.
bool is_regular_input_file(int descriptor, std::uint64_t& size);

// Closes a descriptor that open_input_file gave.
void close_input_file(int descriptor);

}  // namespace walk
