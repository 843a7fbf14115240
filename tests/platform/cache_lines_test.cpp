#include "platform/cache_lines.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace walk {
namespace {

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
TEST(CacheLines, EveryX86_64ProcessorCanEvictThem) { EXPECT_TRUE(can_evict_cache_lines()); }
#endif

constexpr LineFlush kFlushes[] = {LineFlush::by_processor, LineFlush::one_at_a_time};

// An eviction moves lines, never bytes: whatever range it is given, inside
// a line, across lines, from an odd start, every byte reads back the same.
TEST(CacheLines, EvictingKeepsEveryByte) {
    std::vector<unsigned char> bytes(4096 + 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    const std::vector<unsigned char> before = bytes;
    struct Range {
        std::size_t offset, count;
    };
    for (const LineFlush flush : kFlushes) {
        for (const Range range :
             {Range{0, 0}, Range{5, 1}, Range{63, 2}, Range{1, 64}, Range{0, 4096}, Range{7, 4153}}) {
            evict_cache_lines(bytes.data() + range.offset, range.count, flush);
            ASSERT_EQ(bytes, before) << "offset " << range.offset << ", " << range.count << " bytes";
        }
    }
}

#if defined(__linux__)
// A page that may be read between two that may not: a flush of a line of
// either of those would fault.
class GuardedPage : public testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        mapped_ = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped_, MAP_FAILED);
        auto* pages = static_cast<unsigned char*>(mapped_);
        ASSERT_EQ(mprotect(pages, page_, PROT_NONE), 0);
        ASSERT_EQ(mprotect(pages + 2 * page_, page_, PROT_NONE), 0);
        open_ = pages + page_;
        for (std::size_t i = 0; i < page_; ++i) open_[i] = static_cast<unsigned char>(i);
    }
    void TearDown() override {
        if (mapped_ != MAP_FAILED) munmap(mapped_, 3 * page_);
    }
    void expect_bytes_kept() const {
        for (std::size_t i = 0; i < page_; ++i) ASSERT_EQ(open_[i], static_cast<unsigned char>(i)) << i;
    }

    std::size_t page_ = 0;
    void* mapped_ = MAP_FAILED;
    unsigned char* open_ = nullptr;
};

// The range's last line is the last it touches: a range that ends where
// the page ends evicts without a fault, from a start on a line's edge or
// within a line, and so does an empty range that starts there.
TEST_F(GuardedPage, EvictsNoLinePastTheRange) {
    for (const LineFlush flush : kFlushes) {
        for (const std::size_t back : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, page_}) {
            evict_cache_lines(open_ + page_ - back, back, flush);
        }
        evict_cache_lines(open_ + page_, 0, flush);
    }
    expect_bytes_kept();
}

// And its first line is the first: a range that starts where the page
// starts touches no line before it, whatever its length.
TEST_F(GuardedPage, EvictsNoLineBeforeTheRange) {
    for (const LineFlush flush : kFlushes) {
        for (const std::size_t count : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, page_}) {
            evict_cache_lines(open_, count, flush);
        }
    }
    expect_bytes_kept();
}
#endif

}  // namespace
}  // namespace walk
