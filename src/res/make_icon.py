#!/usr/bin/env python3
"""Draws icon 100 (an open box with a green arrow going in) as tavsfx.ico.

Run from this folder; the result is committed, so the build needs no Python.
"""
import struct


def draw(size):
    s = size / 32.0
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, rgba):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = rgba

    brown, dark, light = (196, 140, 70, 255), (120, 78, 32, 255), (226, 182, 112, 255)
    rect(4, 14, 28, 30, dark)          # box outline
    rect(5, 15, 27, 29, brown)         # box front
    rect(5, 15, 27, 18, light)         # opening
    rect(15, 18, 17, 29, dark)         # tape
    green, green_dark = (46, 160, 67, 255), (20, 100, 40, 255)
    rect(13, 2, 19, 11, green_dark)    # arrow shaft
    rect(14, 2, 18, 11, green)
    for i in range(6):                 # arrow head
        rect(9 + i, 10 + i, 23 - i, 11 + i, green if i < 5 else green_dark)
    return px


def icon_entry(size):
    px = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    andmask = bytes(mask_row * size)
    return header + xor + andmask


def main():
    sizes = [32, 16, 48]
    images = [icon_entry(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out += b"".join(images)
    with open("tavsfx.ico", "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
