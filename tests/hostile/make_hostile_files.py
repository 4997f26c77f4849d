#!/usr/bin/env python3
"""Writes hand-made hostile files, each a few KB to 7 MB, for the tests and for runs of the
measuring program. Every one must be refused within seconds with a clear message.

usage: make_hostile_files.py OUTDIR [NAME...]   (no NAME: all of them)
"""
import io
import os
import struct
import sys
import zipfile
import zlib

NS_P = 'http://schemas.openxmlformats.org/presentationml/2006/main'
NS_A = 'http://schemas.openxmlformats.org/drawingml/2006/main'
NS_R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
NS_W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
NS_PIC = 'http://schemas.openxmlformats.org/drawingml/2006/picture'
NS_WP = 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships'
CT = 'http://schemas.openxmlformats.org/package/2006/content-types'
XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def rels(*items):
    body = ''.join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items)
    return XML + '<Relationships xmlns="%s">%s</Relationships>' % (PKG_REL, body)


def content_types(*overrides):
    body = ''.join('<Override PartName="/%s" ContentType="%s"/>' % o for o in overrides)
    return (XML + '<Types xmlns="%s"><Default Extension="rels" ContentType="application/'
            'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
            '"application/xml"/><Default Extension="png" ContentType="image/png"/>%s</Types>' % (CT, body))


def presentation_parts(slide, slide_rels=None):
    parts = [
        ('[Content_Types].xml', content_types(
            ('ppt/presentation.xml', 'application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'),
            ('ppt/slides/slide1.xml', 'application/vnd.openxmlformats-officedocument.presentationml.slide+xml'))),
        ('_rels/.rels', rels(('rId1', REL, 'officeDocument', 'ppt/presentation.xml'))),
        ('ppt/presentation.xml', XML + '<p:presentation xmlns:p="%s" xmlns:r="%s"><p:sldIdLst><p:sldId id="256" '
         'r:id="rId1"/></p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/></p:presentation>' % (NS_P, NS_R)),
        ('ppt/_rels/presentation.xml.rels', rels(('rId1', REL, 'slide', 'slides/slide1.xml'))),
        ('ppt/slides/slide1.xml', slide),
    ]
    if slide_rels is not None:
        parts.append(('ppt/slides/_rels/slide1.xml.rels', slide_rels))
    return parts


def empty_slide(inner=''):
    return XML + '<p:sld xmlns:p="%s" xmlns:a="%s"><p:cSld><p:spTree>%s</p:spTree></p:cSld></p:sld>' % (NS_P, NS_A, inner)


def document_parts(document, document_rels=None):
    parts = [
        ('[Content_Types].xml', content_types(
            ('word/document.xml', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'))),
        ('_rels/.rels', rels(('rId1', REL, 'officeDocument', 'word/document.xml'))),
        ('word/document.xml', document),
    ]
    if document_rels is not None:
        parts.append(('word/_rels/document.xml.rels', document_rels))
    return parts


def picture_document():
    drawing = ('<w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><a:graphic><a:graphicData><pic:pic>'
               '<pic:blipFill><a:blip r:embed="rId1"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>'
               '<a:ext cx="914400" cy="914400"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic>'
               '</wp:inline></w:drawing>')
    return (XML + '<w:document xmlns:w="%s" xmlns:r="%s" xmlns:a="%s" xmlns:pic="%s" xmlns:wp="%s"><w:body><w:p>'
            '<w:r>%s</w:r></w:p></w:body></w:document>' % (NS_W, NS_R, NS_A, NS_PIC, NS_WP, drawing))


def write_zip(path, parts):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            z.writestr(name, data)


def deep(levels, tag='a:x'):
    return '<%s>' % tag * levels + '</%s>' % tag * levels


def png_header(width, height, bit_depth=8, colour_type=0):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, bit_depth, colour_type, 0, 0, 0))


def zeros_entry(z, name, size):
    """A stored-as-deflated entry of `size` zero bytes, streamed so that memory stays small."""
    info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    piece = bytes(1 << 20)
    with z.open(info, 'w', force_zip64=size >= (1 << 31) - 1) as f:
        for _ in range(size >> 20):
            f.write(piece)
        f.write(bytes(size & ((1 << 20) - 1)))


# --- the cases -------------------------------------------------------------------------------

def deep_slide(path):
    write_zip(path, presentation_parts(empty_slide(deep(200000))))


def deep_rels(path):
    # The presentation's relationships part, which every load reads.
    parts = presentation_parts(empty_slide())
    parts[3] = ('ppt/_rels/presentation.xml.rels',
                rels(('rId1', REL, 'slide', 'slides/slide1.xml')).replace('</Relationships>', deep(200000, 'x') + '</Relationships>'))
    write_zip(path, parts)


def entity_expansion(path):
    document = ('<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY e "%s">]><w:document xmlns:w="%s"><w:body>'
                '<w:p><w:r><w:t>%s</w:t></w:r></w:p></w:body></w:document>' % ('x' * 200000, NS_W, '&e;' * 9000))
    write_zip(path, document_parts(document))


def document_bomb(path):
    # 360 MB of empty paragraphs.
    paragraphs = 360 * (1 << 20) // 6
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in document_parts('')[:2]:
            z.writestr(name, data)
        info = zipfile.ZipInfo('word/document.xml', (2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        with z.open(info, 'w') as f:
            f.write((XML + '<w:document xmlns:w="%s"><w:body>' % NS_W).encode())
            piece = b'<w:p/>' * (1 << 17)
            for _ in range(paragraphs >> 17):
                f.write(piece)
            f.write(b'</w:body></w:document>')


def picture_bomb(path):
    # A 2 GiB picture: a PNG header followed by zeros.
    size = 2 << 30
    header = png_header(1000, 1000)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in document_parts(picture_document(), rels(('rId1', REL, 'image', 'media/image1.png'))):
            z.writestr(name, data)
        info = zipfile.ZipInfo('word/media/image1.png', (2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        piece = bytes(1 << 20)
        with z.open(info, 'w', force_zip64=True) as f:
            f.write(header)
            for _ in range((size - len(header)) >> 20):
                f.write(piece)
            f.write(bytes((size - len(header)) & ((1 << 20) - 1)))


def nested(path, fan_out, leaf_size):
    leaf = io.BytesIO()
    with zipfile.ZipFile(leaf, 'w') as z:
        zeros_entry(z, 'zeros.bin', leaf_size)
    data = leaf.getvalue()
    for level in range(2):
        outer = io.BytesIO()
        with zipfile.ZipFile(outer, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            for i in range(fan_out):
                z.writestr('level%d-%d.zip' % (level, i), data)
        data = outer.getvalue()
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for i in range(fan_out):
            z.writestr('top-%d.zip' % i, data)


def nested_2x2x2(path):
    nested(path, 2, 1 << 30)


def nested_4x4x4(path):
    nested(path, 4, 128 << 20)


def duplicate_names(path):
    parts = document_parts(XML + '<w:document xmlns:w="%s"><w:body><w:p/></w:body></w:document>' % NS_W)
    parts.append(('word/document.xml', XML + '<w:document xmlns:w="%s"><w:body/></w:document>' % NS_W))
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')  # zipfile warns about the duplicate name
        write_zip(path, parts)


def method_mismatch(path):
    # The directory says "stored" for an entry whose local header and data are deflated.
    write_zip(path, [('notes.txt', 'remember the milk ' * 200), ('readme.txt', 'hello ' * 100)])
    data = bytearray(open(path, 'rb').read())
    central = data.find(b'PK\x01\x02')
    struct.pack_into('<H', data, central + 10, 0)
    open(path, 'wb').write(data)


def many_attributes(count):
    def write(path):
        shape = '<p:sp %s/>' % ' '.join('a%d="%d"' % (i, i) for i in range(count))
        write_zip(path, presentation_parts(empty_slide(shape)))
    return write


def streamed_part(z, name, head, piece, count, tail):
    """A deflated entry of head, count times piece, then tail, written without holding it whole."""
    info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, 'w') as f:
        f.write(head.encode())
        block = piece.encode() * 4096
        for _ in range(count // 4096):
            f.write(block)
        f.write(piece.encode() * (count % 4096))
        f.write(tail.encode())


def tiny_elements_slide(path):
    # A 63 MB slide of ten million empty elements.
    slide = empty_slide('@')
    head, tail = slide.split('@')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in presentation_parts('')[:-1]:
            z.writestr(name, data)
        streamed_part(z, 'ppt/slides/slide1.xml', head, '<a:x/>', 10000000, tail)


def tiny_paragraphs_document(path):
    # 1.8 million paragraphs of one letter: 63 MB of document, ten million elements.
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in document_parts('')[:-1]:
            z.writestr(name, data)
        streamed_part(z, 'word/document.xml', XML + '<w:document xmlns:w="%s"><w:body>' % NS_W,
                      '<w:p><w:r><w:t>x</w:t></w:r></w:p>', 1800000, '</w:body></w:document>')


def noise_png(width, height):
    """A grey PNG of random pixels: it deflates to nothing, so any resampled copy is far smaller."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + os.urandom(width) for _ in range(height))
    return (png_header(width, height) + chunk(b'IDAT', zlib.compress(rows, 1)) + chunk(b'IEND', b''))


def many_entries(path):
    # A presentation whose picture is worth reducing, with 200,000 more entries of a few bytes.
    slide = empty_slide('<p:pic><p:nvPicPr><p:cNvPr id="2" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>'
                        '<p:blipFill><a:blip r:embed="rId2"/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/>'
                        '<a:ext cx="914400" cy="914400"/></a:xfrm></p:spPr></p:pic>').replace(
                            '<p:sld ', '<p:sld xmlns:r="%s" ' % NS_R)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in presentation_parts(slide, rels(('rId2', REL, 'image', '../media/image1.png'))):
            z.writestr(name, data)
        z.writestr('ppt/media/image1.png', noise_png(800, 600))
        for i in range(200000):
            z.writestr('ppt/extra/item%d.bin' % i, b'%d' % i)


def huge_png(path):
    # 20000 x 20000 grey pixels: one gradient row repeated (the "up" filter makes the later rows
    # zeros), which deflates to about 400 KB.
    width = height = 20000
    compressor = zlib.compressobj(9)
    first = bytes([0]) + bytes(x * 255 // width for x in range(width))
    same = bytes([2]) + bytes(width)
    data = compressor.compress(first) + b''.join(compressor.compress(same) for _ in range(height - 1))
    data += compressor.flush()
    idat = struct.pack('>I', len(data)) + b'IDAT' + data + struct.pack('>I', zlib.crc32(b'IDAT' + data))
    iend = struct.pack('>I', 0) + b'IEND' + struct.pack('>I', zlib.crc32(b'IEND'))
    open(path, 'wb').write(png_header(width, height) + idat + iend)


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def many_scans_jpeg(scans=20000):
    """A progressive grey JPEG of one shade whose last scan, a refinement of nothing in a few bytes
    that still goes over all 16384 blocks, is repeated until the file has `scans` scans."""
    from PIL import Image
    out = io.BytesIO()
    Image.new('L', (1024, 1024), 128).save(out, 'JPEG', progressive=True, quality=90)
    data = out.getvalue()
    last = data.rindex(b'\xff\xda')  # every 0xFF of scan data is stuffed: this is a marker
    body, scan = data[:last], data[last:-2]
    return body + scan * (scans - body.count(b'\xff\xda')) + b'\xff\xd9'


def many_scans_jpg(path):
    open(path, 'wb').write(many_scans_jpeg())


def many_scans_pptx(path):
    slide = empty_slide('<p:pic xmlns:r="%s"><p:nvPicPr><p:cNvPr id="2" name="Picture"/><p:cNvPicPr/><p:nvPr/>'
                        '</p:nvPicPr><p:blipFill><a:blip r:embed="rId1"/></p:blipFill><p:spPr><a:xfrm>'
                        '<a:off x="0" y="0"/><a:ext cx="3048000" cy="3048000"/></a:xfrm></p:spPr></p:pic>' % NS_R)
    write_zip(path, presentation_parts(slide, rels(('rId1', REL, 'image', '../media/image1.jpeg'))) +
              [('ppt/media/image1.jpeg', many_scans_jpeg())])


def zero_png(path, width, height, extra=b'', channels=1):
    """An 8-bit grey or RGB PNG of zeros: one deflated row of zeros repeated, each flushed to a byte
    boundary, so that it is made in a moment although it inflates to gigabytes."""
    compressor = zlib.compressobj(9)
    row = bytes(width * channels + 1)
    first = compressor.compress(row) + compressor.flush(zlib.Z_SYNC_FLUSH)
    same = compressor.compress(row) + compressor.flush(zlib.Z_SYNC_FLUSH)
    end = compressor.flush()
    # The checksum of the whole stream: zeros add the running sum (1) once per byte to its upper half.
    end = end[:-4] + struct.pack('>I', ((height * len(row)) % 65521) << 16 | 1)
    with open(path, 'wb') as f:
        f.write(png_header(width, height, colour_type=2 if channels == 3 else 0) + extra)
        f.write(png_chunk(b'IDAT', first))
        piece = 4096
        for done in range(1, height, piece):
            f.write(png_chunk(b'IDAT', same * min(piece, height - done)))
        f.write(png_chunk(b'IDAT', end) + png_chunk(b'IEND', b''))


def zeros_65535_png(path):
    zero_png(path, 65535, 65535, channels=3)


def many_texts_png(path):
    # 200,000 text chunks before a small picture's data.
    texts = b''.join(png_chunk(b'tEXt', b'Comment\0%d' % i) for i in range(200000))
    zero_png(path, 64, 64, texts)


CASES = {
    'deep-slide.pptx': deep_slide,
    'deep-rels.pptx': deep_rels,
    'entity-expansion.docx': entity_expansion,
    'document-bomb.docx': document_bomb,
    'picture-bomb.docx': picture_bomb,
    'nested-2x2x2.zip': nested_2x2x2,
    'nested-4x4x4.zip': nested_4x4x4,
    'duplicate-names.docx': duplicate_names,
    'method-mismatch.zip': method_mismatch,
    'huge.png': huge_png,
    'attributes-100k.pptx': many_attributes(100000),
    'attributes-200k.pptx': many_attributes(200000),
    'tiny-elements.pptx': tiny_elements_slide,
    'tiny-paragraphs.docx': tiny_paragraphs_document,
    'many-entries.pptx': many_entries,
    'many-scans.jpg': many_scans_jpg,
    'many-scans.pptx': many_scans_pptx,
    'zeros-65535.png': zeros_65535_png,
    'many-texts.png': many_texts_png,
}


def main(argv):
    if len(argv) < 2 or any(name not in CASES for name in argv[2:]):
        sys.exit(__doc__ + 'names: ' + ' '.join(CASES))
    os.makedirs(argv[1], exist_ok=True)
    for name in argv[2:] or CASES:
        CASES[name](os.path.join(argv[1], name))


if __name__ == '__main__':
    main(sys.argv)
