#!/usr/bin/env python3
"""Writes the zips of small PNG pictures the bulk figures are measured on.

usage: make_png_zip.py OUT.zip [COUNT [MIX]]   (COUNT defaults to 3000)

MIX "assets" (the default) is what a zip of small pictures usually holds, in these shares:
  35%  icons, 16 to 128 pixels, shaded and antialiased, on a transparent ground
  25%  flat interface graphics: buttons and badges with a few colours and smooth text-like strokes
  15%  grey scans and charts
  15%  palette pictures (already reduced to 4 to 64 colours)
  10%  photo thumbnails, 64 to 128 pixels
MIX "photos" is thumbnails only: the most costly case for the quantiser.

Seeded, so every run writes the same archive. Entries are stored (the pictures are compressed).
"""
import io
import random
import sys
import zipfile

from PIL import Image, ImageDraw, ImageFilter

ICON_SIZES = [16, 24, 32, 48, 64, 96, 128]


def icon(rng):
    size = rng.choice(ICON_SIZES)
    big = Image.new('RGBA', (size * 4, size * 4), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    base = [rng.randrange(200) for _ in range(3)]
    for i in range(24):
        inset = i * size * 4 // 60
        draw.ellipse([inset, inset, size * 4 - 1 - inset, size * 4 - 1 - inset],
                     fill=(base[0] + i * 2, base[1] + i * 2, base[2] + i * 2, 255))
    draw.rectangle([size, size * 2, size * 3, size * 2 + size // 2], fill=(255, 255, 255, 200))
    return big.resize((size, size), Image.LANCZOS)


def interface(rng):
    w, h = rng.randrange(40, 161), rng.randrange(16, 49)
    big = Image.new('RGB', (w * 2, h * 2), tuple(rng.randrange(256) for _ in range(3)))
    draw = ImageDraw.Draw(big)
    draw.rounded_rectangle([4, 4, w * 2 - 5, h * 2 - 5], radius=h // 2, fill=tuple(rng.randrange(256) for _ in range(3)))
    ink = tuple(rng.randrange(256) for _ in range(3))
    x = h
    while x < w * 2 - h:
        step = rng.randrange(6, 16)
        draw.line([x, h * 2 // 3, x + step // 2, h * 4 // 3], fill=ink, width=3)
        x += step
    return big.resize((w, h), Image.LANCZOS)


def grey(rng):
    w, h = rng.randrange(32, 129), rng.randrange(32, 129)
    im = Image.new('L', (w, h), 255)
    draw = ImageDraw.Draw(im)
    for _ in range(rng.randrange(3, 12)):
        x = rng.randrange(w)
        draw.rectangle([x, rng.randrange(h), x + rng.randrange(3, 12), h - 1], fill=rng.randrange(40, 200))
    return im


def photo(rng, size_from=64):
    w, h = rng.randrange(size_from, 129), rng.randrange(size_from, 129)
    big = Image.new('RGB', (w * 2, h * 2))
    big.putdata([((x * 255 // (w * 2) + rng.randrange(40)) % 256, (y * 255 // (h * 2) + rng.randrange(40)) % 256,
                  (x ^ y) % 256) for y in range(h * 2) for x in range(w * 2)])
    return big.filter(ImageFilter.GaussianBlur(2)).resize((w, h), Image.LANCZOS)


def palette(rng):
    return photo(rng, 24).quantize(colors=rng.choice([4, 16, 64]))


MIXES = {
    'assets': [(icon, 35), (interface, 25), (grey, 15), (palette, 15), (photo, 10)],
    'photos': [(photo, 100)],
}


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    mix = MIXES[sys.argv[3] if len(sys.argv) > 3 else 'assets']
    kinds = [kind for kind, share in mix for _ in range(share)]
    rng = random.Random(53)
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
        for i in range(count):
            buffer = io.BytesIO()
            kinds[i % len(kinds)](rng).save(buffer, 'PNG')
            z.writestr('pictures/%02d/picture%04d.png' % (i // 100, i), buffer.getvalue())


if __name__ == '__main__':
    main()
