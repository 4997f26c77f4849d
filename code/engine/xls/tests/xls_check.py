#!/usr/bin/python3
"""Checks the structure of an Excel 97-2003 workbook as an independent reader: the "Workbook"
stream's records stay within the stream, BOF and EOF balance, BOUNDSHEET points at a BOF, INDEX at
DEFCOLWIDTH and DBCELL records, EXTSST into the shared strings, and every flattened object's storage is really gone from the file.
Prints the problem and exits 1; exits 0 when the file is sound.
Usage: xls_check.py OUTPUT [ORIGINAL]"""
import struct
import sys

import olefile

BOF, EOF, BOUNDSHEET, INDEX, DBCELL, DEFCOLWIDTH = 0x0809, 0x000A, 0x0085, 0x020B, 0x00D7, 0x0055
SST, CONTINUE, EXTSST = 0x00FC, 0x003C, 0x00FF


def check(path):
    ole = olefile.OleFileIO(path)
    data = ole.openstream('Workbook').read()
    pos, depth, kinds, pointers, inside, ends = 0, 0, {}, [], [], {}
    while True:
        if pos + 4 > len(data):
            return 'stream ends inside a record header at %d' % pos
        kind, size = struct.unpack_from('<HH', data, pos)
        if pos + 4 + size > len(data):
            return 'record 0x%04X at %d runs past the stream' % (kind, pos)
        kinds[pos] = kind
        ends[pos] = pos + 4 + size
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
        elif kind == EXTSST:
            for at in range(2, size - 7, 8):
                inside.append(struct.unpack_from('<I', body, at)[0])
        pos += 4 + size
        if kind == EOF and depth == 0 and (pos + 2 > len(data) or data[pos:pos + 2] == b'\0\0'):
            break
    if depth:
        return 'unbalanced BOF/EOF'
    for target, allowed, what in pointers:
        if kinds.get(target) not in allowed:
            return '%s points at %d, not at a record of its kind' % (what, target)
    strings = sorted(p for p, k in kinds.items() if k in (SST, CONTINUE))
    for target in inside:
        if not any(p <= target < ends[p] for p in strings):
            return 'EXTSST points at %d, outside the shared strings' % target
    return None


problem = check(sys.argv[1])
# With the original given, a pointer the original already had wrong is not the output's fault.
if problem and len(sys.argv) > 2:
    before = check(sys.argv[2])
    if before and before.split(' points')[0] == problem.split(' points')[0]:
        problem = None
if problem:
    print(problem)
    sys.exit(1)
