#!/usr/bin/python3
"""ppt_pictures.py FILE [--shown]: an independent check of a PowerPoint 97-2003 file's picture store.

Reads the newest persistence objects through olefile (with ppt_objects.py) and checks that every
picture store entry in use (FBSE with a BLIP type, a reference count and an offset) names a BLIP
record of the "Pictures" stream whose size and identifier are the entry's, and that every
compressed embedded storage (ExOleObjStg, instance 1) inflates to the size it states and holds a
compound file. Prints "pictures N embedded M" or the first problem, and exits 1 on a problem.
With --shown, first one line per entry in use: "N OFFSET FORMAT WIDTH HEIGHT" of its JPEG or PNG
picture as PIL reads it."""
import io, struct, sys, zlib
import olefile
from PIL import Image
from ppt_objects import newest_objects

def records(doc, start, end):
    """Every record in [start, end), containers opened, in stream order."""
    pos = start
    while pos + 8 <= end:
        vi, rec_type, length = struct.unpack_from('<HHI', doc, pos)
        yield pos, vi, rec_type, length
        pos += 8 if (vi & 0xF) == 0xF and rec_type != 0x0428 else 8 + length

def shown(record):
    """FORMAT WIDTH HEIGHT of a JPEG or PNG record (one or two identifiers, then a tag byte)."""
    instance = struct.unpack_from('<H', record)[0] >> 4
    data = record[8 + (32 if instance & 1 else 16) + 1:]
    try:
        im = Image.open(io.BytesIO(data))
        return '%s %d %d' % (im.format, im.size[0], im.size[1])
    except Exception:
        return 'unreadable'

def main(path, show):
    ole = olefile.OleFileIO(path)
    doc, newest, _ = newest_objects(ole)
    offsets = sorted(newest.values())
    pictures = ole.openstream('Pictures').read() if ole.exists('Pictures') else b''
    in_use = embedded = 0
    for at in offsets:
        end = at + 8 + struct.unpack_from('<I', doc, at + 4)[0]
        for pos, vi, rec_type, length in records(doc, at, end):
            body = doc[pos + 8:pos + 8 + length]
            if rec_type == 0xF007:
                bt, uid = body[0], body[2:18]
                size, ref, delay = struct.unpack_from('<III', body, 20)
                if not bt or not ref or delay == 0xFFFFFFFF:
                    continue
                in_use += 1
                if delay + 8 > len(pictures):
                    return f'entry {in_use}: offset {delay} outside "Pictures"'
                bvi, btype, blen = struct.unpack_from('<HHI', pictures, delay)
                if not 0xF018 <= btype <= 0xF117:
                    return f'entry {in_use}: no picture record at {delay}'
                if blen + 8 != size or delay + 8 + blen > len(pictures):
                    return f'entry {in_use}: size {size}, record {blen + 8}'
                if pictures[delay + 8:delay + 24] != uid and pictures[delay + 24:delay + 40] != uid:
                    return f'entry {in_use}: identifier differs'
                if show:
                    print(in_use, delay, shown(pictures[delay:delay + 8 + blen]))
            elif rec_type == 0x1011 and (vi >> 4) == 1:
                stated, = struct.unpack_from('<I', body)
                data = zlib.decompress(body[4:])
                if len(data) != stated or not data.startswith(b'\xd0\xcf\x11\xe0'):
                    return f'embedded storage at {pos} does not unpack'
                embedded += 1
    print('pictures', in_use, 'embedded', embedded)
    return None

if __name__ == '__main__':
    problem = main(sys.argv[1], '--shown' in sys.argv[2:])
    if problem:
        sys.exit(problem)
