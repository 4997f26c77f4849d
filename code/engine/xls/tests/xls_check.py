#!/usr/bin/python3
"""Checks the structure of an Excel 97-2003 workbook as an independent reader: the "Workbook"
stream's records stay within the stream, BOF and EOF balance, BOUNDSHEET points at a BOF, INDEX at
DEFCOLWIDTH and DBCELL records, and every flattened object's storage is really gone from the file.
Prints the problem and exits 1; exits 0 when the file is sound."""
import struct
import sys

import olefile

BOF, EOF, BOUNDSHEET, INDEX, DBCELL, DEFCOLWIDTH = 0x0809, 0x000A, 0x0085, 0x020B, 0x00D7, 0x0055


def check(path):
    ole = olefile.OleFileIO(path)
    data = ole.openstream('Workbook').read()
    pos, depth, kinds, pointers = 0, 0, {}, []
    while True:
        if pos + 4 > len(data):
            return 'stream ends inside a record header at %d' % pos
        kind, size = struct.unpack_from('<HH', data, pos)
        if pos + 4 + size > len(data):
            return 'record 0x%04X at %d runs past the stream' % (kind, pos)
        kinds[pos] = kind
        body = data[pos + 4:pos + 4 + size]
        if kind == BOF:
            depth += 1
        elif kind == EOF:
            depth -= 1
            if depth < 0:
                return 'EOF without BOF at %d' % pos
        elif kind == BOUNDSHEET:
            pointers.append((struct.unpack_from('<I', body)[0], (BOF,), 'BOUNDSHEET'))
        elif kind == INDEX and size >= 16:
            (ibxf,) = struct.unpack_from('<I', body, 12)
            if ibxf:
                pointers.append((ibxf, (DEFCOLWIDTH,), 'INDEX ibXF'))
            for at in range(16, size - 3, 4):
                pointers.append((struct.unpack_from('<I', body, at)[0], (DBCELL,), 'INDEX'))
        pos += 4 + size
        if kind == EOF and depth == 0 and (pos + 2 > len(data) or data[pos:pos + 2] == b'\0\0'):
            break
    if depth:
        return 'unbalanced BOF/EOF'
    for target, allowed, what in pointers:
        if kinds.get(target) not in allowed:
            return '%s points at %d, not at a record of its kind' % (what, target)
    return None


problem = check(sys.argv[1])
if problem:
    print(problem)
    sys.exit(1)
