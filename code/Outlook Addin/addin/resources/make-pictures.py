#!/usr/bin/python3
"""Draws the add-in's ribbon pictures: the toggle and menu (212), settings (214), help (216), and
the mail list's context-menu items (201 optimise, 200 view details)."""
from PIL import Image, ImageDraw

BLUE = (32, 96, 176, 255)
GREEN = (40, 150, 70, 255)
WHITE = (255, 255, 255, 255)


def envelope(draw, size, colour):
    m = size // 8
    draw.rectangle([m, size // 4, size - m - 1, size - size // 4], outline=colour, width=max(1, size // 16), fill=WHITE)
    draw.line([m, size // 4, size // 2, size // 2 + m // 2, size - m - 1, size // 4], fill=colour, width=max(1, size // 16))


def picture(name, size, paint):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    paint(ImageDraw.Draw(image), size)
    image.save(name, optimize=True)


def shrink(draw, size):
    envelope(draw, size, BLUE)
    s = size // 4
    draw.polygon([(size - s - 2, size - 2), (size - 2, size - s - 2), (size - s - 2, size - 2 * s - 2)], fill=GREEN)


def settings(draw, size):
    c, r = size // 2, size // 3
    for i in range(8):
        draw.line([c, c, c + int(r * 1.3 * [1, .7, 0, -.7, -1, -.7, 0, .7][i]), c + int(r * 1.3 * [0, .7, 1, .7, 0, -.7, -1, -.7][i])],
                  fill=BLUE, width=size // 8)
    draw.ellipse([c - r, c - r, c + r, c + r], fill=BLUE)
    draw.ellipse([c - r // 2, c - r // 2, c + r // 2, c + r // 2], fill=WHITE)


def help_mark(draw, size):
    draw.ellipse([1, 1, size - 2, size - 2], fill=BLUE)
    draw.text((size // 2 - 3, size // 2 - 6), "?", fill=WHITE)


def details(draw, size):
    envelope(draw, size, BLUE)
    draw.ellipse([size // 2, size // 2, size - 1, size - 1], fill=GREEN)


picture("212.png", 32, shrink)
picture("214.png", 32, settings)
picture("216.png", 32, help_mark)
picture("201.png", 16, shrink)
picture("200.png", 16, details)
