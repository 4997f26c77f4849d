#!/usr/bin/env python3
"""Writes the presentations the speed and memory figures are measured on.

usage: make_decks.py OUTDIR [NAME...]   (no NAME: all of them)

  pictures-200.pptx   200 slides, each filled by its own 3-megapixel JPEG (2048 x 1536);
                      pictures-50.pptx and pictures-100.pptx the same with 50 and 100 slides
  screenshots-50.pptx 50 slides, each with its own 1920 x 1080 PNG screenshot shown at half the
                      slide's width (resampled, then reduced to a palette)
  slide-xml.pptx      400 slides with 7.75 MB of slide XML (text boxes and tables) and 20
                      4-megapixel JPEGs, each shown at a quarter of the slide

The pictures are cut with jpegtran from one 12-megapixel JPEG (written once with cjpeg; package
libjpeg-turbo-progs), and the screenshots from one large screen drawn here, so every picture of a
deck is different and the decks are made in seconds.
"""
import math
import os
import random
import struct
import subprocess
import sys
import zipfile
import zlib

NS = (' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
      ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
      ' xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
EMU = 914400
SLIDE_CX, SLIDE_CY = 10 * EMU, int(7.5 * EMU)


def rels(items):
    body = ''.join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items)
    return XML + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % body


def part(root, tree):
    return (XML + '<p:%s%s><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>'
            '</p:nvGrpSpPr><p:grpSpPr/>%s</p:spTree></p:cSld>%s</p:%s>') % (
                root, NS, tree, '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
                'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
                'folHlink="folHlink"/>' if root == 'sldMaster' else '', root)


def picture(shape_id, rid, x, y, cx, cy):
    return ('<p:pic><p:nvPicPr><p:cNvPr id="%d" name="Picture %d"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>'
            '<p:blipFill><a:blip r:embed="%s"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
            '<p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="rect">'
            '<a:avLst/></a:prstGeom></p:spPr></p:pic>') % (shape_id, shape_id, rid, x, y, cx, cy)


def text_box(shape_id, words, rng):
    runs = ''.join('<a:r><a:rPr lang="en-GB" sz="%d" dirty="0"/><a:t>%s</a:t></a:r>' % (
        1200 + 100 * rng.randrange(8), ' '.join(rng.choice(words) for _ in range(8))) for _ in range(4))
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="TextBox %d"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="rect">'
            '<a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap="square"/><a:lstStyle/><a:p>%s</a:p>'
            '</p:txBody></p:sp>') % (shape_id, shape_id, rng.randrange(SLIDE_CX // 2), rng.randrange(SLIDE_CY // 2),
                                     SLIDE_CX // 3, SLIDE_CY // 8, runs)


def write_deck(path, slides, media):
    """slides: list of (tree, [(rid, target)]); media: list of (name, bytes)."""
    types = (XML + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/><Default Extension="jpeg" ContentType="image/jpeg"/>'
             '<Default Extension="png" ContentType="image/png"/>'
             '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.'
             'presentationml.presentation.main+xml"/><Override PartName="/ppt/slideMasters/slideMaster1.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"/>'
             '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.presentationml.slideLayout+xml"/>%s</Types>') % ''.join(
                 '<Override PartName="/ppt/slides/slide%d.xml" ContentType="application/vnd.openxmlformats-'
                 'officedocument.presentationml.slide+xml"/>' % (i + 1) for i in range(len(slides)))
    ids = ''.join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, 10 + i) for i in range(len(slides)))
    presentation = (XML + '<p:presentation%s><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/>'
                    '</p:sldMasterIdLst><p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="%d" cy="%d"/>'
                    '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>') % (NS, ids, SLIDE_CX, SLIDE_CY)
    master = part('sldMaster', '').replace(
        '</p:sldMaster>', '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', types)
        z.writestr('_rels/.rels', rels([('rId1', REL, 'officeDocument', 'ppt/presentation.xml')]))
        z.writestr('ppt/presentation.xml', presentation)
        z.writestr('ppt/_rels/presentation.xml.rels', rels(
            [('rId1', REL, 'slideMaster', 'slideMasters/slideMaster1.xml')] +
            [('rId%d' % (10 + i), REL, 'slide', 'slides/slide%d.xml' % (i + 1)) for i in range(len(slides))]))
        z.writestr('ppt/slideMasters/slideMaster1.xml', master)
        z.writestr('ppt/slideMasters/_rels/slideMaster1.xml.rels',
                   rels([('rId1', REL, 'slideLayout', '../slideLayouts/slideLayout1.xml')]))
        z.writestr('ppt/slideLayouts/slideLayout1.xml', part('sldLayout', ''))
        z.writestr('ppt/slideLayouts/_rels/slideLayout1.xml.rels',
                   rels([('rId1', REL, 'slideMaster', '../slideMasters/slideMaster1.xml')]))
        for i, (tree, targets) in enumerate(slides):
            z.writestr('ppt/slides/slide%d.xml' % (i + 1), part('sld', tree))
            z.writestr('ppt/slides/_rels/slide%d.xml.rels' % (i + 1), rels(
                [('rId1', REL, 'slideLayout', '../slideLayouts/slideLayout1.xml')] +
                [(rid, REL, 'image', target) for rid, target in targets]))
        for name, data in media:
            z.writestr(name, data, zipfile.ZIP_STORED)


class Pictures:
    """Different JPEGs of one size, cut from one 12-megapixel photograph-like picture."""

    def __init__(self, workdir):
        self.source = os.path.join(workdir, 'source.jpg')
        if not os.path.exists(self.source):
            width, height = 4096, 3072
            ppm = os.path.join(workdir, 'source.ppm')
            rng = random.Random(1)
            noise = bytes(rng.randrange(24) for _ in range(width * 3 + 101))
            with open(ppm, 'wb') as f:
                f.write(b'P6 %d %d 255\n' % (width, height))
                for y in range(height):
                    row = bytearray(width * 3)
                    for x in range(width):
                        row[3 * x] = int(128 + 100 * math.sin(x / 170.0 + y / 230.0))
                        row[3 * x + 1] = x * 255 // width
                        row[3 * x + 2] = y * 255 // height
                    offset = (y * 31) % 101
                    f.write(bytes((a + b) & 255 for a, b in zip(row, noise[offset:offset + width * 3])))
            subprocess.run(['cjpeg', '-quality', '90', '-outfile', self.source, ppm], check=True)
            os.remove(ppm)

    def cut(self, width, height, n):
        # Offsets on the 16-pixel grid keep jpegtran's cut exact; n picks a different window.
        x = (n * 48) % (4096 - width) // 16 * 16
        y = (n * 80) % (3072 - height) // 16 * 16
        return subprocess.run(['jpegtran', '-crop', '%dx%d+%d+%d' % (width, height, x, y), self.source],
                              check=True, stdout=subprocess.PIPE).stdout


class Screenshots:
    """Different PNG screenshots of one size, cut from one large screen of windows, bars and text."""

    WIDTH, HEIGHT = 3200, 2000

    def __init__(self):
        rng = random.Random(3)
        w, h = self.WIDTH, self.HEIGHT
        rows = [bytearray(bytes((236, 238, 242)) * w) for _ in range(h)]

        def fill(x0, y0, x1, y1, colour):
            x0, x1 = max(0, x0), min(w, x1)
            for y in range(max(0, y0), min(h, y1)):
                rows[y][3 * x0:3 * x1] = bytes(colour) * (x1 - x0)

        for _ in range(60):  # windows with a title bar and lines of text
            x, y = rng.randrange(w - 400), rng.randrange(h - 300)
            cx, cy = rng.randrange(300, 900), rng.randrange(200, 700)
            fill(x, y, x + cx, y + cy, (255, 255, 255))
            fill(x, y, x + cx, y + 24, (40 + rng.randrange(60), 90 + rng.randrange(60), 160 + rng.randrange(60)))
            for line in range(y + 36, y + cy - 14, 18):
                pos = x + 12
                while pos < x + cx - 60:
                    word = rng.randrange(12, 60)
                    fill(pos, line, pos + word, line + 9, (50, 50, 60) if rng.random() < 0.9 else (20, 90, 200))
                    pos += word + 6
        self.rows = [bytes(r) for r in rows]

    def cut(self, width, height, n):
        x, y = (n * 37) % (self.WIDTH - width), (n * 23) % (self.HEIGHT - height)
        raw = b''.join(b'\0' + r[3 * x:3 * (x + width)] for r in self.rows[y:y + height])

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

        header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 6)) +
                chunk(b'IEND', b''))


def screenshots_50(path, _pictures):
    shots = Screenshots()
    slides, media = [], []
    for i in range(50):
        name = 'image%d.png' % (i + 1)
        slides.append((picture(2, 'rId2', 0, 0, SLIDE_CX // 2, SLIDE_CY // 2), [('rId2', '../media/' + name)]))
        media.append(('ppt/media/' + name, shots.cut(1920, 1080, i)))
    write_deck(path, slides, media)


def photos(count):
    return lambda path, pictures: photo_deck(path, pictures, count)


def photo_deck(path, pictures, count):
    slides, media = [], []
    for i in range(count):
        name = 'image%d.jpeg' % (i + 1)
        slides.append((picture(2, 'rId2', 0, 0, SLIDE_CX, SLIDE_CY), [('rId2', '../media/' + name)]))
        media.append(('ppt/media/' + name, pictures.cut(2048, 1536, i)))
    write_deck(path, slides, media)


def slide_xml(path, pictures):
    rng = random.Random(7)
    words = ['quarterly', 'revenue', 'growth', 'region', 'forecast', 'margin', 'customer', 'product', 'plan',
             'risk', 'target', 'team', 'market', 'cost', 'review', 'summary', 'action', 'owner', 'date', 'status']
    slides, media, total = [], [], 0
    for i in range(400):
        shapes, targets = [], []
        if i % 20 == 0:
            name = 'image%d.jpeg' % (i // 20 + 1)
            shapes.append(picture(2, 'rId2', SLIDE_CX // 2, SLIDE_CY // 2, SLIDE_CX // 2, SLIDE_CY // 2))
            targets.append(('rId2', '../media/' + name))
            media.append(('ppt/media/' + name, pictures.cut(2304, 1728, i)))
        shape_id = 3
        while total + sum(map(len, shapes)) < (i + 1) * 7.75 * (1 << 20) / 400:
            shapes.append(text_box(shape_id, words, rng))
            shape_id += 1
        total += sum(map(len, shapes))
        slides.append((''.join(shapes), targets))
    write_deck(path, slides, media)


CASES = {'pictures-50.pptx': photos(50), 'pictures-100.pptx': photos(100), 'pictures-200.pptx': photos(200),
         'slide-xml.pptx': slide_xml, 'screenshots-50.pptx': screenshots_50}


def main(argv):
    if len(argv) < 2 or any(name not in CASES for name in argv[2:]):
        sys.exit(__doc__ + 'names: ' + ' '.join(CASES))
    os.makedirs(argv[1], exist_ok=True)
    pictures = Pictures(argv[1])
    for name in argv[2:] or CASES:
        CASES[name](os.path.join(argv[1], name), pictures)


if __name__ == '__main__':
    main(sys.argv)
