#!/usr/bin/python3
"""Writes the PDFs the large-picture figures are taken on, each one page showing one picture:
   flate-13000.pdf  a 13000 x 13000 RGB picture stored as Flate
   jpeg-12000.pdf   a 12000 x 12000 RGB picture stored as JPEG
usage: make_pictures.py OUT_DIR [SIZE_SCALE]   (SIZE_SCALE < 1 makes smaller pictures for a quick look)
Time them with the measuring program: /usr/bin/time -v build/bench/engine/trimora-bench --out out FILE
"""
import io
import os
import sys
import zlib

from PIL import Image, ImageDraw


def picture(size):
    """A photograph-like picture: smooth colour fields, edges and fine noise."""
    small = Image.radial_gradient("L").resize((size // 8, size // 8))
    base = Image.merge("RGB", (small, small.rotate(90), small.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))
    draw = ImageDraw.Draw(base)
    step = max(1, size // 80)
    for i in range(0, size // 8, step):
        draw.line((0, i, size // 8, size // 8 - i), fill=(i % 256, 255 - i % 256, 128), width=1)
    base = base.resize((size, size), Image.Resampling.BILINEAR)
    noise = Image.effect_noise((size, size), 24).convert("RGB")
    return Image.blend(base, noise, 0.15)


def pdf(image_dictionary, data, size):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 612] /Resources << /XObject << /Im1 5 0 R >> >> "
        b"/Contents 4 0 R >>",
    ]
    content = b"q 612 0 0 612 0 0 cm /Im1 Do Q"
    objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objects.append(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 %s /Length %d >>\nstream\n" % (size, size, image_dictionary, len(data))
                   + data + b"\nendstream")
    out = io.BytesIO()
    out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(out.tell())
        out.write(b"%d 0 obj\n" % number + body + b"\nendobj\n")
    xref = out.tell()
    out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    for offset in offsets:
        out.write(b"%010d 00000 n \n" % offset)
    out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
    return out.getvalue()


def main():
    folder = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    os.makedirs(folder, exist_ok=True)
    flate_size = int(13000 * scale)
    flate = zlib.compress(picture(flate_size).tobytes(), 6)
    with open(os.path.join(folder, "flate-%d.pdf" % flate_size), "wb") as f:
        f.write(pdf(b"/Filter /FlateDecode", flate, flate_size))
    jpeg_size = int(12000 * scale)
    buffer = io.BytesIO()
    picture(jpeg_size).save(buffer, "JPEG", quality=90)
    with open(os.path.join(folder, "jpeg-%d.pdf" % jpeg_size), "wb") as f:
        f.write(pdf(b"/Filter /DCTDecode", buffer.getvalue(), jpeg_size))


if __name__ == "__main__":
    main()
