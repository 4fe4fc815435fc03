#!/usr/bin/env python3
"""Writes a Windows icon (.ico with PNG images) from the program's SVG icon.

Only what that SVG uses is drawn: rectangles with rounded corners (fill,
stroke) and straight "M x y h d" strokes. Each image is rendered with 4x4
samples per pixel.
   make_icon.py cf40710.svg cf40710.ico
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 24, 32, 48, 64, 256)
SAMPLES = 4


def colour(text):
    if not text or text == "none":
        return None
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def in_round_rect(px, py, x, y, w, h, r):
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def shapes(svg):
    """Yields (inside(px, py) -> bool, rgb) in painting order, in SVG units."""
    ns = "{http://www.w3.org/2000/svg}"
    for e in svg.iter():
        a = e.attrib
        if e.tag == ns + "rect":
            x, y = float(a.get("x", 0)), float(a.get("y", 0))
            w, h = float(a["width"]), float(a["height"])
            r = float(a.get("rx", 0))
            fill, stroke = colour(a.get("fill")), colour(a.get("stroke"))
            sw = float(a.get("stroke-width", 1))
            if stroke:  # the stroke is centred on the outline
                yield (lambda px, py, x=x, y=y, w=w, h=h, r=r, s=sw / 2:
                       in_round_rect(px, py, x - s, y - s, w + 2 * s, h + 2 * s, r + s)), stroke
                if fill:
                    yield (lambda px, py, x=x, y=y, w=w, h=h, r=r, s=sw / 2:
                           in_round_rect(px, py, x + s, y + s, w - 2 * s, h - 2 * s, max(r - s, 0))), fill
            elif fill:
                yield (lambda px, py, x=x, y=y, w=w, h=h, r=r: in_round_rect(px, py, x, y, w, h, r)), fill
        elif e.tag == ns + "path":
            stroke = colour(a.get("stroke"))
            half = float(a.get("stroke-width", 1)) / 2
            for m in re.finditer(r"M\s*([\d.]+)\s+([\d.]+)\s*h\s*(-?[\d.]+)", a["d"]):
                x0, y0, d = float(m.group(1)), float(m.group(2)), float(m.group(3))
                x1, x2 = sorted((x0, x0 + d))
                yield (lambda px, py, x1=x1, x2=x2, y0=y0, half=half:
                       x1 <= px <= x2 and abs(py - y0) <= half), stroke


def render(svg, size):
    view = [float(v) for v in svg.attrib["viewBox"].split()]
    scale = view[2] / size
    drawn = list(shapes(svg))
    rows = []
    for j in range(size):
        row = bytearray([0])  # PNG filter type: none
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    px = view[0] + (i + (si + 0.5) / SAMPLES) * scale
                    py = view[1] + (j + (sj + 0.5) / SAMPLES) * scale
                    rgb = None
                    for inside, c in drawn:
                        if inside(px, py):
                            rgb = c
                    if rgb:
                        acc[0] += rgb[0]; acc[1] += rgb[1]; acc[2] += rgb[2]; acc[3] += 1
            n = acc[3]
            if n:
                row += bytes((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SAMPLES * SAMPLES)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    svg = ET.parse(sys.argv[1]).getroot()
    images = [render(svg, s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as f:
        f.write(out + b"".join(images))


main()
