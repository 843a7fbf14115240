#include "platform/zeroed_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace walk {
namespace {

TEST(ZeroedPages, AreZeroedAndAlignedToACacheLine) {
    // Sizes that are and are not whole numbers of lines or of pages; each
    // is written all over before it is given back, so that memory used
    // again must come back zeroed.
    for (std::size_t bytes : {std::size_t{64}, std::size_t{100}, std::size_t{4096}, std::size_t{2} << 20,
                              (std::size_t{2} << 20) + 1}) {
        for (int round = 0; round < 3; ++round) {
            auto* pages = static_cast<unsigned char*>(allocate_zeroed_pages(bytes));
            ASSERT_NE(pages, nullptr) << bytes;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % 64, 0u) << bytes;
            EXPECT_TRUE(std::all_of(pages, pages + bytes, [](unsigned char b) { return b == 0; })) << bytes;
            std::fill(pages, pages + bytes, static_cast<unsigned char>(0xA5));
            free_zeroed_pages(pages, bytes);
        }
    }
}

}  // namespace
}  // namespace walk
