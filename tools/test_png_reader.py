"""Runs png_reader.py on PNG files built here chunk by chunk: every filter type, every colour type it
reads, with and without pHYs, and broken files."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, "tools", "png_reader.py")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filtered(rows, bpp, kinds):
    """The scan lines of `rows` (lists of bytes), row y filtered with kinds[y % len(kinds)]."""
    out, previous = bytearray(), [0] * len(rows[0])
    for y, row in enumerate(rows):
        kind = kinds[y % len(kinds)]
        out.append(kind)
        for i, value in enumerate(row):
            left = row[i - bpp] if i >= bpp else 0
            up, corner = previous[i], (previous[i - bpp] if i >= bpp else 0)
            predictor = [0, left, up, (left + up) // 2, paeth(left, up, corner)][kind]
            out.append((value - predictor) & 0xFF)
        previous = row
    return bytes(out)


def png(width, height, colour, rows, bpp, kinds=(0,), phys=None, extra=b"", idat_parts=1, depth=8):
    data = zlib.compress(filtered(rows, bpp, kinds))
    size = -(-len(data) // idat_parts)
    body = b"".join(chunk(b"IDAT", data[i:i + size]) for i in range(0, len(data), size))
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
    resolution = chunk(b"pHYs", struct.pack(">IIB", *phys)) if phys else b""
    return b"\x89PNG\r\n\x1a\n" + header + resolution + extra + body + chunk(b"IEND", b"")


def read(data):
    """(header fields, RGBA bytes) as the tool writes them, or None when it refuses the file."""
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "in.png"), os.path.join(folder, "out")
        with open(source, "wb") as f:
            f.write(data)
        result = subprocess.run([sys.executable, TOOL, source, target], capture_output=True)
        if result.returncode != 0:
            return None
        with open(target, "rb") as f:
            text, _, rgba = f.read().partition(b"\n")
        return [int(field) for field in text.split()], rgba


# A 5 x 4 picture whose every byte differs from its neighbours: each filter has something to predict.
WIDTH, HEIGHT = 5, 4
PIXELS = [[((37 * x + 11 * y) % 256, (91 * x * y + 5) % 256, (13 * y + 200 - 7 * x) % 256, (60 * x + 45 * y) % 256)
           for x in range(WIDTH)] for y in range(HEIGHT)]


def rgba_of(pixels):
    return bytes(channel for row in pixels for pixel in row for channel in pixel)


class PngReaderTest(unittest.TestCase):
    def test_every_filter_type_gives_back_the_rgba_rows(self):
        rows = [[c for pixel in row for c in pixel] for row in PIXELS]
        for kinds in [(0,), (1,), (2,), (3,), (4,), (4, 3, 2, 1)]:
            with self.subTest(kinds=kinds):
                fields, rgba = read(png(WIDTH, HEIGHT, 6, rows, 4, kinds, idat_parts=3))
                self.assertEqual(fields[:3], [WIDTH, HEIGHT, 6])
                self.assertEqual(rgba, rgba_of(PIXELS))

    def test_colour_types_without_alpha_are_opaque(self):
        opaque = [[(r, g, b, 255) for r, g, b, _ in row] for row in PIXELS]
        grey = [[(r, r, r, 255) for r, _, _, _ in row] for row in PIXELS]
        grey_alpha = [[(r, r, r, a) for r, _, _, a in row] for row in PIXELS]
        cases = [
            ("RGB", 2, [[c for p in row for c in p[:3]] for row in opaque], 3, opaque),
            ("grey", 0, [[p[0] for p in row] for row in grey], 1, grey),
            ("grey and alpha", 4, [[c for p in row for c in (p[0], p[3])] for row in grey_alpha], 2, grey_alpha),
        ]
        for name, colour, rows, bpp, expected in cases:
            with self.subTest(name):
                fields, rgba = read(png(WIDTH, HEIGHT, colour, rows, bpp, (1, 4)))
                self.assertEqual(fields[2], colour)
                self.assertEqual(rgba, rgba_of(expected))

    def test_palette_entries_take_their_alpha_from_trns(self):
        palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])
        extra = chunk(b"PLTE", palette) + chunk(b"tRNS", bytes([0, 128]))
        rows = [[0, 1, 2], [2, 1, 0]]
        fields, rgba = read(png(3, 2, 3, rows, 1, extra=extra))
        self.assertEqual(fields[:3], [3, 2, 3])
        self.assertEqual(rgba, bytes([255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255,
                                      0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0]))

    def test_the_resolution_is_the_phys_chunk_or_none(self):
        rows = [[0, 0, 0] * WIDTH] * HEIGHT
        for phys, expected in [((5669, 5669, 1), [5669, 5669, 1]), ((3780, 2835, 1), [3780, 2835, 1]),
                               ((1, 2, 0), [1, 2, 0]), (None, [-1, -1, -1])]:
            with self.subTest(phys=phys):
                fields, _ = read(png(WIDTH, HEIGHT, 2, rows, 3, phys=phys))
                self.assertEqual(fields[3:], expected)

    def test_broken_files_are_refused(self):
        good = png(WIDTH, HEIGHT, 2, [[1, 2, 3] * WIDTH] * HEIGHT, 3)
        iend = good.rindex(b"IEND")
        cases = {
            "no signature": good[1:],
            "a bad CRC": good[:20] + bytes([good[20] ^ 1]) + good[21:],
            "no IEND": good[:iend - 4],
            "16 bits": png(1, 1, 2, [[0] * 6], 6, depth=16),
        }
        for name, data in cases.items():
            with self.subTest(name):
                self.assertIsNone(read(data))


if __name__ == "__main__":
    unittest.main()
