#!/usr/bin/python3
"""ppt_objects.py FILE: an independent reader of a PowerPoint 97-2003 file's persistence objects.

Follows the user edit chain from the "Current User" stream through olefile, takes the newest
offset of every persistence id and prints "edits N", then one line "ID SHA1" per persistence
object (the object's header and body), in id order. Exits 1 on a damaged chain."""
import hashlib, struct, sys
import olefile

def newest_objects(ole):
    """The document stream, the newest offset of every persistence id, and the number of edits."""
    cu = ole.openstream('Current User').read()
    offset = struct.unpack_from('<I', cu, 16)[0]
    doc = ole.openstream('PowerPoint Document').read()
    newest, seen, edits = {}, set(), 0
    while offset:
        if offset in seen or offset + 36 > len(doc):
            sys.exit('bad edit chain')
        seen.add(offset)
        edits += 1
        rec_type, = struct.unpack_from('<H', doc, offset + 2)
        if rec_type != 0x0FF5:
            sys.exit('not a user edit')
        last_edit, directory = struct.unpack_from('<II', doc, offset + 16)
        length, = struct.unpack_from('<I', doc, directory + 4)
        pos, end = directory + 8, directory + 8 + length
        while pos < end:
            word, = struct.unpack_from('<I', doc, pos)
            pos += 4
            first, count = word & 0xFFFFF, word >> 20
            for k in range(count):
                newest.setdefault(first + k, struct.unpack_from('<I', doc, pos)[0])
                pos += 4
        offset = last_edit
    return doc, newest, edits

def main(path):
    doc, newest, edits = newest_objects(olefile.OleFileIO(path))
    print('edits', edits)
    for pid in sorted(newest):
        at = newest[pid]
        size = 8 + struct.unpack_from('<I', doc, at + 4)[0]
        print(pid, hashlib.sha1(doc[at:at + size]).hexdigest())

if __name__ == '__main__':
    main(sys.argv[1])
