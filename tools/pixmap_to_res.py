#!/usr/bin/env python3
"""Converts text pixel maps into a Windows icon (.ico), cursor (.cur) or bitmap (.bmp) file.

Usage:
    pixmap_to_res.py icon INPUT.txt [INPUT.txt ...] OUTPUT.ico
    pixmap_to_res.py cursor INPUT.txt OUTPUT.cur
    pixmap_to_res.py bitmap INPUT.txt OUTPUT.bmp

Pixel map format:
    - Blank lines and lines starting with '#' are ignored.
    - Cursors need one line 'hotspot X Y' (x = column, y = row, 0 0 = top left) before the rows;
      icons must not have one.
    - An icon map may start with the line 'depth 32': a 32-bit image with alpha, of any size
      from 16 to 256. Without it an icon map is a 16x16 image of the 16-colour palette.
    - Then exactly N rows of N characters: 16 for the 16-colour icon, 32 for a cursor.
    - A bitmap is any number of rows of one width (1 to 256): a monochrome image of that size.

Characters:
    '.'  transparent
    'X'  black
    'O'  white
    '.'  in a bitmap: white, as its ground
    'x'  black at half opacity (32-bit icons only): the soft edge of a stroke
    '~'  inverts the screen below (cursors only)
    '0'-'9', 'A'-'F'  entry of the 16-colour palette (icons only): 0 black, 1 dark red,
         2 dark green, 3 dark yellow, 4 dark blue, 5 dark magenta, 6 dark cyan, 7 light grey,
         8 dark grey, 9 red, A green, B yellow, C blue, D magenta, E cyan, F white

An icon holds one image per map, in the order given, no two of the same size and depth; a cursor
is one 32x32 monochrome image.
"""
import struct
import sys

# The Windows default 16-colour palette as (red, green, blue).
VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# Character -> (AND mask bit, XOR value). XOR is a palette index for the 16-colour icon, a bit for
# cursors, and (red, green, blue, alpha) for 32-bit icons, whose AND mask marks the fully
# transparent pixels for systems that ignore alpha.
ICON_PIXELS = {".": (1, 0), "X": (0, 0), "O": (0, 15)}
ICON_PIXELS.update({"%X" % i: (0, i) for i in range(16)})
ICON32_PIXELS = {c: (a, VGA_PALETTE[x] + (0 if a else 255,)) for c, (a, x) in ICON_PIXELS.items()}
ICON32_PIXELS["x"] = (0, (0, 0, 0, 128))
CURSOR_PIXELS = {".": (1, 0), "X": (0, 0), "O": (0, 1), "~": (1, 1)}

ICON = {"sizes": (16,), "pixels": ICON_PIXELS, "bpp": 4, "palette": VGA_PALETTE, "type": 1}
ICON32 = {"sizes": range(16, 257), "pixels": ICON32_PIXELS, "bpp": 32, "palette": [], "type": 1}
CURSOR = {"sizes": (32,), "pixels": CURSOR_PIXELS, "bpp": 1, "palette": [(0, 0, 0), (0xFF, 0xFF, 0xFF)],
          "type": 2}
# A bitmap's value is its palette index.
BITMAP = {"sizes": range(1, 257), "pixels": {".": (0, 1), "X": (0, 0)}, "bpp": 1,
          "palette": [(0, 0, 0), (0xFF, 0xFF, 0xFF)], "type": 0}
KINDS = {"icon": ICON, "cursor": CURSOR, "bitmap": BITMAP}


class MapError(Exception):
    pass


def parse_map(text, kind):
    """Returns (kind of the image, hotspot or None, rows of (AND, XOR) pairs, top row first)."""
    hotspot, rows = None, []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.rstrip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("depth"):
            if kind is not ICON or rows:
                raise MapError(f"line {number}: unexpected depth line")
            if line.split() != ["depth", "32"]:
                raise MapError(f"line {number}: expected 'depth 32'")
            kind = ICON32
            continue
        if line.startswith("hotspot"):
            fields = line.split()
            if kind["type"] != 2 or hotspot is not None or rows:
                raise MapError(f"line {number}: unexpected hotspot line")
            if len(fields) != 3 or not all(f.isdigit() for f in fields[1:]):
                raise MapError(f"line {number}: expected 'hotspot X Y'")
            hotspot = (int(fields[1]), int(fields[2]))
            if max(hotspot) >= CURSOR["sizes"][0]:
                raise MapError(f"line {number}: hotspot outside the image")
            continue
        size = len(rows[0]) if rows else len(line)
        if size not in kind["sizes"]:
            expected = kind["sizes"][0] if len(kind["sizes"]) == 1 else f"{kind['sizes'][0]} to 256"
            raise MapError(f"line {number}: row has {len(line)} characters, expected {expected}")
        if len(line) != size:
            raise MapError(f"line {number}: row has {len(line)} characters, expected {size}")
        unknown = sorted(set(line) - set(kind["pixels"]))
        if unknown:
            raise MapError(f"line {number}: unknown character(s) {''.join(unknown)!r}")
        rows.append([kind["pixels"][c] for c in line])
    size = len(rows[0]) if rows else kind["sizes"][0]
    if kind is BITMAP:
        if not rows:
            raise MapError("no rows")
    elif len(rows) != size:
        raise MapError(f"{len(rows)} rows, expected {size}")
    if kind["type"] == 2 and hotspot is None:
        raise MapError("missing 'hotspot X Y' line")
    return kind, hotspot, rows


def pack_bitmap(rows, bpp):
    """Packs rows of values bottom-up, most significant bits first, each row padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        bits = 0
        for value in row:
            bits = (bits << bpp) | value
        nbytes = (len(row) * bpp + 31) // 32 * 4
        out += (bits << (nbytes * 8 - len(row) * bpp)).to_bytes(nbytes, "big")
    return bytes(out)


def build_image(kind, rows):
    """The image's bitmap header, palette, XOR bitmap and AND mask."""
    size, bpp, palette = len(rows), kind["bpp"], kind["palette"]
    if bpp == 32:
        # Bottom-up, each pixel as blue, green, red, alpha; rows of 4-byte pixels need no padding.
        xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for _, (r, g, b, a) in row)
    else:
        xor = pack_bitmap([[x for _, x in row] for row in rows], bpp)
    and_mask = pack_bitmap([[a for a, _ in row] for row in rows], 1)
    # The height counts the XOR and AND bitmaps stacked together.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(and_mask), 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + xor + and_mask


def build_bitmap(rows):
    """A .bmp file: the file header, then the bitmap's header, palette and bits, bottom-up."""
    bits = pack_bitmap([[x for _, x in row] for row in rows], 1)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in BITMAP["palette"])
    header = struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 1, 0, len(bits), 0, 0, 2, 0)
    offset = 14 + len(header) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + header + palette + bits


def build_file(file_type, images):
    """images: (kind, hotspot, rows) of each image, in file order."""
    directory = struct.pack("<HHH", 0, file_type, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for kind, hotspot, rows in images:
        body = build_image(kind, rows)
        # Icons store planes and bit count in the entry; cursors store the hot spot there instead.
        fields = hotspot if file_type == 2 else (1, kind["bpp"])
        size = len(rows) % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", size, size, len(kind["palette"]), 0, *fields, len(body),
                               offset + len(bodies))
        bodies += body
    return directory + entries + bodies


def main(argv):
    if len(argv) < 4 or argv[1] not in KINDS or (argv[1] != "icon" and len(argv) != 4):
        sys.exit("usage: pixmap_to_res.py icon INPUT.txt... OUTPUT | cursor INPUT.txt OUTPUT | bitmap INPUT.txt OUTPUT")
    kind = KINDS[argv[1]]
    images, seen = [], set()
    for source in argv[2:-1]:
        try:
            with open(source, "rb") as f:
                image = parse_map(f.read().decode("ascii"), kind)
        except (MapError, OSError, UnicodeDecodeError) as e:
            sys.exit(f"{source}: {e}")
        shape = (len(image[2]), image[0]["bpp"])
        if shape in seen:
            sys.exit(f"{source}: a second {shape[0]}x{shape[0]} image of {shape[1]} bits")
        seen.add(shape)
        images.append(image)
    with open(argv[-1], "wb") as f:
        f.write(build_bitmap(images[0][2]) if kind is BITMAP else build_file(kind["type"], images))


if __name__ == "__main__":
    main(sys.argv)
