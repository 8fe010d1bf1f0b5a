#!/usr/bin/env python3
"""Draws the page's app icons, web/icon-192.png and web/icon-512.png: a
table of two columns on a dark square, whose last rows turn red where the
numbers overflow. Everything stays inside the middle 80 %, so that a phone
may crop the icon to a circle (the manifest calls it maskable).

usage: python3 tools/page_icons.py [--check]"""

import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (0x1A, 0x1A, 0x1A)
ROW = (0xE8, 0xE8, 0xE0)
WRAPPED = (0xE0, 0x40, 0x30)

# Rectangles in units of a 100-wide square: x, y, width, height, colour.
SHAPES = [(x, 22 + 12 * row, width, 7, ROW if row < 3 else WRAPPED)
          for row in range(5) for x, width in ((20, 18), (44, 36 - 6 * (row % 2)))]


def pixels(size):
    rows = []
    for y in range(size):
        row = bytearray(b'\0')  # no filter
        for x in range(size):
            u, v = 100 * (x + 0.5) / size, 100 * (y + 0.5) / size
            colour = BACKGROUND
            for left, top, width, height, fill in SHAPES:
                if left <= u < left + width and top <= v < top + height:
                    colour = fill
            row += bytes(colour)
        rows.append(bytes(row))
    return b''.join(rows)


def png(size):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(pixels(size), 9)) + chunk(b'IEND', b''))


def main():
    check = sys.argv[1:] == ['--check']
    web = Path(__file__).resolve().parent.parent / 'web'
    stale = []
    for size in (192, 512):
        path = web / f'icon-{size}.png'
        data = png(size)
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            path.write_bytes(data)
    if stale:
        print(f'{", ".join(stale)} differ from what tools/page_icons.py draws: run it')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
