#!/usr/bin/env python3
"""psnr.py A.png B.png: the peak signal-to-noise ratio of B against A in dB, over red, green, blue
and alpha at 8 bits ("inf" when they are the same); 16-bit grey is brought to 8 bits first."""
import math
import sys

from PIL import Image, ImageChops, ImageStat


def rgba(path):
    im = Image.open(path)
    if im.mode in ('I', 'I;16', 'I;16B'):
        im = im.point(lambda v: v / 257).convert('L')
    return im.convert('RGBA')


a, b = rgba(sys.argv[1]), rgba(sys.argv[2])
if a.size != b.size:
    sys.exit('sizes differ: %s %s' % (a.size, b.size))
mse = sum(ImageStat.Stat(ImageChops.difference(a, b)).sum2) / (a.size[0] * a.size[1] * 4)
print('inf' if mse == 0 else '%.2f' % (10 * math.log10(255 * 255 / mse)))
