#pragma once

// Zeroed memory straight from the operating system, for a large table that
// a long run touches all over.

#include <cstddef>

namespace walk {

// `bytes` of zeroed memory aligned to at least 64 bytes, or nullptr when
// there is none to give. On Linux it is a region of its own, aligned to a
// 2 MiB huge page, and the kernel is asked to back it with huge pages;
// elsewhere the C library's aligned memory, zeroed.
void* allocate_zeroed_pages(std::size_t bytes);

// Gives back what allocate_zeroed_pages(bytes) gave.
void free_zeroed_pages(void* pages, std::size_t bytes);

}  // namespace walk
