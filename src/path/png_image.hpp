#pragma once

// A PixelCanvas as a PNG image: four bits per pixel, indices into a palette
// of 16 colours, the first transparent for the unpainted pixels and the
// rest the ramp's. The image data is stored uncompressed (deflate's stored
// blocks), so its size is fixed by the canvas's: no compressor to write or
// trust, and a bound anyone can check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "path/colour_ramp.hpp"
#include "path/pixel_canvas.hpp"

namespace walk {

// CRC-32 as PNG uses it (ISO 3309), of `bytes`.
std::uint32_t png_crc32(std::string_view bytes);

// Adler-32 as zlib uses it, of `bytes`.
std::uint32_t zlib_adler32(std::string_view bytes);

// The PNG file's bytes.
std::string png_from_canvas(const PixelCanvas& canvas);

// The size png_from_canvas gives for a canvas of this size.
std::size_t png_size(int width, int height);

// RFC 4648 base64, with padding.
std::string base64(std::string_view bytes);

}  // namespace walk
