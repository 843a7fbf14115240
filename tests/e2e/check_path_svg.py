#!/usr/bin/env python3
"""Checks of walk-path's SVG drawings, for run_path.sh. Only the standard
library: xml.etree reads the document, zlib and a few lines here read PNGs
(the renderer's output and the bitmap a long walk is drawn as).

usage:
  check_path_svg.py xml SVG              the document parses, with an svg root
  check_path_svg.py marks SVG PNG        the start and end marks are drawn in
                                         the rendered PNG
  check_path_svg.py line SVG CSV [PNG]   every position of the CSV is within half
                                         a pixel of a point of the path line, and
                                         (PNG) the rendered pixels there are inked
  check_path_svg.py pixels SVG CSV       the path is a bitmap, and every position
                                         lies in (or next to) a covered pixel
  check_path_svg.py time SVG             the path's colours are the legend's, in
                                         its order (a line), or the walk's end is
                                         in the legend's last colour (a bitmap)
Exits 1 with a message on the first failure.
"""
import base64
import csv
import math
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("check_path_svg: " + message)
    sys.exit(1)


def read_svg(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        fail(f"{path} is not XML: {error}")
    if root.tag != SVG + "svg":
        fail(f"{path}: the root is {root.tag}, not svg")
    return root


def by_class(root, css_class):
    found = [e for e in root.iter() if e.get("class") == css_class]
    if not found:
        fail(f"no element of class {css_class}")
    return found[0]


def decode_png(data):
    """(width, height, pixel(x, y) -> (r, g, b, a)) for the PNG forms used
    here: 8-bit RGB or RGBA, and 1-bit palette with tRNS."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    at = 8
    idat = b""
    palette = []
    alpha = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            fail(f"bad CRC in chunk {kind}")
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if interlace != 0:
        fail("interlaced PNG")
    channels = {2: 3, 6: 4, 3: 1, 0: 1}[colour]
    bits_per_pixel = channels * depth
    row_bytes = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)
    raw = zlib.decompress(idat)
    rows = []
    previous = bytearray(row_bytes)
    for y in range(height):
        start = y * (row_bytes + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + row_bytes])
        for i in range(row_bytes):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            up_left = previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        rows.append(row)
        previous = row

    def pixel(x, y):
        if not (0 <= x < width and 0 <= y < height):
            return None
        row = rows[y]
        if colour == 3:
            index = (row[x * depth // 8] >> (8 - depth - (x * depth) % 8)) & ((1 << depth) - 1)
            a = alpha[index] if index < len(alpha) else 255
            return palette[index] + (a,)
        values = tuple(row[x * channels:(x + 1) * channels])
        return values if channels == 4 else values + (255,)

    return width, height, pixel


def inked(pixel):
    """Not the white background (nor transparent)."""
    return pixel is not None and pixel[3] > 0 and pixel[:3] != (255, 255, 255)


def read_positions(csv_path):
    with open(csv_path, newline="") as f:
        rows = list(csv.reader(f))
    if rows[0] != ["step", "heading", "distance", "turn", "x", "y"]:
        fail(f"{csv_path}: header {rows[0]}")
    return [(0.0, 0.0)] + [(float(r[4]), float(r[5])) for r in rows[1:]]


def mapping(root):
    """walk position -> canvas pixel, from the path's scale and the start
    mark, which stands on the origin."""
    walk = by_class(root, "walk")
    start = by_class(root, "start")
    scale = float(walk.get("data-scale"))
    ox, oy = float(start.get("cx")), float(start.get("cy"))
    return walk, lambda x, y: (ox + x * scale, oy - y * scale)


def check_marks(svg_path, png_path):
    root = read_svg(svg_path)
    with open(png_path, "rb") as f:
        width, height, pixel = decode_png(f.read())
    if (width, height) != (round(float(root.get("width"))), round(float(root.get("height")))):
        fail(f"rendered {width}x{height}, the document says {root.get('width')}x{root.get('height')}")
    # The corner is background, so that "inked" means something.
    if inked(pixel(1, 1)):
        fail(f"the corner is not background: {pixel(1, 1)}")
    for name in ("start", "end"):
        mark = by_class(root, name)
        x, y = int(float(mark.get("cx"))), int(float(mark.get("cy")))
        if not inked(pixel(x, y)):
            fail(f"the {name} mark's pixel {x},{y} is background: {pixel(x, y)}")


def line_pieces(root):
    """The path's pieces, in order: each a path element of class walk."""
    pieces = [e for e in root.iter() if e.get("class") == "walk"]
    if any(p.tag != SVG + "path" for p in pieces):
        fail("the path is not drawn as a line")
    return pieces


def check_line(svg_path, csv_path, png_path=None):
    root = read_svg(svg_path)
    walk, to_pixels = mapping(root)
    vertices = []
    for piece in line_pieces(root):
        d = piece.get("d")
        if not d.startswith("M"):
            fail("a piece of the path does not start with M")
        points = [tuple(map(float, p.split(","))) for p in d[1:].split()]
        # Each piece starts where the one before it ends.
        if vertices and points[0] != vertices[-1]:
            fail(f"a piece starts at {points[0]}, away from the last one's end {vertices[-1]}")
        vertices += points[1:] if vertices else points
    positions = read_positions(csv_path)
    # Vertices are a tenth of a pixel at most from the points they stand for.
    reach = 0.5 + math.hypot(0.05, 0.05) + 1e-6
    v = 0
    for i, (x, y) in enumerate(positions):
        px, py = to_pixels(x, y)
        # The vertices come in the walk's order: take the first one from
        # here on that is near this position.
        while v < len(vertices) and math.hypot(vertices[v][0] - px, vertices[v][1] - py) > reach:
            v += 1
        if v == len(vertices):
            fail(f"position {i} ({x}, {y}) at pixel ({px:.2f}, {py:.2f}) is not on the path line")
    if png_path:
        with open(png_path, "rb") as f:
            _, _, pixel = decode_png(f.read())
        for i, (x, y) in enumerate(positions):
            px, py = to_pixels(x, y)
            near = [pixel(int(px) + dx, int(py) + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
            if not any(inked(p) for p in near):
                fail(f"position {i} ({x}, {y}) at pixel ({px:.1f}, {py:.1f}) is not drawn")


def check_pixels(svg_path, csv_path):
    root = read_svg(svg_path)
    walk, to_pixels = mapping(root)
    if walk.tag != SVG + "image":
        fail("the path is not drawn as a bitmap")
    href = walk.get("href")
    prefix = "data:image/png;base64,"
    if not href.startswith(prefix):
        fail("the bitmap is not an embedded PNG")
    width, height, pixel = decode_png(base64.b64decode(href[len(prefix):]))
    if (width, height) != (int(walk.get("width")), int(walk.get("height"))):
        fail("the bitmap is not drawn at its own size")
    for i, (x, y) in enumerate(read_positions(csv_path)):
        px, py = to_pixels(x, y)
        near = [pixel(math.floor(px + dx), math.floor(py + dy)) for dx in (-0.5, 0, 0.5) for dy in (-0.5, 0, 0.5)]
        if not any(inked(p) for p in near):
            fail(f"position {i} ({x}, {y}) at pixel ({px:.1f}, {py:.1f}) is not covered")


def legend_colours(root):
    legend = by_class(root, "legend")
    return [r.get("fill") for r in legend.iter(SVG + "rect") if r.get("class") == "ramp"]


def check_time(svg_path):
    root = read_svg(svg_path)
    ramp = legend_colours(root)
    if len(ramp) < 2 or len(set(ramp)) != len(ramp):
        fail(f"the legend's ramp is not a ramp: {ramp}")
    walk = by_class(root, "walk")
    if walk.tag == SVG + "path":
        order = []
        for piece in line_pieces(root):
            if piece.get("stroke") not in ramp:
                fail(f"a piece of the path is drawn in {piece.get('stroke')}, not in the legend")
            order.append(ramp.index(piece.get("stroke")))
        if order != sorted(order) or len(set(order)) != len(order):
            fail(f"the path's colours are not in the legend's order: {order}")
        return
    prefix = "data:image/png;base64,"
    _, _, pixel = decode_png(base64.b64decode(walk.get("href")[len(prefix):]))
    end = by_class(root, "end")
    x, y = math.floor(float(end.get("cx"))), math.floor(float(end.get("cy")))
    last = ramp[-1]
    want = tuple(int(last[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
    if pixel(x, y) != want:
        fail(f"the walk's end {x},{y} is in {pixel(x, y)}, not the last colour {want}")


def main(argv):
    if len(argv) < 3:
        fail(__doc__)
    command, args = argv[1], argv[2:]
    if command == "xml":
        read_svg(args[0])
    elif command == "marks":
        check_marks(*args)
    elif command == "line":
        check_line(*args)
    elif command == "pixels":
        check_pixels(*args)
    elif command == "time":
        check_time(*args)
    else:
        fail(f"unknown check {command}")


if __name__ == "__main__":
    main(sys.argv)
