#!/usr/bin/python3
"""doc_check.py OUTPUT SOURCE: checks an optimised Word 97-2003 document against its source with
olefile, independently of the engine. Exit status 1 with the reasons on standard output when:
- an element of the source is missing (only storages of "ObjectPool" may go, when fields were
  flattened);
- the FIB differs in its identity, flags or text counts, or cbMac lies beyond "WordDocument";
- a picture store entry in use does not point at a BLIP of its recorded size in "WordDocument";
- a picture or data record of the character properties is missing at its new "Data" offset, or
  its PICF header differs from the source's;
- the text read through the piece table differs (flattened field codes excepted)."""
import struct
import sys

import olefile

problems = []


def u16(b, at):
    return struct.unpack_from('<H', b, at)[0]


def u32(b, at):
    return struct.unpack_from('<I', b, at)[0]


class Doc:
    def __init__(self, path):
        self.ole = olefile.OleFileIO(path)
        self.main = self.ole.openstream('WordDocument').read()
        m = self.main
        self.flags = u16(m, 10)
        csw = u16(m, 32)
        self.rglw = 34 + 2 * csw + 2
        cslw = u16(m, 34 + 2 * csw)
        self.fclcb = self.rglw + 4 * cslw + 2
        self.pairs = u16(m, self.fclcb - 2)
        name = '1Table' if self.flags & 0x200 else '0Table'
        self.table = self.ole.openstream(name).read()
        self.data = self.ole.openstream('Data').read() if self.ole.exists('Data') else b''

    def lw(self, i):
        return u32(self.main, self.rglw + 4 * i)

    def pair(self, n):
        return (u32(self.main, self.fclcb + 8 * n), u32(self.main, self.fclcb + 8 * n + 4)) if n < self.pairs else (0, 0)

    def elements(self):
        return sorted('/'.join(e) for e in self.ole.listdir(streams=True, storages=True))

    def pieces(self):
        fc, lcb = self.pair(33)
        t = self.table
        at, end = fc, fc + lcb
        while at < end and t[at] == 1:  # Prc: skip the property modifiers
            at += 3 + u16(t, at + 1)
        if at >= end or t[at] != 2:
            return []
        n = (u32(t, at + 1) - 4) // 12
        cps = [u32(t, at + 5 + 4 * i) for i in range(n + 1)]
        out = []
        for i in range(n):
            p = at + 5 + 4 * (n + 1) + 8 * i
            f = u32(t, p + 2)
            out.append((cps[i], cps[i + 1], f))
        return out

    def text(self):
        chars = []
        for cp, cpNext, f in self.pieces():
            if f & 0x40000000:
                start = (f & ~0x40000000) // 2
                chars.append(self.main[start:start + cpNext - cp].decode('latin-1'))
            else:
                chars.append(self.main[f:f + 2 * (cpNext - cp)].decode('utf-16-le', 'replace'))
        return ''.join(chars)

    def chpx_references(self):
        """(kind, operand) of every run holding sprmCPicLocation that uses it, page by page."""
        fc, lcb = self.pair(12)
        refs = []
        if lcb < 12:
            return refs
        n = (lcb - 4) // 8
        for i in range(n):
            pn = u32(self.table, fc + 4 * (n + 1) + 4 * i) & 0x3FFFFF
            page = self.main[512 * pn:512 * pn + 512]
            crun = page[511]
            for r in range(crun):
                off = 2 * page[4 * (crun + 1) + r]
                if off == 0:
                    continue
                grpprl = page[off + 1:off + 1 + page[off]]
                kind, loc, at = 'picture', None, 0
                while at + 2 <= len(grpprl):
                    sprm = u16(grpprl, at)
                    at += 2
                    size = {0: 1, 1: 1, 2: 2, 3: 4, 4: 2, 5: 2, 7: 3}.get(sprm >> 13)
                    if size is None:
                        size = 1 + grpprl[at] if at < len(grpprl) else 1
                    if at + size > len(grpprl):
                        break
                    if sprm & 0x1FF == 3 and size == 4:
                        loc = u32(grpprl, at)
                    elif sprm & 0x1FF == 10:
                        kind = 'ole'
                    elif sprm & 0x1FF == 6 and kind == 'picture':
                        kind = 'data'
                    at += size
                start = u32(page, 4 * r)
                first = self.main[start] if start < len(self.main) else None
                # Only a picture character, or one flagged as data, points into "Data".
                if loc is not None and (first == 1 or kind != 'picture'):
                    refs.append((kind, loc))
        return refs

    def store(self):
        """(foDelay, size) of every store entry in use."""
        fc, lcb = self.pair(50)
        t, out = self.table, []
        if lcb < 8 or u16(t, fc + 2) != 0xF000:
            return out
        end = fc + 8 + u32(t, fc + 4)
        at = fc + 8

        def walk(at, end):
            while at + 8 <= end:
                ver, typ, length = u16(t, at), u16(t, at + 2), u32(t, at + 4)
                if ver & 0xF == 0xF:
                    walk(at + 8, at + 8 + length)
                elif typ == 0xF007 and length >= 36:
                    size, ref, delay = u32(t, at + 8 + 20), u32(t, at + 8 + 24), u32(t, at + 8 + 28)
                    if ref > 0 and delay != 0xFFFFFFFF:
                        out.append((delay, size))
                at += 8 + length
        walk(at, end)
        return out


def check(output, source, flattened):
    out, src = Doc(output), Doc(source)
    missing = [e for e in src.elements() if e not in out.elements()]
    missing = [e for e in missing if not (flattened and e.startswith('ObjectPool/'))]
    if missing:
        problems.append('missing elements: %s' % missing[:5])
    for at, what in ((0, 'wIdent'), (2, 'nFib'), (10, 'flags'), (24, 'fcMin'), (28, 'fcMac')):
        if out.main[at:at + 4 if at >= 24 else at + 2] != src.main[at:at + 4 if at >= 24 else at + 2]:
            problems.append('FIB %s differs' % what)
    if [out.lw(i) for i in range(3, 11)] != [src.lw(i) for i in range(3, 11)]:
        problems.append('FIB text counts differ')
    if out.lw(0) > len(out.main):
        problems.append('cbMac %d beyond WordDocument (%d)' % (out.lw(0), len(out.main)))
    for delay, size in out.store():
        if delay + 8 > len(out.main) or 8 + u32(out.main, delay + 4) != size or delay + size > len(out.main):
            problems.append('store entry at %d of size %d does not hold its BLIP' % (delay, size))
        elif not 0xF018 <= u16(out.main, delay + 2) <= 0xF117:
            problems.append('no BLIP at %d' % delay)
    out_refs, src_refs = out.chpx_references(), src.chpx_references()
    if len(out_refs) != len(src_refs):
        problems.append('%d data references, the source has %d' % (len(out_refs), len(src_refs)))
    for (kind, loc), (_, old) in zip(out_refs, src_refs):
        if kind == 'ole' or old + 6 > len(src.data) or old + u32(src.data, old) > len(src.data):
            continue  # not a record in the source either
        lcb = u32(out.data, loc) if loc + 6 <= len(out.data) else None
        if lcb is None or loc + lcb > len(out.data):
            problems.append('no record at Data offset %d' % loc)
            continue
        if kind == 'data':
            if out.data[loc:loc + lcb] != src.data[old:old + lcb]:
                problems.append('data record at %d differs' % loc)
            continue
        cb = u16(out.data, loc + 4)
        if cb != u16(src.data, old + 4) or out.data[loc + 4:loc + cb] != src.data[old + 4:old + cb]:
            problems.append('PICF at %d differs from the source' % loc)
        elif cb + 8 <= lcb and u16(src.data, old + cb + 2) == 0xF004 and u16(out.data, loc + cb + 2) != 0xF004:
            problems.append('picture at %d lost its shape' % loc)
    a, b = out.text(), src.text()
    if flattened:
        i = a.find(' SKIPIF 1 < 0')
        while i >= 0:
            j = b.find('\x14', i)
            a, b = a[:i] + '#' * (j - i) + a[j:], b[:i] + '#' * (j - i) + b[j:]
            i = a.find(' SKIPIF 1 < 0')
    if a != b:
        problems.append('text differs')


if __name__ == '__main__':
    try:
        check(sys.argv[1], sys.argv[2], '--flattened' in sys.argv[3:])
    except Exception as e:  # a file the reader cannot take is a failure of the check
        problems.append('%s: %s' % (type(e).__name__, e))
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
