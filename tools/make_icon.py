#!/usr/bin/env python3
"""Builds the application icon from its text pixel map, or checks a built one.

    make_icon.py MAP ICO          write ICO from MAP
    make_icon.py --check MAP ICO  exit 1 unless ICO is a well-formed 32x32
                                  16-colour icon that ImageMagick draws as MAP

MAP holds 32 lines of 32 characters; lines starting with '#' are comments.
Each character is one pixel: '.' is transparent (set in the AND mask), and
the hex digits 0-f are the 16 entries of the standard VGA palette below.
"""

import re
import struct
import subprocess
import sys

SIZE = 32
BPP = 4
TRANSPARENT = "."

# The standard 16-colour VGA palette, in Windows' order, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 dark red
    (0x00, 0x80, 0x00),  # 2 dark green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # a lime
    (0xFF, 0xFF, 0x00),  # b yellow
    (0x00, 0x00, 0xFF),  # c blue
    (0xFF, 0x00, 0xFF),  # d magenta
    (0x00, 0xFF, 0xFF),  # e cyan
    (0xFF, 0xFF, 0xFF),  # f white
]

ICONDIR = struct.Struct("<HHH")
ICONDIRENTRY = struct.Struct("<BBBBHHII")
BITMAPINFOHEADER = struct.Struct("<IiiHHIIiiII")


def stride(bits_per_pixel):
    """Bytes per bitmap row: rows are padded to a multiple of 4 bytes."""
    return (SIZE * bits_per_pixel + 31) // 32 * 4


XOR_BYTES = stride(BPP) * SIZE
AND_BYTES = stride(1) * SIZE
IMAGE_BYTES = BITMAPINFOHEADER.size + 4 * len(PALETTE) + XOR_BYTES + AND_BYTES


def read_map(path):
    """Returns the rows of the pixel map, top row first."""
    rows = []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#"):
                continue
            bad = [c for c in line if c != TRANSPARENT and c not in "0123456789abcdef"]
            if len(line) != SIZE or bad:
                sys.exit(f"{path}:{number}: want {SIZE} characters of '.0-9a-f', got {line!r}")
            rows.append(line)
    if len(rows) != SIZE:
        sys.exit(f"{path}: want {SIZE} pixel rows, got {len(rows)}")
    return rows


def encode(rows):
    header = ICONDIR.pack(0, 1, 1)
    entry = ICONDIRENTRY.pack(SIZE, SIZE, len(PALETTE), 0, 1, BPP, IMAGE_BYTES,
                              ICONDIR.size + ICONDIRENTRY.size)
    # An icon's bitmap is as tall as colour and mask together.
    info = BITMAPINFOHEADER.pack(BITMAPINFOHEADER.size, SIZE, 2 * SIZE, 1, BPP, 0,
                                 XOR_BYTES + AND_BYTES, 0, 0, 0, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor, mask = bytearray(), bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        colours = bytearray(stride(BPP))
        bits = bytearray(stride(1))
        for x, c in enumerate(row):
            if c == TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)  # colour index 0 under a set mask bit
            else:
                colours[x // 2] |= int(c, 16) << (4 if x % 2 == 0 else 0)
        xor += colours
        mask += bits
    return header + entry + info + palette + bytes(xor) + bytes(mask)


def check_structure(data):
    """Raises ValueError naming the first thing wrong with the icon's layout."""

    def expect(what, got, want):
        if got != want:
            raise ValueError(f"{what}: {got!r}, want {want!r}")

    expect("ICONDIR", ICONDIR.unpack_from(data, 0), (0, 1, 1))
    width, height, colours, _, planes, bpp, size, offset = ICONDIRENTRY.unpack_from(
        data, ICONDIR.size)
    expect("entry size", (width, height, colours, planes, bpp), (SIZE, SIZE, 16, 1, BPP))
    expect("entry byte count", size, IMAGE_BYTES)
    expect("file length", len(data), offset + size)
    info = BITMAPINFOHEADER.unpack_from(data, offset)
    expect("biSize", info[0], BITMAPINFOHEADER.size)
    expect("biWidth, biHeight", info[1:3], (SIZE, 2 * SIZE))
    expect("biPlanes, biBitCount, biCompression", info[3:6], (1, BPP, 0))
    expect("biSizeImage (padded XOR and AND rows)", info[6], XOR_BYTES + AND_BYTES)
    pos = offset + BITMAPINFOHEADER.size
    quads = struct.iter_unpack("4B", data[pos:pos + 4 * len(PALETTE)])
    palette = [(r, g, b) for b, g, r, _ in quads]
    expect("palette", palette, PALETTE)


def shown_pixels(path):
    """The icon as ImageMagick, an independent decoder, draws it: map rows."""
    text = subprocess.run(["convert", path, "txt:-"], check=True, capture_output=True,
                          text=True).stdout
    names = {rgb: "%x" % i for i, rgb in enumerate(PALETTE)}
    rows = [["?"] * SIZE for _ in range(SIZE)]
    for m in re.finditer(r"^(\d+),(\d+): \((\d+),(\d+),(\d+),(\d+)\)", text, re.M):
        x, y, r, g, b, a = map(int, m.groups())
        rows[y][x] = TRANSPARENT if a == 0 else names.get((r, g, b), "?")
    return ["".join(row) for row in rows]


def main(argv):
    if len(argv) == 4 and argv[1] == "--check":
        rows = read_map(argv[2])
        with open(argv[3], "rb") as f:
            data = f.read()
        try:
            check_structure(data)
        except (ValueError, struct.error) as e:
            sys.exit(f"{argv[3]}: {e}")
        for y, (want, got) in enumerate(zip(rows, shown_pixels(argv[3]))):
            if want != got:
                sys.exit(f"{argv[3]}: row {y} shows {got}, map has {want}")
        return
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[2], "wb") as f:
        f.write(encode(read_map(argv[1])))


if __name__ == "__main__":
    main(sys.argv)
