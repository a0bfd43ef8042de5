#!/usr/bin/env python3
"""Draws bitmap 101, the picture at the left of the start and license dialogs,
as tavsfx.bmp: a blue gradient with the module's box and arrow.

The slot is 61 x 186 dialog units; with the dialogs' 8-point font at 96 dpi
(6 x 13 pixel base units) that is 92 x 303 pixels, shown at its real size.
A 16-colour palette (4 bits per pixel, about 14 KB) keeps the module small;
a 4 x 4 ordered dither smooths the gradient between its eight blues.

Run from this folder; the result is committed, so the build needs no Python.
"""
import struct

WIDTH, HEIGHT = 92, 303

PALETTE = [
    (0, 0, 0),
    # 1..8: gradient blues, dark to light
    (16, 42, 98), (22, 56, 120), (30, 72, 142), (40, 90, 162),
    (54, 110, 180), (72, 132, 198), (96, 156, 214), (126, 182, 230),
    (120, 78, 32),    # 9 box outline
    (196, 140, 70),   # 10 box front
    (226, 182, 112),  # 11 box opening
    (20, 100, 40),    # 12 arrow edge
    (46, 160, 67),    # 13 arrow
    (255, 255, 255),  # 14 highlight
    (192, 192, 192),  # 15 unused grey
]

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def draw():
    px = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        level = y * 7.0 / (HEIGHT - 1)  # 0..7 over the height
        base = int(level)
        frac = level - base
        for x in range(WIDTH):
            step = 1 if frac * 16 > BAYER[y % 4][x % 4] + 0.5 else 0
            px[y][x] = 1 + min(7, base + step)

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            for x in range(max(0, x0), min(WIDTH, x1)):
                px[y][x] = colour

    # The box, as on the icon, 2.25 times its size, in the lower half.
    s = 2.25
    ox, oy = 10, 150

    def box_rect(x0, y0, x1, y1, colour):
        rect(ox + int(x0 * s), oy + int(y0 * s), ox + int(x1 * s), oy + int(y1 * s), colour)

    box_rect(4, 14, 28, 30, 9)
    box_rect(5, 15, 27, 29, 10)
    box_rect(5, 15, 27, 18, 11)
    box_rect(15, 18, 17, 29, 9)
    box_rect(13, 2, 19, 11, 12)
    box_rect(14, 2, 18, 11, 13)
    for i in range(6):
        box_rect(9 + i, 10 + i, 23 - i, 11 + i, 13 if i < 5 else 12)
    # A thin light rule at the right edge and under the box.
    rect(WIDTH - 1, 0, WIDTH, HEIGHT, 14)
    rect(8, oy + int(31 * s), WIDTH - 8, oy + int(31 * s) + 1, 14)
    return px


def main():
    px = draw()
    row_bytes = ((WIDTH * 4 + 31) // 32) * 4
    rows = []
    for row in reversed(px):  # bottom-up
        data = bytearray(row_bytes)
        for x, c in enumerate(row):
            data[x // 2] |= c << (4 if x % 2 == 0 else 0)
        rows.append(bytes(data))
    pixels = b"".join(rows)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(pixels), 3780, 3780, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open("tavsfx.bmp", "wb") as f:
        f.write(header + info + palette + pixels)


if __name__ == "__main__":
    main()
