#!/usr/bin/python3
"""Draws the main window's background picture (assets/background.jpg) and its
twice-as-large twin for screens scaled to 200% (assets/background@2x.jpg).

A dark ground with reddish-brown streaks of light bursting from the middle
and dim lines of program text in the left half. Uses only Debian's
python3-pil; a fixed seed makes every run produce the same bytes.

Usage: /usr/bin/python3 tools/make_background.py [--scale 2] [output.jpg]
"""

import math
import os
import random
import sys
from io import BytesIO
from statistics import NormalDist

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

# The picture's size on screen, in device-independent pixels.
BASE_WIDTH, BASE_HEIGHT = 1024, 768
# Set by main() for the scale being drawn: the size in image pixels and how many of them make
# one device-independent pixel.
WIDTH, HEIGHT = BASE_WIDTH, BASE_HEIGHT
CENTRE = (WIDTH / 2, HEIGHT / 2)
SCALE = 1
SEED = 19970
QUALITY = 99
# 4:4:4 keeps the thin red streaks and text from bleeding into the black.
SUBSAMPLING = 0
TARGET_BYTES = 483_000
# The larger picture takes the grain that the search finds for the first and a quality that
# keeps the program's size reasonable; its detail comes from drawing at twice the size.
LARGE_QUALITY = 90
LARGE_GRAIN_SIGMA = 1.688

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "assets"))
MONO_FONTS = (
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
)

CODE = """\
10 REM  fetch a page and show what it is made of
20 DIM BUF$ : LET N = 0
30 INPUT "ADDRESS"; U$
40 OPEN "TCP:" + U$ FOR INPUT AS #1
50 WHILE NOT EOF(1)
60   LINE INPUT #1, L$
70   BUF$ = BUF$ + L$ + CHR$(13) + CHR$(10)
80   N = N + 1
90 WEND
100 CLOSE #1
110 PRINT N; " LINES READ"
120 IF N = 0 THEN GOTO 30
130 END

#include <stdio.h>
#include <string.h>

static int read_page(FILE *in, char *out, size_t cap)
{
    size_t used = 0;
    int c, lines = 0;
    while ((c = fgetc(in)) != EOF && used + 1 < cap) {
        out[used++] = (char)c;
        if (c == '\\n')
            lines++;
    }
    out[used] = '\\0';
    return lines ? (int)used : 0;
}

int main(int argc, char **argv)
{
    char page[65536];
    if (argc < 2) {
        fprintf(stderr, "usage: %s url\\n", argv[0]);
        return 2;
    }
    FILE *in = open_url(argv[1]);
    if (!in)
        return 1;
    int n = read_page(in, page, sizeof page);
    fwrite(page, 1, (size_t)n, stdout);
    return 0;
}

Sub Fetch_Click ()
    Dim Text As String, Count As Integer
    Screen.MousePointer = 11
    Text = GetDocument(Address.Text)
    Source.Text = Text
    Count = Len(Text)
    Status.Caption = Str$(Count) & " bytes"
    Screen.MousePointer = 0
End Sub

<html>
  <head><title>index</title></head>
  <body bgcolor="#000000" text="#c08040">
    <p>under construction</p>
  </body>
</html>
"""


def load_font(size):
    for path in MONO_FONTS:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def radial_falloff(power, scale):
    """L image: bright in the middle, fading towards the corners."""
    grad = Image.radial_gradient("L").resize((WIDTH, WIDTH), Image.BICUBIC)
    grad = grad.crop((0, (WIDTH - HEIGHT) // 2, WIDTH, (WIDTH + HEIGHT) // 2))
    lut = []
    for v in range(256):
        d = min(1.0, v / 255.0 * scale)
        lut.append(int(round(255 * (1.0 - d) ** power)))
    return grad.point(lut)


def streaks(rng):
    """Thin wedges of light from the middle, drawn at 2x for smooth edges."""
    ss = 2
    w, h = WIDTH * ss, HEIGHT * ss
    cx, cy = CENTRE[0] * ss, CENTRE[1] * ss
    reach = math.hypot(w, h) * 0.6
    layer = Image.new("L", (w, h), 0)
    steps = 5  # stacked shorter wedges make each streak fade outwards
    for _ in range(170):
        angle = rng.uniform(0, 2 * math.pi)
        half = math.radians(rng.uniform(0.15, 1.4))
        start = rng.uniform(0.0, 0.10) * reach
        end = rng.uniform(0.45, 1.0) * reach
        level = rng.uniform(0.2, 1.0) ** 2 * 115
        for k in range(1, steps + 1):
            r = start + (end - start) * k / steps
            sa = math.atan(math.tan(half) * r / end)
            ray = Image.new("L", (w, h), 0)
            pts = [
                (cx + start * math.cos(angle), cy + start * math.sin(angle)),
                (cx + r * math.cos(angle - sa), cy + r * math.sin(angle - sa)),
                (cx + r * math.cos(angle + sa), cy + r * math.sin(angle + sa)),
            ]
            ImageDraw.Draw(ray).polygon(pts, fill=int(round(level / steps)))
            layer = ImageChops.add(layer, ray)
    layer = layer.resize((WIDTH, HEIGHT), Image.LANCZOS)
    layer = layer.filter(ImageFilter.GaussianBlur(1.2 * SCALE))
    soft = layer.filter(ImageFilter.GaussianBlur(9 * SCALE))
    layer = ImageChops.add(layer, soft)
    layer = ImageChops.multiply(layer, radial_falloff(1.6, 1.25))
    glow = radial_falloff(3.0, 2.2).point(lambda v: v * 70 // 255)
    return ImageChops.add(layer, glow)


def colourise(light):
    """Maps light to a dark red-brown that warms towards amber when bright."""
    r = [min(255, int(v * 1.05)) for v in range(256)]
    g = [int(v * 0.34 + (v / 255.0) ** 2 * 60) for v in range(256)]
    b = [int(v * 0.16 + (v / 255.0) ** 2 * 20) for v in range(256)]
    return Image.merge("RGB", (light.point(r), light.point(g), light.point(b)))


def code_text():
    """Dim monospace source lines over the left half, fading to the right."""
    font = load_font(13 * SCALE)
    layer = Image.new("L", (WIDTH, HEIGHT), 0)
    draw = ImageDraw.Draw(layer)
    lines = CODE.splitlines()
    step = 17 * SCALE
    y, i = 6 * SCALE, 0
    while y < HEIGHT - 4 * SCALE:
        draw.text((18 * SCALE, y), lines[i % len(lines)], font=font, fill=255)
        y += step
        i += 1
    layer = layer.filter(ImageFilter.GaussianBlur(0.45 * SCALE))
    fade = Image.linear_gradient("L").rotate(90, expand=True)  # bright left
    fade = fade.resize((WIDTH // 2, HEIGHT))
    fade_full = Image.new("L", (WIDTH, HEIGHT), 0)
    fade_full.paste(fade, (0, 0))
    fade_full = fade_full.point(lambda v: 60 + v * 195 // 255 if v else 0)
    layer = ImageChops.multiply(layer, fade_full)
    tint = (0.30, 0.19, 0.14)  # dim, slightly warm grey
    return Image.merge("RGB", [layer.point(lambda v, k=k: int(v * k)) for k in tint])


def grain(rng, sigma):
    """Fixed-seed gaussian grain around 128, shared by all channels."""
    noise = Image.frombytes("L", (WIDTH, HEIGHT), rng.randbytes(WIDTH * HEIGHT))
    nd = NormalDist(0.0, 1.0)
    lut = [max(0, min(255, int(round(128 + sigma * nd.inv_cdf((u + 0.5) / 256)))))
           for u in range(256)]
    return noise.point(lut)


def encode(img, quality=QUALITY):
    buf = BytesIO()
    img.save(buf, "JPEG", quality=quality, progressive=False, optimize=False,
             subsampling=SUBSAMPLING)
    return buf.getvalue()


def main():
    global WIDTH, HEIGHT, CENTRE, SCALE
    args = sys.argv[1:]
    if args[:1] == ["--scale"]:
        SCALE = int(args[1])
        args = args[2:]
    WIDTH, HEIGHT = BASE_WIDTH * SCALE, BASE_HEIGHT * SCALE
    CENTRE = (WIDTH / 2, HEIGHT / 2)
    name = "background.jpg" if SCALE == 1 else f"background@{SCALE}x.jpg"
    out = args[0] if args else os.path.join(ASSETS, name)
    rng = random.Random(SEED)
    base = colourise(streaks(rng))
    base = ImageChops.add(base, code_text())
    # Lift black slightly so the grain can go both ways without clipping.
    base = base.point(lambda v: 8 + v * 247 // 255)

    def render(sigma):
        g = grain(random.Random(SEED + 1), sigma)
        g3 = Image.merge("RGB", (g, g, g))
        return ImageChops.add(base, g3, scale=1.0, offset=-128)

    if SCALE != 1:
        data = encode(render(LARGE_GRAIN_SIGMA), LARGE_QUALITY)
        with open(out, "wb") as f:
            f.write(data)
        print(f"{out}: {len(data)} bytes, grain sigma {LARGE_GRAIN_SIGMA}, quality {LARGE_QUALITY}")
        return

    # The picture should weigh about TARGET_BYTES: search the grain strength.
    lo, hi = 0.0, 8.0
    best = None
    for _ in range(22):
        mid = (lo + hi) / 2
        data = encode(render(mid))
        if best is None or abs(len(data) - TARGET_BYTES) < abs(len(best[1]) - TARGET_BYTES):
            best = (mid, data)
        if len(data) < TARGET_BYTES:
            lo = mid
        else:
            hi = mid
    sigma, data = best
    with open(out, "wb") as f:
        f.write(data)
    print(f"{out}: {len(data)} bytes, grain sigma {sigma:.3f}, quality {QUALITY}")


if __name__ == "__main__":
    main()
