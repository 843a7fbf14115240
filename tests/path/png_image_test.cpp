#include "path/png_image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "path/path_trace.hpp"
#include "path/svg_document.hpp"

namespace walk {
namespace {

TEST(PngImage, ChecksumsMatchTheirPublishedValues) {
    // The check values of the CRC-32 catalogue and of zlib's documentation.
    EXPECT_EQ(png_crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(png_crc32(""), 0u);
    EXPECT_EQ(png_crc32("IEND"), 0xAE426082u);  // the CRC every PNG ends with
    EXPECT_EQ(zlib_adler32("Wikipedia"), 0x11E60398u);
    EXPECT_EQ(zlib_adler32(""), 1u);
    // Long enough that the sums wrap their modulus many times.
    EXPECT_EQ(zlib_adler32(std::string(100000, '\xff')), 0x149A302Cu);
}

TEST(PngImage, Base64MatchesRfc4648) {
    const std::pair<const char*, const char*> kVectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : kVectors) EXPECT_EQ(base64(plain), encoded) << plain;
    EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint8_t>(bytes[at + 3]);
}

// Reads a PNG of stored deflate blocks back into its filtered rows,
// checking every chunk's CRC, each block's length and the Adler sum.
std::string stored_rows_of(const std::string& png, std::uint32_t& width, std::uint32_t& height) {
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string idat;
    std::size_t at = 8;
    std::string last_type;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = big_endian(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        EXPECT_EQ(big_endian(png, at + 8 + length), png_crc32(png.substr(at + 4, 4 + length))) << type;
        if (type == "IHDR") {
            width = big_endian(data, 0);
            height = big_endian(data, 4);
            EXPECT_EQ(data.substr(8), std::string("\x01\x03\x00\x00\x00", 5));
        }
        if (type == "IDAT") idat += data;
        last_type = type;
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(last_type, "IEND");
    EXPECT_EQ((static_cast<unsigned>(static_cast<std::uint8_t>(idat[0])) << 8 |
               static_cast<std::uint8_t>(idat[1])) % 31, 0u);
    std::string raw;
    std::size_t z = 2;
    for (;;) {
        const auto header = static_cast<std::uint8_t>(idat[z]);
        EXPECT_EQ(header & 6u, 0u);  // stored
        const std::uint32_t length = static_cast<std::uint8_t>(idat[z + 1]) |
                                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(idat[z + 2])) << 8;
        const std::uint32_t not_length = static_cast<std::uint8_t>(idat[z + 3]) |
                                         static_cast<std::uint32_t>(static_cast<std::uint8_t>(idat[z + 4])) << 8;
        EXPECT_EQ(length ^ not_length, 0xFFFFu);
        raw += idat.substr(z + 5, length);
        z += 5 + length;
        if ((header & 1u) != 0) break;
    }
    EXPECT_EQ(big_endian(idat, z), zlib_adler32(raw));
    EXPECT_EQ(z + 4, idat.size());
    return raw;
}

TEST(PngImage, RowsComeBackBitForBit) {
    // Large enough for two stored blocks.
    for (const auto& [width, height] : {std::pair{9, 3}, std::pair{880, 920}, std::pair{1, 1}}) {
        PixelBitmap bitmap(width, height);
        for (int i = 0; i < width * height; i += 7) bitmap.mark(PixelPoint{i % width + 0.5, i / width + 0.5});
        const std::string png = png_from_bitmap(bitmap, Rgb{1, 2, 3});
        EXPECT_EQ(png.size(), png_size(width, height));
        std::uint32_t got_width = 0;
        std::uint32_t got_height = 0;
        const std::string raw = stored_rows_of(png, got_width, got_height);
        EXPECT_EQ(got_width, static_cast<std::uint32_t>(width));
        EXPECT_EQ(got_height, static_cast<std::uint32_t>(height));
        ASSERT_EQ(raw.size(), static_cast<std::size_t>(height) * (bitmap.row_bytes() + 1));
        for (int y = 0; y < height; ++y) {
            const std::string row = raw.substr(static_cast<std::size_t>(y) * (bitmap.row_bytes() + 1),
                                               bitmap.row_bytes() + 1);
            ASSERT_EQ(row[0], '\0');
            ASSERT_EQ(row.substr(1), std::string(reinterpret_cast<const char*>(bitmap.row(y)), bitmap.row_bytes()));
        }
    }
}

// The worst documents: the whole budget of points at the longest
// coordinates, and a full bitmap of the largest canvas. Both stay within
// the bound the drawing promises.
TEST(SvgDocument, StaysWithinItsBoundAtItsLargest) {
    constexpr std::size_t kBound = 610000;
    const DrawingFrame frame = frame_for(BoundingBox{-1e9, 1e9, -1e9, 1e9});
    ASSERT_EQ(frame.width, 880);
    ASSERT_EQ(frame.height, 920);
    // The figures the drawing's comment and manual page give.
    EXPECT_EQ(png_size(880, 920), 102225u);
    EXPECT_EQ(base64(std::string(102225, 'x')).size(), 136300u);
    PathTrace line(frame);
    for (std::size_t i = 1; i < kMostPathPoints; ++i) {
        const double x = (i % 2 == 0 ? 1 : -1) * 0.9999e9;
        line.add(Position{x, (i % 4 < 2 ? 1 : -1) * 0.9999e9});
    }
    line.finish();
    ASSERT_EQ(line.bitmap(), nullptr);
    ASSERT_EQ(line.points().size(), kMostPathPoints);
    const std::string line_document = svg_document(frame, line, Position{-1e9, -1e9});
    EXPECT_LT(line_document.size(), kBound);
    EXPECT_GT(line_document.size(), kMostPathPoints * 10);

    PathTrace pixels(frame);
    for (std::size_t i = 0; i <= kMostPathPoints; ++i) {
        // Rows a pixel apart, row after row: the points never merge.
        const double column = static_cast<double>(i % 800) / 800.0;
        const double row = static_cast<double>(i / 800) / 800.0;
        pixels.add(Position{-1e9 + 2e9 * column, -1e9 + 2e9 * row});
    }
    pixels.finish();
    ASSERT_NE(pixels.bitmap(), nullptr);
    const std::string pixel_document = svg_document(frame, pixels, Position{-1e9, -1e9});
    EXPECT_LT(pixel_document.size(), kBound);
    EXPECT_GT(pixel_document.size(), png_size(880, 920) * 4 / 3);
    std::printf("largest documents: %zu bytes as a line, %zu as pixels\n", line_document.size(),
                pixel_document.size());
}

}  // namespace
}  // namespace walk
