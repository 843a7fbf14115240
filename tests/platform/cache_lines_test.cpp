#include "platform/cache_lines.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace walk {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
TEST(CacheLines, EveryX86_64ProcessorCanEvictThem) { EXPECT_TRUE(can_evict_cache_lines()); }
#endif

// An eviction moves lines, never bytes: whatever range it is given, inside
// a line, across lines, from an odd start, every byte reads back the same.
TEST(CacheLines, EvictingKeepsEveryByte) {
    std::vector<unsigned char> bytes(4096 + 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    const std::vector<unsigned char> before = bytes;
    struct Range {
        std::size_t offset, count;
    };
    for (const Range range : {Range{0, 0}, Range{5, 1}, Range{63, 2}, Range{1, 64}, Range{0, 4096}, Range{7, 4153}}) {
        evict_cache_lines(bytes.data() + range.offset, range.count);
        ASSERT_EQ(bytes, before) << "offset " << range.offset << ", " << range.count << " bytes";
    }
}

#if defined(__linux__)
// The range's last line is the last it touches: a range that ends where a
// page ends, before one that may not be read, evicts without a fault, from
// a start on a line's edge or within a line, and so does an empty range
// that starts there.
TEST(CacheLines, EvictsNoLinePastTheRange) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* first_page = static_cast<unsigned char*>(mapped);
    ASSERT_EQ(mprotect(first_page + page, page, PROT_NONE), 0);
    for (std::size_t i = 0; i < page; ++i) first_page[i] = static_cast<unsigned char>(i);
    for (const std::size_t back : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, page}) {
        evict_cache_lines(first_page + page - back, back);
    }
    evict_cache_lines(first_page + page, 0);
    for (std::size_t i = 0; i < page; ++i) ASSERT_EQ(first_page[i], static_cast<unsigned char>(i)) << i;
    munmap(mapped, 2 * page);
}
#endif

}  // namespace
}  // namespace walk
