#pragma once

// A PixelBitmap as a PNG image: one bit per pixel, covered pixels in one
// colour and the rest transparent. The image data is stored uncompressed
// (deflate's stored blocks), so its size is fixed by the bitmap's: no
// compressor to write or trust, and a bound anyone can check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "path/pixel_bitmap.hpp"

namespace walk {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// CRC-32 as PNG uses it (ISO 3309), of `bytes`.
std::uint32_t png_crc32(std::string_view bytes);

// Adler-32 as zlib uses it, of `bytes`.
std::uint32_t zlib_adler32(std::string_view bytes);

// The PNG file's bytes.
std::string png_from_bitmap(const PixelBitmap& bitmap, Rgb ink);

// The size png_from_bitmap gives for a bitmap of this size.
std::size_t png_size(int width, int height);

// RFC 4648 base64, with padding.
std::string base64(std::string_view bytes);

}  // namespace walk
