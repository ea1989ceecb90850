#!/usr/bin/python3
"""Draws the application icon: a page of markup ("</>") with a download arrow.

Writes assets/quibbet.ico (32x32 16 colours, 32x32 two colours, 16x16
16 colours, in that order) and the freedesktop PNGs under
assets/icons/hicolor/<N>x<N>/apps/quibbet.png. PIL cannot write 4-bit
icons, so the ICO bytes are packed by hand. Nothing is random: every run
produces the same bytes.

Usage: /usr/bin/python3 tools/make_icon.py
"""

import os
import struct

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "assets"))
PNG_SIZES = (16, 32, 48, 64, 128, 256)

# Sixteen colours in the window's dark red-brown family. Transparent pixels
# store index 0 under a set AND mask bit.
PALETTE = [
    (0, 0, 0),        # 0  transparent / black
    (40, 16, 8),      # 1  K outline
    (88, 36, 16),     # 2  D shadow
    (150, 56, 28),    # 3  R markup brackets
    (216, 110, 48),   # 4  O arrow
    (246, 176, 100),  # 5  Y arrow highlight
    (200, 160, 120),  # 6  T page fold
    (246, 232, 210),  # 7  C page
    (255, 255, 255),  # 8
    (140, 116, 100),  # 9  G text lines
    (190, 172, 156),  # 10
    (60, 60, 60),     # 11
    (110, 70, 50),    # 12
    (128, 0, 0),      # 13
    (192, 192, 192),  # 14
    (255, 210, 160),  # 15
]
T = None
K, D, R, O, Y, F, C, G = 1, 2, 3, 4, 5, 6, 7, 9
# Which palette entries turn white in the two-colour image.
LIGHT = {O, Y, F, C, 8, 10, 14, 15}


class Grid:
    """A small paletted pixel canvas; None means transparent."""

    def __init__(self, size):
        self.size = size
        self.px = [[T] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.put(x, y, c)

    def rgba(self):
        img = Image.new("RGBA", (self.size, self.size))
        img.putdata([(0, 0, 0, 0) if c is T else PALETTE[c] + (255,)
                     for row in self.px for c in row])
        return img


def page(g, left, top, right, bottom, fold):
    """Outlined page with a dog-eared top right corner and a drop shadow."""
    g.vline(right + 1, top + fold + 1, bottom + 1, D)
    g.hline(left + 1, right + 1, bottom + 1, D)
    for y in range(top, bottom + 1):
        g.hline(left, right, y, C)
    g.hline(left, right - fold, top, K)
    g.vline(left, top, bottom, K)
    g.vline(right, top + fold, bottom, K)
    g.hline(left, right, bottom, K)
    # The folded-over corner: clear what lies beyond the crease.
    for i in range(1, fold + 1):
        for x in range(right - fold + i, right + 1):
            g.put(x, top + i - 1, T)
        g.put(right - fold + i, top + i, K)
    for i in range(fold + 1):
        g.put(right - fold, top + i, K)
        g.put(right - fold + i, top + fold, K)
    for y in range(top + 1, top + fold):
        for x in range(right - fold + 1, right - fold + (y - top)):
            g.put(x, y, F)


def icon32():
    g = Grid(32)
    page(g, 4, 1, 23, 28, 6)
    # "</>" in two-pixel strokes.
    for y, x in zip(range(9, 16), (9, 8, 7, 6, 7, 8, 9)):
        g.hline(x, x + 1, y, R)
    for y, x in zip(range(9, 16), (15, 15, 14, 14, 13, 13, 12)):
        g.hline(x, x + 1, y, R)
    for y, x in zip(range(9, 16), (18, 19, 20, 21, 20, 19, 18)):
        g.hline(x, x + 1, y, R)
    # Source lines under the markup.
    for y, x0, x1 in ((18, 6, 17), (20, 8, 18), (22, 8, 14), (24, 6, 13), (26, 6, 10)):
        g.hline(x0, x1, y, G)
    # Download arrow over the lower right corner.
    g.hline(20, 25, 15, K)
    for y in range(16, 23):
        g.put(20, y, K)
        g.hline(21, 24, y, O)
        g.put(21, y, Y)
        g.put(25, y, K)
    g.hline(16, 20, 22, K)
    g.hline(25, 29, 22, K)
    for i in range(1, 7):
        y = 22 + i
        g.hline(17 + i, 28 - i, y, O)
        g.put(16 + i, y, K)
        g.put(29 - i, y, K)
    return g


def icon16():
    g = Grid(16)
    page(g, 1, 0, 11, 14, 3)
    for y, x in zip(range(4, 9), (4, 3, 2, 3, 4)):
        g.put(x, y, R)
    # No room for the slash at this size without the strokes touching.
    for y, x in zip(range(4, 9), (8, 9, 10, 9, 8)):
        g.put(x, y, R)
    g.hline(3, 7, 10, G)
    g.hline(3, 6, 12, G)
    # Barbs without a top outline: at this size one reads as a cross.
    g.hline(10, 12, 8, K)
    for y in (9, 10):
        g.put(10, y, K)
        g.put(11, y, O)
        g.put(12, y, K)
    for i in range(4):
        y = 11 + i
        g.hline(9 + i, 13 - i, y, O)
        g.put(8 + i, y, K)
        g.put(14 - i, y, K)
    return g


def two_colour(g):
    """The same picture reduced to black and white, transparency kept."""
    m = Grid(g.size)
    for y in range(g.size):
        for x in range(g.size):
            c = g.px[y][x]
            m.px[y][x] = T if c is T else (1 if c in LIGHT else 0)
    return m


def dib(grid, bpp, palette):
    """BITMAPINFOHEADER + palette + XOR bitmap + AND mask, rows bottom-up."""
    n = grid.size
    xor_stride = ((n * bpp + 31) // 32) * 4
    and_stride = ((n + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for y in reversed(range(n)):
        bits, mask = 0, 0
        for x in range(n):
            c = grid.px[y][x]
            bits = (bits << bpp) | (0 if c is T else c)
            mask = (mask << 1) | (1 if c is T else 0)
        xor_rows.append(bits.to_bytes(n * bpp // 8, "big").ljust(xor_stride, b"\0"))
        and_rows.append(mask.to_bytes(n // 8, "big").ljust(and_stride, b"\0"))
    pixels = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, bpp, 0, len(pixels),
                         0, 0, len(palette), 0)
    quads = b"".join(struct.pack("<BBBB", b, gr, r, 0) for r, gr, b in palette)
    return header + quads + pixels


def write_ico(path, images):
    """images: (grid, bits per pixel, palette) in directory order."""
    blobs = [dib(g, bpp, pal) for g, bpp, pal in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (g, bpp, pal), blob in zip(images, blobs):
        size = g.size % 256
        out += struct.pack("<BBBBHHII", size, size, len(pal) % 256, 0, 1, bpp,
                           len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def vector(size):
    """The 32x32 design redrawn smoothly for the larger desktop sizes."""
    ss = 4
    s = size * ss / 32.0
    img = Image.new("RGBA", (size * ss, size * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def pts(*xy):
        return [(x * s, y * s) for x, y in xy]

    def col(i):
        return PALETTE[i] + (255,)

    d.polygon(pts((5, 8), (25, 8), (25, 30), (5, 30)), fill=col(D))
    d.polygon(pts((4, 1), (18, 1), (24, 7), (24, 29), (4, 29)), fill=col(K))
    d.polygon(pts((5, 2), (17, 2), (17, 8), (23, 8), (23, 28), (5, 28)), fill=col(C))
    d.polygon(pts((18, 2.4), (22.6, 7), (18, 7)), fill=col(F))
    w = int(round(1.9 * s))
    d.line(pts((10.3, 9.6), (7, 12.5), (10.3, 15.4)), fill=col(R), width=w, joint="curve")
    d.line(pts((16.2, 9.6), (12.8, 15.4)), fill=col(R), width=w)
    d.line(pts((18.7, 9.6), (22, 12.5), (18.7, 15.4)), fill=col(R), width=w, joint="curve")
    for y, x0, x1 in ((18, 6, 18), (20, 8, 19), (22, 8, 15), (24, 6, 14), (26, 6, 11)):
        d.rectangle(pts((x0, y), (x1, y + 1)), fill=col(G))
    d.polygon(pts((20, 15), (26, 15), (26, 22), (30, 22), (23, 29), (16, 22), (20, 22)),
              fill=col(K))
    d.polygon(pts((21, 16), (25, 16), (25, 23), (27.6, 23), (23, 27.6), (18.4, 23), (21, 23)),
              fill=col(O))
    d.rectangle(pts((21, 16), (22, 23)), fill=col(Y))
    return img.resize((size, size), Image.LANCZOS)


def main():
    big, small = icon32(), icon16()
    write_ico(os.path.join(ASSETS, "quibbet.ico"), [
        (big, 4, PALETTE),
        (two_colour(big), 1, [(0, 0, 0), (255, 255, 255)]),
        (small, 4, PALETTE),
    ])
    for n in PNG_SIZES:
        img = {16: small.rgba(), 32: big.rgba()}.get(n) or vector(n)
        folder = os.path.join(ASSETS, "icons", "hicolor", f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        # No timestamps or text chunks, so the bytes never change.
        img.save(os.path.join(folder, "quibbet.png"), "PNG", optimize=True)
    print(f"{ASSETS}/quibbet.ico and PNGs at {', '.join(map(str, PNG_SIZES))}")


if __name__ == "__main__":
    main()
