/*
 * Writes the SVG as text, small helpers appending each element to one string that svg_document
 * returns. SVG paints in document order, so the order of calls there is also the stacking order:
 * background, axes, path, marks, end label, then the scale bar and legend. Positions reach the
 * helpers already in pixels, converted by the frame, while the frame's scale is used again for the
 * bar and for the data-scale attribute. The path itself is either vector lines or an embedded PNG,
 * whichever the trace holds.
 */
#include "path/svg_document.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/report.hpp"
#include "path/colour_ramp.hpp"
#include "path/png_image.hpp"

namespace walk {
namespace {

constexpr double kMarkRadius = 5.0;

// A canvas coordinate to a tenth of a pixel: "123.4".
void append_tenths(std::string& out, double value) {
    // Rounding to whole tenths first leaves only integer work for the digits, and a value such as
    // -0.04 becomes 0 and prints as "0.0", not "-0.0".
    const double tenths = std::round(value * 10.0);
    const auto whole = static_cast<long long>(tenths);
    const long long magnitude = whole < 0 ? -whole : whole;
    // The sign is written apart from the digits because -5 / 10 is 0 in integers: without this,
    // -0.5 would come out as "0.5".
    if (whole < 0) out += '-';
    out += std::to_string(magnitude / 10);
    out += '.';
    out += static_cast<char>('0' + magnitude % 10);
}

void append_shortest(std::string& out, double value) {
    char text[32];
    // The shortest form of a double that reads back exactly takes at most 24 characters, so the
    // buffer cannot run out. to_chars writes no terminator, hence the append up to its end
    // pointer.
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A scale bar's length as people write it: "200000", "0.05".
void append_plain(std::string& out, double value) {
    // Fixed notation has no exponent, so the largest doubles need 309 digits.
    char text[400];
    out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

void append_attribute(std::string& out, const char* name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_tenths(out, value);
    out += '"';
}

void append_line(std::string& out, const char* css_class, PixelPoint from, PixelPoint to) {
    out += "<line class=\"";
    out += css_class;
    out += '"';
    append_attribute(out, "x1", from.x);
    append_attribute(out, "y1", from.y);
    append_attribute(out, "x2", to.x);
    append_attribute(out, "y2", to.y);
    out += "/>\n";
}

void append_point(std::string& out, PixelPoint point) {
    append_tenths(out, point.x);
    out += ',';
    append_tenths(out, point.y);
}

// The line, one path per run of points in one colour, each from the last
// point of the run before it.
void append_path_line(std::string& out, const DrawingFrame& frame, const std::vector<TracePoint>& points) {
    // Starts at 1 because each piece opens with the point before its run; the list must therefore
    // hold at least one point. With colours 0, 0, 0, 1, 1 the first piece joins points 0 to 2 and
    // the second joins 2 to 4, so no gap shows where the colour changes.
    std::size_t run_start = 1;
    do {
        std::size_t run_end = run_start;
        while (run_end < points.size() && points[run_end].colour == points[run_start].colour) ++run_end;
        // A lone point leaves the run empty. The body still runs once, writing a path with just
        // its move command, and colour 0 is used because there is no points[1] to ask.
        const int colour = run_start < points.size() ? points[run_start].colour : 0;
        // data-scale and the start mark's centre let a reader map the walk's
        // positions onto the drawing: pixels per unit, and where the origin is.
        out += "<path class=\"walk\" fill=\"none\" stroke=\"";
        out += css_colour(ramp_colour(colour));
        out += "\" stroke-width=\"1\" stroke-linejoin=\"round\" stroke-linecap=\"round\" data-scale=\"";
        append_shortest(out, frame.scale);
        out += "\" d=\"M";
        append_point(out, points[run_start - 1].at);
        for (std::size_t i = run_start; i < run_end; ++i) {
            out += ' ';
            append_point(out, points[i].at);
        }
        out += "\"/>\n";
        run_start = run_end;
    } while (run_start < points.size());
}

void append_path_pixels(std::string& out, const DrawingFrame& frame, const PixelCanvas& canvas) {
    // The image is shown at the canvas's own size from the top left corner, so one canvas pixel
    // covers one SVG unit and the frame's pixel coordinates fit it without conversion.
    out += "<image class=\"walk\" x=\"0\" y=\"0\" width=\"" + std::to_string(canvas.width()) + "\" height=\"" +
           std::to_string(canvas.height()) + "\" style=\"image-rendering:pixelated\" data-scale=\"";
    append_shortest(out, frame.scale);
    out += "\" href=\"data:image/png;base64,";
    out += base64(png_from_canvas(canvas));
    out += "\"/>\n";
}

void append_mark(std::string& out, const char* css_class, PixelPoint at, const char* fill) {
    char text[160];
    std::snprintf(text, sizeof text, "<circle class=\"%s\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.0f\" fill=\"%s\"/>\n",
                  css_class, at.x, at.y, kMarkRadius, fill);
    out += text;
}

// A coordinate truncated toward zero, as a whole number: "4294967296".
std::string whole_number(double value) {
    // Adding 0 turns a -0 into 0.
    const double whole = std::trunc(value) + 0.0;
    // Sized, as in append_plain, for the longest whole double in fixed notation.
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, whole, std::chars_format::fixed).ptr);
}

// The end's label: the numbers walk prints. Past 2^31 those wrap around, and
// would contradict the drawing; then the label gives the end's own
// coordinates, and what walk prints below them.
void append_end_label(std::string& out, const DrawingFrame& frame, PixelPoint end, Position position) {
    const std::int32_t printed_x = coordinate_to_int32(position.x);
    const std::int32_t printed_y = coordinate_to_int32(position.y);
    const std::string printed = std::to_string(printed_x) + ", " + std::to_string(printed_y);
    const std::string true_x = whole_number(position.x);
    const std::string true_y = whole_number(position.y);
    // Compared as text, so a coordinate beyond any integer type needs no cast. For x = 4294967296
    // the true text has ten digits and cannot equal that of any 32-bit value, so wraps is true.
    const bool wraps = true_x != std::to_string(printed_x) || true_y != std::to_string(printed_y);

    // In the right half the text ends 8 pixels left of the point, otherwise it starts 8 pixels
    // right of it, so it runs toward the middle of the drawing.
    const bool right_half = end.x > frame.width / 2.0;
    const double line_height = 16.0;
    const double lines_above = wraps ? 2.0 : 1.0;
    // Near the top there is no room above the point, so the label goes under it. With two lines
    // the limit is 40: an end at y = 30 puts the baselines at 50 and 66, while one at y = 100 puts
    // them at 76 and 92. With one line the limit is 24.
    const bool below = end.y < 8.0 + line_height * lines_above;
    const double first_line = below ? end.y + 20.0 : end.y - 8.0 - line_height * (lines_above - 1.0);
    const PixelPoint at{end.x + (right_half ? -8.0 : 8.0), first_line};
    out += "<text class=\"end-label\"";
    append_attribute(out, "x", at.x);
    append_attribute(out, "y", at.y);
    out += right_half ? " text-anchor=\"end\"" : " text-anchor=\"start\"";
    // A white outline keeps the numbers readable over the path.
    out += " stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\"";
    out += '>';
    if (wraps) {
        out += true_x + ", " + true_y + "<tspan class=\"printed\"";
        // Setting x again brings the second line back under the start of the first; dy alone would
        // only move it down from where the first line stopped.
        append_attribute(out, "x", at.x);
        append_attribute(out, "dy", line_height);
        out += ">walk prints " + printed + "</tspan>";
    } else {
        out += printed;
    }
    out += "</text>\n";
}

void append_scale_bar(std::string& out, const DrawingFrame& frame) {
    // In the walk's units, so it is multiplied by the scale to get pixels but printed as it is: a
    // length of 50 at 2 pixels per unit draws a bar of 100 pixels labelled "50".
    const double length = scale_bar_length(frame.scale);
    const double y = frame.height - kFooter + 20.0;
    const PixelPoint from{static_cast<double>(kMargin), y};
    const PixelPoint to{kMargin + length * frame.scale, y};
    out += "<g class=\"scale-bar\" stroke=\"#000\" stroke-width=\"2\">\n";
    append_line(out, "scale-bar", from, to);
    append_line(out, "scale-bar-tick", PixelPoint{from.x, y - 4}, PixelPoint{from.x, y + 4});
    append_line(out, "scale-bar-tick", PixelPoint{to.x, y - 4}, PixelPoint{to.x, y + 4});
    out += "</g>\n<text class=\"scale-label\"";
    append_attribute(out, "x", to.x + 8.0);
    append_attribute(out, "y", y + 5.0);
    out += ">";
    append_plain(out, length);
    out += "</text>\n";
}

// Below the scale bar: the ramp, from "step 1" to "step N".
void append_legend(std::string& out, const DrawingFrame& frame, std::uint64_t steps) {
    constexpr double kSwatch = 10.0;
    const double y = frame.height - 16.0;
    out += "<g class=\"legend\">\n<text";
    append_attribute(out, "x", kMargin);
    append_attribute(out, "y", y + 5.0);
    out += ">step 1</text>\n";
    // Leaves 48 pixels for the "step 1" text, whose width is not measured; a longer text or larger
    // font needs more.
    const double first_swatch = kMargin + 48.0;
    for (int i = 0; i < kRampColours; ++i) {
        out += "<rect class=\"ramp\"";
        // The step equals the swatch's width, so the swatches touch and form one continuous strip.
        append_attribute(out, "x", first_swatch + i * kSwatch);
        append_attribute(out, "y", y - kSwatch / 2.0);
        append_attribute(out, "width", kSwatch);
        append_attribute(out, "height", kSwatch);
        out += " fill=\"" + css_colour(ramp_colour(i)) + "\"/>\n";
    }
    out += "<text";
    append_attribute(out, "x", first_swatch + kRampColours * kSwatch + 6.0);
    append_attribute(out, "y", y + 5.0);
    out += ">step " + std::to_string(steps) + "</text>\n</g>\n";
}

}  // namespace

std::string svg_document(const DrawingFrame& frame, const PathTrace& trace, Position end) {
    const std::string width = std::to_string(frame.width);
    const std::string height = std::to_string(frame.height);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"sans-serif\" font-size=\"14\">\n";
    out += "<title>The walk, from the origin (green mark) to its end (red mark), its colour going from violet to green with time</title>\n";
    out += "<rect class=\"background\" width=\"" + width + "\" height=\"" + height + "\" fill=\"#fff\"/>\n";

    // The axes run across the plot and its margin; the origin is always in
    // the walk's box, so both are always in view.
    const PixelPoint origin = frame.to_pixels(Position{});
    // The plot's far edges. Each axis runs half a margin past the plot at both ends.
    const double plot_right = frame.left + frame.plot_width;
    const double plot_bottom = frame.top + frame.plot_height;
    out += "<g stroke=\"#aaa\" stroke-width=\"1\">\n";
    append_line(out, "x-axis", PixelPoint{frame.left - kMargin / 2.0, origin.y},
                PixelPoint{plot_right + kMargin / 2.0, origin.y});
    append_line(out, "y-axis", PixelPoint{origin.x, frame.top - kMargin / 2.0},
                PixelPoint{origin.x, plot_bottom + kMargin / 2.0});
    out += "</g>\n";

    // A null canvas means the trace still holds its points, and the path is then drawn as lines.
    if (const PixelCanvas* canvas = trace.canvas()) {
        append_path_pixels(out, frame, *canvas);
    } else {
        append_path_line(out, frame, trace.points());
    }

    // The mark uses the pixel position, but the label also needs the untransformed end, since it
    // prints the walk's own coordinates.
    const PixelPoint end_pixel = frame.to_pixels(end);
    append_mark(out, "start", origin, "#2a2");
    append_mark(out, "end", end_pixel, "#d22");
    append_end_label(out, frame, end_pixel, end);
    // A walk with no step has no length to measure, and no time to show.
    if (trace.steps() != 0) {
        append_scale_bar(out, frame);
        append_legend(out, frame, trace.steps());
    }
    out += "</svg>\n";
    return out;
}

}  // namespace walk
