#!/usr/bin/python3
"""Draws drop-files.png, the picture on an empty file list: two pages and an arrow into a tray.

Drawn four times larger and scaled down for smooth edges. Run it again after changing it and
commit both files: /usr/bin/python3 make-drop-files-png.py (needs python3-pil)."""
from pathlib import Path

from PIL import Image, ImageDraw

WIDTH, HEIGHT, SCALE = 120, 104, 4
BORDER = (138, 148, 160, 255)
PAGE = (255, 255, 255, 255)
BACK_PAGE = (236, 240, 245, 255)
LINES = (196, 204, 214, 255)
ARROW = (0, 120, 215, 255)
TRAY = (120, 132, 146, 255)


def s(*values):
    return [v * SCALE for v in values]


def page(draw, left, top, width, height, fill, fold=12):
    right, bottom = left + width, top + height
    outline = [(left, top), (right - fold, top), (right, top + fold), (right, bottom), (left, bottom)]
    draw.polygon([tuple(s(*p)) for p in outline], fill=fill, outline=BORDER, width=2 * SCALE)
    draw.line(s(right - fold, top, right - fold, top + fold, right, top + fold), fill=BORDER, width=2 * SCALE)


def main():
    image = Image.new("RGBA", (WIDTH * SCALE, HEIGHT * SCALE), (255, 255, 255, 0))
    draw = ImageDraw.Draw(image)
    page(draw, 19, 4, 46, 58, BACK_PAGE)
    page(draw, 37, 12, 46, 58, PAGE)
    for y in (32, 40, 48):
        draw.line(s(45, y, 75, y), fill=LINES, width=2 * SCALE)
    # The arrow over the pages' lower edge, pointing into the tray.
    draw.rectangle(s(55, 48, 65, 74), fill=ARROW)
    draw.polygon([tuple(s(*p)) for p in [(44, 72), (76, 72), (60, 90)]], fill=ARROW)
    # The open tray.
    draw.line(s(22, 80, 22, 100, 98, 100, 98, 80), fill=TRAY, width=3 * SCALE, joint="curve")
    image = image.resize((WIDTH, HEIGHT), Image.LANCZOS)
    image.save(Path(__file__).with_name("drop-files.png"), optimize=True)


if __name__ == "__main__":
    main()
