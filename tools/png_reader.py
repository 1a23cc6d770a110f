"""Decodes a PNG file with nothing but zlib and the file layout, for the tests that check what the tool
encodes without asking the encoder's own platform.

Usage: png_reader.py PNG OUTPUT
OUTPUT gets one text line "WIDTH HEIGHT COLOUR_TYPE X_PER_UNIT Y_PER_UNIT UNIT" (the pHYs chunk; -1 -1 -1
without one), then the pixels as RGBA bytes, row by row from the top. Reads 8-bit greyscale, RGB,
palette, greyscale with alpha and RGBA images without interlacing; exits with 1 on anything else.
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def chunks(data):
    """The (type, body) of each chunk, the CRC checked, up to IEND."""
    if not data.startswith(SIGNATURE):
        raise PngError("no PNG signature")
    at = len(SIGNATURE)
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            raise PngError("chunk %r cut off" % kind)
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise PngError("bad CRC in %r" % kind)
        yield kind, body
        if kind == b"IEND":
            return
        at += 12 + length
    raise PngError("no IEND")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    """The filtered scan lines of the image data as plain rows of bytes."""
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise PngError("image data of %d bytes for %d rows of %d" % (len(raw), height, stride))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise PngError("filter type %d" % kind)
        rows.append(line)
        previous = line
    return rows


def decode(data):
    """(width, height, colour type, pHYs as (x, y, unit) or None, RGBA bytes)."""
    header, palette, alphas, phys, compressed = None, None, None, None, bytearray()
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alphas = body
        elif kind == b"pHYs":
            phys = struct.unpack(">IIB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise PngError("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise PngError("depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
    rows = unfilter(zlib.decompress(bytes(compressed)), width, height, CHANNELS[colour])
    rgba = bytearray()
    for row in rows:
        for x in range(width):
            if colour == 0:
                rgba += bytes((row[x],) * 3) + b"\xff"
            elif colour == 2:
                rgba += row[3 * x:3 * x + 3] + b"\xff"
            elif colour == 3:
                index = row[x]
                alpha = alphas[index] if alphas is not None and index < len(alphas) else 255
                rgba += bytes(palette[index]) + bytes((alpha,))
            elif colour == 4:
                rgba += bytes((row[2 * x],) * 3) + bytes((row[2 * x + 1],))
            else:
                rgba += row[4 * x:4 * x + 4]
    return width, height, colour, phys, bytes(rgba)


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write(__doc__)
        return 2
    try:
        with open(arguments[0], "rb") as f:
            width, height, colour, phys, rgba = decode(f.read())
    except (OSError, PngError, zlib.error) as error:
        sys.stderr.write("png_reader: %s\n" % error)
        return 1
    x, y, unit = phys if phys else (-1, -1, -1)
    with open(arguments[1], "wb") as out:
        out.write(("%d %d %d %d %d %d\n" % (width, height, colour, x, y, unit)).encode())
        out.write(rgba)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
