#!/usr/bin/env python3
"""Writes the hostile PDFs the PDF optimiser's time and memory bounds are measured on.

usage: make_hostile_pdfs.py OUTDIR [NAME...]   (no NAME: all of them)

  deep-nesting.pdf    one page of 500,000 nested marked-content pairs (BMC ... EMC)
  form-bomb.pdf       40 pages, each drawing a tree of 18 forms in which every form draws the next
                      twice and the innermost a picture: 2^19 form and 2^18 picture placements a page
  content-bomb.pdf    one page drawing 12 forms whose content inflates to 200 MB each
  nested-arrays.pdf   a page dictionary holding 100,000 nested arrays, which no parser takes
  property-lists.pdf  one page of 1,000,000 marked-content sequences, each with a property list
  placements.pdf      one page drawing one picture 2,000,000 times
  deep-page-tree.pdf  one page under 200,000 levels of page tree nodes
  outline-chain.pdf   a linearised file with a chain of 100,000 outline items
  many-scans.pdf      one page showing a JPEG of 20,000 scans (tests/hostile/make_hostile_files.py)

Each must end within 30 s and 500 MB in the measuring program:
  /usr/bin/time -v build/bench/engine/trimora-bench --isolate OUTDIR/*.pdf
"""
import os
import sys
import zlib


def pdf(objects, root=1):
    """The file of the objects (bytes, numbered from 1) with its cross-reference table."""
    out = bytearray(b'%PDF-1.7\n%\xe2\xe3\xcf\xd3\n')
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    for offset in offsets:
        out += b'%010d 00000 n \n' % offset
    out += b'trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, root, xref)
    return bytes(out)


def stream(entries, data):
    return b'<< %s /Length %d >>\nstream\n' % (entries, len(data)) + data + b'\nendstream'


def flate(entries, data):
    return stream(b'/Filter /FlateDecode ' + entries, data)


def repeated_deflate(piece, total):
    """piece repeated to total bytes, deflated in chunks so the whole never sits in memory."""
    z = zlib.compressobj(9)
    chunk = piece * (4 * 1024 * 1024 // len(piece))
    out, left = [], total
    while left > 0:
        part = chunk[:left]
        out.append(z.compress(part))
        left -= len(part)
    out.append(z.flush())
    return b''.join(out)


# Objects 1 and 2 are the catalog and the page tree in every file.
def document(pages, others):
    """pages: (resources, content object number) pairs; others: objects from number 3 on."""
    first_page = 3 + len(others)
    kids = b' '.join(b'%d 0 R' % (first_page + i) for i in range(len(pages)))
    objects = [b'<< /Type /Catalog /Pages 2 0 R >>',
               b'<< /Type /Pages /Kids [%s] /Count %d >>' % (kids, len(pages))] + others
    for resources, content in pages:
        objects.append(b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources %s /Contents %d 0 R >>'
                       % (resources, content))
    return pdf(objects)


def deep_nesting():
    content = b'/Span BMC\n' * 500000 + b'0 0 m 10 10 l S\n' + b'EMC\n' * 500000
    return document([(b'<< >>', 3)], [flate(b'', zlib.compress(content, 9))])


def form_bomb(pages=40, levels=18):
    others = [stream(b'/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray '
                     b'/BitsPerComponent 8', b'\x00\x40\x80\xc0')]
    picture = 3
    page_specs = []
    for _ in range(pages):
        first = 3 + len(others)
        # Form k draws form k + 1 twice; the last one draws the picture.
        for level in range(levels):
            number = first + level
            if level + 1 < levels:
                others.append(stream(b'/Type /XObject /Subtype /Form /BBox [0 0 612 792] '
                                     b'/Resources << /XObject << /F %d 0 R >> >>' % (number + 1), b'/F Do /F Do'))
            else:
                others.append(stream(b'/Type /XObject /Subtype /Form /BBox [0 0 612 792] '
                                     b'/Resources << /XObject << /P %d 0 R >> >>' % picture, b'q 9 0 0 9 0 0 cm /P Do Q'))
        content = 3 + len(others)
        others.append(stream(b'', b'/F Do /F Do'))
        page_specs.append((b'<< /XObject << /F %d 0 R >> >>' % first, content))
    return document(page_specs, others)


def content_bomb(forms=12, inflated=200 * 1024 * 1024):
    data = repeated_deflate(b'0 0 m 1 1 l S\n', inflated)
    others = [flate(b'/Type /XObject /Subtype /Form /BBox [0 0 612 792]', data) for _ in range(forms)]
    names = b' '.join(b'/F%d %d 0 R' % (i, 3 + i) for i in range(forms))
    others.append(stream(b'', b' '.join(b'/F%d Do' % i for i in range(forms))))
    return document([(b'<< /XObject << %s >> >>' % names, 3 + forms)], others)


def property_lists(count=1000000):
    content = b'/Span << /MCID 1 /ActualText (some text here) >> BDC EMC\n' * count
    return document([(b'<< >>', 3)], [flate(b'', zlib.compress(content, 9))])


def placements(count=2000000):
    picture = stream(b'/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray '
                     b'/BitsPerComponent 8', b'\x00\x40\x80\xc0')
    content = flate(b'', zlib.compress(b'/P Do\n' * count, 9))
    return document([(b'<< /XObject << /P 3 0 R >> >>', 4)], [picture, content])


def many_scans():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'hostile'))
    from make_hostile_files import many_scans_jpeg
    picture = stream(b'/Type /XObject /Subtype /Image /Width 1024 /Height 1024 /ColorSpace /DeviceGray '
                     b'/BitsPerComponent 8 /Filter /DCTDecode', many_scans_jpeg())
    return document([(b'<< /XObject << /P 3 0 R >> >>', 4)], [picture, stream(b'', b'q 300 0 0 300 50 50 cm /P Do Q')])


def nested_arrays(depth=100000):
    pages = [(b'<< /Nest %s >>' % (b'[' * depth + b']' * depth), 3)]
    return document(pages, [stream(b'', b'0 0 m 100 100 l S')])


def deep_page_tree(depth=200000):
    # Object 2 is the top node; node k names node k + 1 as its only kid.
    nodes = [b'<< /Type /Pages /Kids [%d 0 R] /Count 1 >>' % (number + 1) for number in range(3, 3 + depth - 1)]
    page = 3 + depth - 1
    objects = [b'<< /Type /Catalog /Pages 2 0 R >>', b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>'] + nodes
    objects.append(b'<< /Type /Page /MediaBox [0 0 612 792] /Contents %d 0 R >>' % (page + 1))
    objects.append(stream(b'', b'0 0 m 100 100 l S'))
    return pdf(objects)


def outline_chain(items=100000):
    def build(length):
        # The first object makes the file linearised in the eyes of a reader; items from 7 on.
        objects = [b'<< /Linearized 1 /L %d >>' % length, b'<< /Type /Catalog /Pages 3 0 R /Outlines 6 0 R >>',
                   b'<< /Type /Pages /Kids [4 0 R] /Count 1 >>',
                   b'<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>',
                   stream(b'', b'0 0 m 100 100 l S'),
                   b'<< /Type /Outlines /First 7 0 R /Last %d 0 R /Count %d >>' % (6 + items, items)]
        for i in range(items):
            after = b' /Next %d 0 R' % (8 + i) if i + 1 < items else b''
            objects.append(b'<< /Title (Chapter) /Parent 6 0 R /Dest [4 0 R /Fit]%s >>' % after)
        return pdf(objects, root=2)
    data = build(0)
    while len(build(len(data))) != len(data):
        data = build(len(data))
    return build(len(data))


FILES = {
    'deep-nesting.pdf': deep_nesting,
    'form-bomb.pdf': form_bomb,
    'content-bomb.pdf': content_bomb,
    'nested-arrays.pdf': nested_arrays,
    'property-lists.pdf': property_lists,
    'placements.pdf': placements,
    'deep-page-tree.pdf': deep_page_tree,
    'outline-chain.pdf': outline_chain,
    'many-scans.pdf': many_scans,
}


def main():
    if len(sys.argv) < 2 or any(name not in FILES for name in sys.argv[2:]):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:] or FILES:
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(FILES[name]())
        print('%s: %d bytes' % (name, os.path.getsize(os.path.join(folder, name))))


if __name__ == '__main__':
    main()
