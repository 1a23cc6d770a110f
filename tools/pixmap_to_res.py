#!/usr/bin/env python3
"""Converts a text pixel map into a Windows icon (.ico) or cursor (.cur) file.

Usage:
    pixmap_to_res.py icon INPUT.txt OUTPUT.ico
    pixmap_to_res.py cursor INPUT.txt OUTPUT.cur

Pixel map format:
    - Blank lines and lines starting with '#' are ignored.
    - Cursors need one line 'hotspot X Y' (x = column, y = row, 0 0 = top left) before the rows;
      icons must not have one.
    - Then exactly N rows of N characters: 16 for the icon, 32 for a cursor.

Characters:
    '.'  transparent
    'X'  black
    'O'  white
    '~'  inverts the screen below (cursors only)
    '0'-'9', 'A'-'F'  entry of the 16-colour palette (icons only): 0 black, 1 dark red,
         2 dark green, 3 dark yellow, 4 dark blue, 5 dark magenta, 6 dark cyan, 7 light grey,
         8 dark grey, 9 red, A green, B yellow, C blue, D magenta, E cyan, F white

The icon is one 16x16 image at 4 bits per pixel; the cursor one 32x32 monochrome image.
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

# Character -> (AND mask bit, XOR value): XOR is a palette index for the icon, a bit for cursors.
ICON_PIXELS = {".": (1, 0), "X": (0, 0), "O": (0, 15)}
ICON_PIXELS.update({"%X" % i: (0, i) for i in range(16)})
CURSOR_PIXELS = {".": (1, 0), "X": (0, 0), "O": (0, 1), "~": (1, 1)}

KINDS = {
    "icon": {"size": 16, "pixels": ICON_PIXELS, "bpp": 4, "palette": VGA_PALETTE, "type": 1},
    "cursor": {"size": 32, "pixels": CURSOR_PIXELS, "bpp": 1,
               "palette": [(0, 0, 0), (0xFF, 0xFF, 0xFF)], "type": 2},
}


class MapError(Exception):
    pass


def parse_map(text, kind):
    """Returns (hotspot or None, rows of (AND, XOR) pairs, top row first)."""
    size, pixels = kind["size"], kind["pixels"]
    hotspot, rows = None, []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.rstrip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("hotspot"):
            fields = line.split()
            if kind["type"] != 2 or hotspot is not None or rows:
                raise MapError(f"line {number}: unexpected hotspot line")
            if len(fields) != 3 or not all(f.isdigit() for f in fields[1:]):
                raise MapError(f"line {number}: expected 'hotspot X Y'")
            hotspot = (int(fields[1]), int(fields[2]))
            if max(hotspot) >= size:
                raise MapError(f"line {number}: hotspot outside the {size}x{size} image")
            continue
        if len(line) != size:
            raise MapError(f"line {number}: row has {len(line)} characters, expected {size}")
        unknown = sorted(set(line) - set(pixels))
        if unknown:
            raise MapError(f"line {number}: unknown character(s) {''.join(unknown)!r}")
        rows.append([pixels[c] for c in line])
    if len(rows) != size:
        raise MapError(f"{len(rows)} rows, expected {size}")
    if kind["type"] == 2 and hotspot is None:
        raise MapError("missing 'hotspot X Y' line")
    return hotspot, rows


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


def build_file(kind, hotspot, rows):
    size, bpp, palette = kind["size"], kind["bpp"], kind["palette"]
    xor = pack_bitmap([[x for _, x in row] for row in rows], bpp)
    and_mask = pack_bitmap([[a for a, _ in row] for row in rows], 1)
    # The height counts the XOR and AND bitmaps stacked together.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(and_mask), 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = header + colours + xor + and_mask
    # Icons store planes and bit count in the entry; cursors store the hot spot there instead.
    fields = hotspot if kind["type"] == 2 else (1, bpp)
    directory = struct.pack("<HHH", 0, kind["type"], 1)
    entry = struct.pack("<BBBBHHII", size, size, len(palette), 0, *fields, len(image),
                        len(directory) + 16)
    return directory + entry + image


def main(argv):
    if len(argv) != 4 or argv[1] not in KINDS:
        sys.exit("usage: pixmap_to_res.py icon|cursor INPUT.txt OUTPUT")
    kind = KINDS[argv[1]]
    try:
        with open(argv[2], "rb") as f:
            hotspot, rows = parse_map(f.read().decode("ascii"), kind)
    except (MapError, OSError, UnicodeDecodeError) as e:
        sys.exit(f"{argv[2]}: {e}")
    with open(argv[3], "wb") as f:
        f.write(build_file(kind, hotspot, rows))


if __name__ == "__main__":
    main(sys.argv)
