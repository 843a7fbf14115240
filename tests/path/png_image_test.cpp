/*
 * Checks the PNG encoder and the SVG documents built around a path. The checksums and base64 are
 * first held to fixed values. Then canvases are painted, encoded, and taken apart again by a small
 * reader, whose rows are compared with the canvas pixel by pixel. The SVG tests take a path
 * through its whole course: a frame from a bounding box, a trace fed with positions and then
 * finished, and a document whose size or text is examined. Each trace is finished before its
 * points, canvas or document are read.
 */
#include "path/png_image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "path/path_trace.hpp"
#include "path/svg_document.hpp"

namespace walk {
namespace {

// The PNG reader below checks files with these same two functions, so it is these fixed values
// that tie them to the standards.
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
    // Lengths 0 to 6 meet every remainder by three: one byte left over ends in two pad signs, two
    // bytes in one, none in no padding.
    const std::pair<const char*, const char*> kVectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : kVectors) EXPECT_EQ(base64(plain), encoded) << plain;
    // The explicit length keeps the zero byte. The bits regroup in sixes as 63, 63, 56, 0, which
    // reach the slash at the alphabet's far end.
    EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    // Each byte goes through uint8_t first: where char is signed, a byte of 0x80 or more would
    // otherwise extend its sign over the higher bytes. 00 00 03 70 gives 880.
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint8_t>(bytes[at + 3]);
}

// Reads a PNG of stored deflate blocks back into its filtered rows,
// checking every chunk's CRC, each block's length and the Adler sum.
std::string stored_rows_of(const std::string& png, std::uint32_t& width, std::uint32_t& height,
                           std::string& palette, std::string& transparency) {
    // The fatal ASSERT macros need a void function, so this one uses EXPECT: a mismatch is
    // recorded and the reading goes on.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string idat;
    std::size_t at = 8;
    std::string last_type;
    // Twelve bytes are the smallest chunk: length, type and CRC of four bytes each, around no
    // data.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = big_endian(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length, hence 4 + length bytes from at
        // + 4.
        EXPECT_EQ(big_endian(png, at + 8 + length), png_crc32(png.substr(at + 4, 4 + length))) << type;
        if (type == "IHDR") {
            width = big_endian(data, 0);
            height = big_endian(data, 4);
            // Four bits a pixel, palette colour, then default compression, filter and no
            // interlace. The length 5 is given because the literal holds zero bytes.
            EXPECT_EQ(data.substr(8), std::string("\x04\x03\x00\x00\x00", 5));
        }
        if (type == "PLTE") palette = data;
        if (type == "tRNS") transparency = data;
        // Appended, not assigned, since consecutive IDAT chunks form one zlib stream.
        if (type == "IDAT") idat += data;
        last_type = type;
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(last_type, "IEND");
    // A zlib header read as a big-endian number must divide by 31, as 0x7801 = 30721 = 31 * 991
    // does.
    EXPECT_EQ((static_cast<unsigned>(static_cast<std::uint8_t>(idat[0])) << 8 |
               static_cast<std::uint8_t>(idat[1])) % 31, 0u);
    std::string raw;
    std::size_t z = 2;
    for (;;) {
        // Stored data is whole bytes, so every block header starts on a byte of its own: bit 0
        // marks the last block, bits 1 and 2 the type.
        const auto header = static_cast<std::uint8_t>(idat[z]);
        EXPECT_EQ(header & 6u, 0u);  // stored
        // Deflate puts the low byte first, unlike the chunk fields, so big_endian does not serve
        // here.
        const std::uint32_t length = static_cast<std::uint8_t>(idat[z + 1]) |
                                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(idat[z + 2])) << 8;
        const std::uint32_t not_length = static_cast<std::uint8_t>(idat[z + 3]) |
                                         static_cast<std::uint32_t>(static_cast<std::uint8_t>(idat[z + 4])) << 8;
        EXPECT_EQ(length ^ not_length, 0xFFFFu);
        raw += idat.substr(z + 5, length);
        z += 5 + length;
        if ((header & 1u) != 0) break;
    }
    // After the last block z stands at the Adler sum, which is big-endian and taken over the
    // unpacked rows.
    EXPECT_EQ(big_endian(idat, z), zlib_adler32(raw));
    EXPECT_EQ(z + 4, idat.size());
    return raw;
}

TEST(PngImage, PixelsComeBackWithTheirColours) {
    // Large enough for several stored blocks; odd widths end a row in half a byte.
    for (const auto& [width, height] : {std::pair{9, 3}, std::pair{880, 920}, std::pair{1, 1}}) {
        PixelCanvas canvas(width, height);
        for (int i = 0; i < width * height; i += 7) {
            // The halves aim at pixel centres. At width 9, i = 14 paints x 5, y 1 in colour 14,
            // stored as index 15; pixels between stay at index 0.
            canvas.paint(PixelPoint{i % width + 0.5, i / width + 0.5}, i % kRampColours);
        }
        const std::string png = png_from_canvas(canvas);
        EXPECT_EQ(png.size(), png_size(width, height));
        std::uint32_t got_width = 0;
        std::uint32_t got_height = 0;
        std::string palette;
        std::string transparency;
        const std::string raw = stored_rows_of(png, got_width, got_height, palette, transparency);
        EXPECT_EQ(got_width, static_cast<std::uint32_t>(width));
        EXPECT_EQ(got_height, static_cast<std::uint32_t>(height));
        // The background is transparent, the ramp opaque, in its order.
        EXPECT_EQ(transparency, std::string(1, '\0'));
        ASSERT_EQ(palette.size(), 3u * (kRampColours + 1));
        for (int i = 0; i < kRampColours; ++i) {
            const Rgb colour = ramp_colour(i);
            EXPECT_EQ(palette.substr(3 * static_cast<std::size_t>(i + 1), 3),
                      std::string({static_cast<char>(colour.red), static_cast<char>(colour.green),
                                   static_cast<char>(colour.blue)}));
        }
        // Two pixels share a byte, rounded up: width 9 takes 5 bytes. Each row has one filter byte
        // more, so 9 by 3 unpacks to 18 bytes.
        const std::size_t row_bytes = (static_cast<std::size_t>(width) + 1) / 2;
        ASSERT_EQ(raw.size(), static_cast<std::size_t>(height) * (row_bytes + 1));
        for (int y = 0; y < height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * (row_bytes + 1);
            // Filter 0 leaves the row's bytes as they are; with another the indexes below could
            // not be read directly.
            ASSERT_EQ(raw[row], '\0');
            for (int x = 0; x < width; ++x) {
                const auto byte = static_cast<std::uint8_t>(raw[row + 1 + static_cast<std::size_t>(x) / 2]);
                // The left pixel of a pair is in the high half.
                const unsigned index = x % 2 == 0 ? byte >> 4 : byte & 15u;
                ASSERT_EQ(index, canvas.colour_at(x, y)) << x << "," << y;
            }
            // The half byte past an odd row's end is 0.
            if (width % 2 == 1) {
                ASSERT_EQ(static_cast<std::uint8_t>(raw[row + row_bytes]) & 15u, 0u);
            }
        }
    }
}

// The worst documents: the whole budget of points at the longest
// coordinates, in a new colour every few points, and a full canvas of the
// largest size. Both stay within the bound the drawing promises.
TEST(SvgDocument, StaysWithinItsBoundAtItsLargest) {
    constexpr std::size_t kBound = 610000;
    const DrawingFrame frame = frame_for(BoundingBox{-1e9, 1e9, -1e9, 1e9});
    ASSERT_EQ(frame.width, 880);
    ASSERT_EQ(frame.height, 944);
    // The figures the drawing's comment and manual page give.
    EXPECT_EQ(png_size(880, 944), 416475u);
    // 944 rows of 441 bytes make 416304; seven stored blocks add 35, the zlib header and sum 6,
    // the signature and chunk framing with palette 130. Base64 turns each 3 bytes into 4.
    EXPECT_EQ(base64(std::string(416475, 'x')).size(), 555300u);
    // The origin is a point too, so one step fewer than the budget fills it exactly.
    PathTrace line(frame, kMostPathPoints - 1);
    for (std::size_t i = 1; i < kMostPathPoints; ++i) {
        // The steps go round the four corners and x changes sign each time, so no two neighbours
        // merge.
        const double x = (i % 2 == 0 ? 1 : -1) * 0.9999e9;
        line.add(Position{x, (i % 4 < 2 ? 1 : -1) * 0.9999e9}, i);
    }
    line.finish();
    ASSERT_EQ(line.canvas(), nullptr);
    ASSERT_EQ(line.points().size(), kMostPathPoints);
    const std::string line_document = svg_document(frame, line, Position{-1e9, -1e9});
    EXPECT_LT(line_document.size(), kBound);
    // A lower bound as well, so that a document missing its points cannot pass.
    EXPECT_GT(line_document.size(), kMostPathPoints * 10);

    PathTrace pixels(frame, kMostPathPoints + 1);
    for (std::size_t i = 0; i <= kMostPathPoints; ++i) {
        // Rows a pixel apart, row after row: the points never merge.
        const double column = static_cast<double>(i % 800) / 800.0;
        const double row = static_cast<double>(i / 800) / 800.0;
        pixels.add(Position{-1e9 + 2e9 * column, -1e9 + 2e9 * row}, i + 1);
    }
    pixels.finish();
    ASSERT_NE(pixels.canvas(), nullptr);
    const std::string pixel_document = svg_document(frame, pixels, Position{-1e9, -1e9});
    EXPECT_LT(pixel_document.size(), kBound);
    // More than the base64 of the whole picture, so the image must be embedded in full.
    EXPECT_GT(pixel_document.size(), png_size(880, 944) * 4 / 3);
    std::printf("largest documents: %zu bytes as a line, %zu as pixels\n", line_document.size(),
                pixel_document.size());
}

// The end's label: walk's numbers, and the end's own where walk's wrap.
struct LabelCase {
    Position end;
    const char* shown;    // the first line
    const char* printed;  // the second, or null for none
};

// Coordinates are cut toward zero, and the second line appears only when one leaves the 32-bit
// range: 4000000000 - 4294967296 = -294967296. The second case, at both limits, still fits, and
// -1e-7 must show as 0 without a sign.
const LabelCase kLabelCases[] = {
    {{192.7, 462.2}, "192, 462", nullptr},
    {{-2147483648.5, 2147483647.9}, "-2147483648, 2147483647", nullptr},
    {{1e-7, 4e9}, "0, 4000000000", "walk prints 0, -294967296"},
    {{-1e-7, 4294967296.5}, "0, 4294967296", "walk prints 0, 0"},
    {{2147483648.0, -3.0}, "2147483648, -3", "walk prints -2147483648, -3"},
};

TEST(SvgDocument, TheEndLabelTellsTheTruth) {
    for (const LabelCase& c : kLabelCases) {
        BoundingBox box;
        box.include(c.end);
        const DrawingFrame frame = frame_for(box);
        PathTrace trace(frame, 1);
        trace.add(c.end, 1);
        trace.finish();
        const std::string document = svg_document(frame, trace, c.end);
        const std::size_t label = document.find("class=\"end-label\"");
        ASSERT_NE(label, std::string::npos);
        const std::size_t line_end = document.find('\n', label);
        // Only the label's own line is searched, so text elsewhere in the document cannot satisfy
        // the checks.
        const std::string line = document.substr(label, line_end - label);
        if (c.printed == nullptr) {
            // The closing tag straight after the numbers rules out a second line.
            EXPECT_NE(line.find(std::string(">") + c.shown + "</text>"), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find(std::string(">") + c.shown + "<tspan class=\"printed\""), std::string::npos) << line;
            EXPECT_NE(line.find(std::string(">") + c.printed + "</tspan></text>"), std::string::npos) << line;
        }
    }
}

TEST(SvgDocument, AWalkWithoutStepsHasNoScaleBarNorLegend) {
    for (std::uint64_t steps : {std::uint64_t{0}, std::uint64_t{1}}) {
        const DrawingFrame frame = frame_for(BoundingBox{});
        PathTrace trace(frame, steps);
        // The single step stays at the origin: the scale bar and legend depend on there being a
        // step, not on distance covered.
        if (steps == 1) trace.add(Position{}, 1);
        trace.finish();
        const std::string document = svg_document(frame, trace, Position{});
        EXPECT_EQ(document.find("scale-bar") != std::string::npos, steps != 0);
        EXPECT_EQ(document.find("class=\"legend\"") != std::string::npos, steps != 0);
        if (steps != 0) {
            EXPECT_NE(document.find(">step 1</text>"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace walk
