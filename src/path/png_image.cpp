/*
 * Builds a complete PNG in a string: the signature, then header, palette, transparency, data and
 * end chunks, each framed and checksummed by append_chunk. Pixels go from the canvas through
 * filtered_rows, which packs them into bytes, to stored_zlib, which wraps those in blocks and adds
 * the Adler-32. png_size reaches the same total by arithmetic alone, so a change to the chunks or
 * the block layout has to be made in both places. base64 knows nothing of the format and works on
 * any bytes.
 */
#include "path/png_image.hpp"

#include <array>

namespace walk {
namespace {

// A stored block gives its length in 16 bits, so this is the most one block can hold.
constexpr std::size_t kMostStoredBlock = 65535;

// Entry n is what eight single-bit steps of the reflected CRC make of the byte n, so png_crc32 can
// take a byte at a time. For n = 128, seven shifts leave 1 and the eighth step gives 0xEDB88320.
std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void append_u32_big_endian(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16 & 0xFFu);
    out += static_cast<char>(value >> 8 & 0xFFu);
    out += static_cast<char>(value & 0xFFu);
}

void append_u16_little_endian(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFFu);
    out += static_cast<char>(value >> 8 & 0xFFu);
}

// length, type, data, and the CRC of type and data.
void append_chunk(std::string& png, std::string_view type, std::string_view data) {
    append_u32_big_endian(png, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const std::size_t typed_start = png.size();
    png += type;
    png += data;
    // The CRC is computed from a view into png before the call appends anything, so a reallocation
    // cannot disturb the view.
    append_u32_big_endian(png, png_crc32(std::string_view(png).substr(typed_start)));
}

// The canvas's rows, each after filter type 0 (none), two pixels a byte,
// the left one in the high half.
std::string filtered_rows(const PixelCanvas& canvas) {
    // Rounded up, so an odd width still gets a byte for its last pixel: 5 pixels take 3 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(canvas.width()) + 1) / 2;
    std::string rows;
    rows.reserve(static_cast<std::size_t>(canvas.height()) * (row_bytes + 1));
    for (int y = 0; y < canvas.height(); ++y) {
        rows += '\0';
        for (int x = 0; x < canvas.width(); x += 2) {
            const unsigned left = canvas.colour_at(x, y);
            // With an odd width the last byte has no right pixel, and its low half is filled with
            // 0.
            const unsigned right = x + 1 < canvas.width() ? canvas.colour_at(x + 1, y) : 0u;
            rows += static_cast<char>(left << 4 | right);
        }
    }
    return rows;
}

// A zlib stream holding `raw` in stored deflate blocks.
std::string stored_zlib(std::string_view raw) {
    std::string z;
    z += '\x78';  // deflate, 32 KiB window
    z += '\x01';  // no dictionary; 0x7801 is a multiple of 31
    std::size_t at = 0;
    // The test comes after the body so that empty input still yields one block, marked last, as a
    // deflate stream needs. 70000 bytes make two blocks, of 65535 and 4465.
    do {
        const std::size_t length = raw.size() - at < kMostStoredBlock ? raw.size() - at : kMostStoredBlock;
        const bool last = at + length == raw.size();
        z += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
        append_u16_little_endian(z, static_cast<std::uint32_t>(length));
        // The length again with its 16 bits inverted, which decoders check: 5 is followed by
        // 0xFFFA.
        append_u16_little_endian(z, static_cast<std::uint32_t>(~length & 0xFFFFu));
        z += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
    // The checksum is of the raw bytes, without the block headers, and is big-endian, unlike the
    // block lengths.
    append_u32_big_endian(z, zlib_adler32(raw));
    return z;
}

}  // namespace

std::uint32_t png_crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = make_crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed.
    for (char byte : bytes) c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t zlib_adler32(std::string_view bytes) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (char byte : bytes) {
        // Reducing at each byte keeps both sums below 65521, so neither can overflow and each fits
        // its 16-bit half. The single byte 'a' (97) gives a = 98 and b = 98, hence 0x00620062.
        a = (a + static_cast<std::uint8_t>(byte)) % kModulus;
        b = (b + a) % kModulus;
    }
    return b << 16 | a;
}

std::string png_from_canvas(const PixelCanvas& canvas) {
    // Canvas values run up to kRampColours, and filtered_rows packs them into half bytes without
    // masking, so a longer ramp would spill into the neighbouring pixel.
    static_assert(kRampColours + 1 <= 16, "the palette has 16 entries at four bits a pixel");
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    append_u32_big_endian(header, static_cast<std::uint32_t>(canvas.width()));
    append_u32_big_endian(header, static_cast<std::uint32_t>(canvas.height()));
    header += '\x04';  // four bits per pixel
    header += '\x03';  // palette colours
    header.append(3, '\0');  // deflate, adaptive filters, no interlace
    append_chunk(png, "IHDR", header);
    // Index 0 is the background, white and fully transparent; 1 on, the
    // ramp's colours.
    std::string palette = "\xff\xff\xff";
    // Ramp colour i lands at palette index i + 1, matching the value the canvas stores for it.
    for (int i = 0; i < kRampColours; ++i) {
        const Rgb colour = ramp_colour(i);
        palette += static_cast<char>(colour.red);
        palette += static_cast<char>(colour.green);
        palette += static_cast<char>(colour.blue);
    }
    append_chunk(png, "PLTE", palette);
    // Entries past the transparency chunk's end are opaque.
    append_chunk(png, "tRNS", std::string_view("\x00", 1));
    append_chunk(png, "IDAT", stored_zlib(filtered_rows(canvas)));
    append_chunk(png, "IEND", {});
    return png;
}

std::size_t png_size(int width, int height) {
    const std::size_t raw = static_cast<std::size_t>(height) * ((static_cast<std::size_t>(width) + 1) / 2 + 1);
    const std::size_t blocks = raw == 0 ? 1 : (raw + kMostStoredBlock - 1) / kMostStoredBlock;
    // Two bytes of zlib header, five of header per stored block, four of Adler-32. An 880 x 944
    // canvas has 416304 raw bytes in 7 blocks, which makes 416345.
    const std::size_t idat = 2 + raw + 5 * blocks + 4;
    constexpr std::size_t kChunkFrame = 12;  // length, type, CRC
    constexpr std::size_t kPalette = 3 * (kRampColours + 1);
    return 8 + (kChunkFrame + 13) + (kChunkFrame + kPalette) + (kChunkFrame + 1) + (kChunkFrame + idat) + kChunkFrame;
}

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each group of up to three bytes becomes four characters: 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
                                    static_cast<std::uint8_t>(bytes[at + 2]);
        out += kDigits[group >> 18];
        out += kDigits[group >> 12 & 63u];
        out += kDigits[group >> 6 & 63u];
        out += kDigits[group & 63u];
    }
    const std::size_t left = bytes.size() - at;
    if (left != 0) {
        // The missing bytes count as zero bits and their digits are replaced by '='. The single
        // byte 'M' (0x4D) gives digits 19 and 16, hence "TQ==".
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16;
        if (left == 2) group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
        out += kDigits[group >> 18];
        out += kDigits[group >> 12 & 63u];
        out += left == 2 ? kDigits[group >> 6 & 63u] : '=';
        out += '=';
    }
    return out;
}

}  // namespace walk
