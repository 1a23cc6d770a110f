"""Runs pixmap_to_res.py on the project's maps and on broken ones, and decodes its output."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, "tools", "pixmap_to_res.py")
RES = os.path.join(ROOT, "res")

VGA = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


ICON_SIZES = [20, 24, 32, 40, 48]


def run(kind, source, target, copies=1):
    sources = source if isinstance(source, list) else [source] * copies
    return subprocess.run([sys.executable, TOOL, kind, *sources, target],
                          capture_output=True, text=True)


def map_rows(path):
    """The pixel rows of a text map, without comments and header lines."""
    with open(path) as f:
        return [line.rstrip("\n") for line in f
                if line.strip() and not line.startswith("#") and " " not in line.strip()]


def bit_rows(data, offset, width, height, bpp):
    """Unpacks a bottom-up bitmap into rows of values, top row first."""
    stride = (width * bpp + 31) // 32 * 4
    rows = []
    for r in range(height):
        line = int.from_bytes(data[offset + r * stride:offset + (r + 1) * stride], "big")
        total = stride * 8
        rows.append([(line >> (total - (x + 1) * bpp)) & ((1 << bpp) - 1) for x in range(width)])
    return rows[::-1], offset + stride * height


def read_image(data):
    """Decodes a one-image .ico/.cur file into its directory fields, palette (0xRRGGBB) and masks."""
    image = {}
    image["reserved"], image["type"], image["count"] = struct.unpack_from("<HHH", data, 0)
    (image["width"], image["height"], image["colours"], _, image["field1"], image["field2"],
     length, offset) = struct.unpack_from("<BBBBHHII", data, 6)
    image["end"] = offset + length
    (image["header_size"], image["bi_width"], image["bi_height"], image["planes"], bpp,
     image["compression"]) = struct.unpack_from("<IiiHHI", data, offset)
    image["bpp"] = bpp
    pos = offset + image["header_size"]
    image["palette"] = [int.from_bytes(data[pos + 4 * i:pos + 4 * i + 3][::-1], "big")
                        for i in range(1 << bpp)]
    image["xor"], pos = bit_rows(data, pos + 4 * (1 << bpp), image["width"], image["height"], bpp)
    image["and"], image["bitmap_end"] = bit_rows(data, pos, image["width"], image["height"], 1)
    return image


class PixmapToResTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def build(self, kind, name, ext):
        target = os.path.join(self.tmp.name, name + "." + ext)
        result = run(kind, os.path.join(RES, name + ".txt"), target)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, "rb") as f:
            data = f.read()
        image = read_image(data)
        self.assertEqual((image["reserved"], image["type"], image["count"]),
                         (0, 1 if kind == "icon" else 2, 1))
        self.assertEqual((image["header_size"], image["planes"], image["compression"]), (40, 1, 0))
        self.assertEqual((image["bi_width"], image["bi_height"]), (image["width"], 2 * image["height"]))
        self.assertEqual(image["end"], len(data))
        self.assertEqual(image["bitmap_end"], len(data))
        return image

    def pixels(self, image):
        """Rows of (AND bit, XOR value) pairs, top row first."""
        return [list(zip(a, x)) for a, x in zip(image["and"], image["xor"])]

    def test_icon(self):
        image = self.build("icon", "tray_icon", "ico")
        self.assertEqual((image["width"], image["height"], image["colours"]), (16, 16, 16))
        # An icon's entry holds planes and bit count.
        self.assertEqual((image["field1"], image["field2"], image["bpp"]), (1, 4, 4))
        self.assertEqual(image["palette"], VGA)
        pixels = self.pixels(image)
        self.assertGreater(sum(row.count((0, 0)) for row in pixels), 20)
        for x, y in [(0, 0), (15, 0), (0, 15), (15, 15)]:
            self.assertEqual(pixels[y][x], (1, 0))

    def test_icon_of_every_size(self):
        maps = [os.path.join(RES, "tray_icon.txt")] + [
            os.path.join(RES, f"tray_icon_{n}.txt") for n in ICON_SIZES]
        target = os.path.join(self.tmp.name, "all.ico")
        result = run("icon", maps, target)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, "rb") as f:
            data = f.read()
        self.assertEqual(struct.unpack_from("<HHH", data, 0), (0, 1, 6))
        # The 16-colour image comes first, byte for byte as when it is the only one.
        single = os.path.join(self.tmp.name, "single.ico")
        self.assertEqual(run("icon", maps[0], single).returncode, 0)
        with open(single, "rb") as f:
            alone = f.read()
        length, offset = struct.unpack_from("<II", data, 6 + 8)
        self.assertEqual(data[6:6 + 8], alone[6:6 + 8])
        self.assertEqual(data[offset:offset + length], alone[22:])
        end = offset + length
        alpha_of = {".": 0, "X": 255, "x": 128}
        for i, size in enumerate(ICON_SIZES, 1):
            with self.subTest(size=size):
                width, height, colours, _, planes, bpp, length, offset = struct.unpack_from(
                    "<BBBBHHII", data, 6 + 16 * i)
                self.assertEqual((width, height, colours, planes, bpp), (size, size, 0, 1, 32))
                self.assertEqual(offset, end)
                end = offset + length
                header = struct.unpack_from("<IiiHHI", data, offset)
                self.assertEqual(header, (40, size, 2 * size, 1, 32, 0))
                pixels = offset + 40
                mask, _ = bit_rows(data, pixels + 4 * size * size, size, size, 1)
                rows = map_rows(maps[i])
                self.assertEqual(len(rows), size)
                for y, row in enumerate(rows):
                    for x, c in enumerate(row):
                        # Bottom-up, blue, green, red, alpha: the colour is black wherever drawn.
                        at = pixels + 4 * ((size - 1 - y) * size + x)
                        b, g, r, a = data[at:at + 4]
                        self.assertEqual((a, mask[y][x]), (alpha_of[c], 1 if c == "." else 0), (x, y))
                        self.assertEqual((r, g, b), (0, 0, 0), (x, y))
        self.assertEqual(end, len(data))

    def test_cross_hair(self):
        image = self.build("cursor", "cursor_rect", "cur")
        self.assertEqual((image["width"], image["height"], image["colours"], image["bpp"]), (32, 32, 2, 1))
        self.assertEqual((image["field1"], image["field2"]), (15, 15))
        self.assertEqual(image["palette"], [0x000000, 0xFFFFFF])
        arms = set(range(0, 11)) | set(range(20, 31))
        black = {(15, i) for i in arms} | {(i, 15) for i in arms}
        inverting = set()
        for cx, cy, dx, dy in [(11, 11, 1, 1), (19, 11, -1, 1), (11, 19, 1, -1), (19, 19, -1, -1)]:
            for k in range(3):
                inverting |= {(cx + k * dx, cy), (cx, cy + k * dy)}
        self.assertEqual(len(inverting), 20)
        pixels = self.pixels(image)
        for y in range(32):
            for x in range(32):
                expected = (0, 0) if (x, y) in black else (1, 1) if (x, y) in inverting else (1, 0)
                self.assertEqual(pixels[y][x], expected, (x, y))

    def test_pencil(self):
        image = self.build("cursor", "cursor_freehand", "cur")
        self.assertEqual((image["width"], image["height"], image["colours"], image["bpp"]), (32, 32, 2, 1))
        self.assertEqual((image["field1"], image["field2"]), (11, 20))
        pixels = self.pixels(image)
        self.assertEqual(pixels[20][11], (0, 0))
        # Only transparent, black and white: the pencil inverts nothing.
        self.assertEqual({p for row in pixels for p in row}, {(1, 0), (0, 0), (0, 1)})

    def test_countdown_digits(self):
        target = os.path.join(self.tmp.name, "digits.bmp")
        source = os.path.join(RES, "countdown_digits.txt")
        result = run("bitmap", source, target)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, "rb") as f:
            data = f.read()
        magic, file_size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
        self.assertEqual((magic, file_size), (b"BM", len(data)))
        header = struct.unpack_from("<IiiHHIIiiII", data, 14)
        self.assertEqual(header[:6], (40, 3, 50, 1, 1, 0))
        self.assertEqual(header[9], 2)
        palette = [int.from_bytes(data[54 + 4 * i:54 + 4 * i + 3][::-1], "big") for i in range(2)]
        self.assertEqual(palette, [0x000000, 0xFFFFFF])
        self.assertEqual(offset, 14 + 40 + 8)
        rows, end = bit_rows(data, offset, 3, 50, 1)
        self.assertEqual(end, len(data))
        self.assertEqual(rows, [[0 if c == "X" else 1 for c in row] for row in map_rows(source)])

    def test_malformed_maps_fail(self):
        row = "." * 32 + "\n"
        cases = {
            "too few rows": ("cursor", "hotspot 1 1\n" + row * 31),
            "too many rows": ("cursor", "hotspot 1 1\n" + row * 33),
            "short row": ("cursor", "hotspot 1 1\n" + row * 31 + "." * 31 + "\n"),
            "unknown character": ("cursor", "hotspot 1 1\n" + row * 31 + "." * 31 + "Q\n"),
            "missing hotspot": ("cursor", row * 32),
            "hotspot outside": ("cursor", "hotspot 32 0\n" + row * 32),
            "inverting icon pixel": ("icon", ("." * 16 + "\n") * 15 + "~" + "." * 15 + "\n"),
            "half-transparent 16-colour pixel": ("icon", ("." * 16 + "\n") * 15 + "x" + "." * 15 + "\n"),
            "16-colour icon of 20": ("icon", ("." * 20 + "\n") * 20),
            "depth other than 32": ("icon", "depth 24\n" + ("." * 20 + "\n") * 20),
            "depth after the rows": ("icon", ("." * 20 + "\n") * 20 + "depth 32\n"),
            "depth of a cursor": ("cursor", "depth 32\nhotspot 1 1\n" + row * 32),
            "32-bit rows short": ("icon", "depth 32\n" + ("." * 20 + "\n") * 19),
            "32-bit icon of 12": ("icon", "depth 32\n" + ("." * 12 + "\n") * 12),
            "two images of one size": ("icon", "depth 32\n" + ("." * 20 + "\n") * 20, 2),
            "bitmap without rows": ("bitmap", "# nothing\n"),
            "bitmap rows of two widths": ("bitmap", "XXX\nXX\n"),
            "white of an icon in a bitmap": ("bitmap", "XOX\n"),
            "depth of a bitmap": ("bitmap", "depth 32\nXXX\n"),
        }
        for name, (kind, text, *copies) in cases.items():
            with self.subTest(name):
                source = os.path.join(self.tmp.name, "bad.txt")
                target = os.path.join(self.tmp.name, "bad.out")
                with open(source, "w") as f:
                    f.write(text)
                result = run(kind, source, target, *copies)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("bad.txt", result.stderr)
                self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
