# Tells for each compound file given whether olefile, an independent reader, reads it whole:
# "ok" when it opens with every defect that breaks the format raised, and every stream reads to
# its declared size through a chain that visits no sector twice; otherwise "refused" and why.
# olefile takes the FAT sectors from the header's list and passes over the header's count of
# them; [MS-CFB] requires the two to agree, so that is checked here too.
# One line per file: "<verdict> <path>" (the reason after the path for refusals, tab-separated).
import struct
import sys

import olefile

sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")


def chain_revisits(table, start, count):
    seen = set()
    sect = start
    for _ in range(count):
        if sect in seen:
            return True
        seen.add(sect)
        if sect >= len(table):
            return False  # olefile itself reports a chain that leaves its table
        sect = table[sect]
    return False


def fat_count_problem(ole, path):
    count = ole.num_fat_sectors
    with open(path, "rb") as f:
        header = f.read(512)
    listed = sum(1 for i in range(109) if struct.unpack_from("<I", header, 76 + 4 * i)[0] < 0xFFFFFFFA)
    if count == 0 or count > ole.nb_sect:
        return "FAT count %d for %d sectors" % (count, ole.nb_sect)
    if count <= 109 and listed != count:
        return "FAT count %d, %d listed" % (count, listed)
    if count > 109 and (listed != 109 or ole.num_difat_sectors == 0):
        return "FAT count %d without its DIFAT" % count
    return None


def check(path):
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    try:
        problem = fat_count_problem(ole, path)
        if problem:
            return problem
        for entry in ole.listdir(streams=True, storages=False):
            size = ole.get_size(entry)
            data = ole.openstream(entry).read()
            if len(data) != size:
                return "stream %s reads %d of %d bytes" % ("/".join(entry), len(data), size)
            direntry = ole.direntries[ole._find(entry)]
            if size == 0:
                continue
            if size < ole.minisectorcutoff:
                if chain_revisits(ole.minifat, direntry.isectStart, (size + 63) // 64):
                    return "mini chain of %s loops" % "/".join(entry)
            elif chain_revisits(ole.fat, direntry.isectStart, (size + ole.sectorsize - 1) // ole.sectorsize):
                return "chain of %s loops" % "/".join(entry)
        root = ole.root
        if root.size > 0 and chain_revisits(ole.fat, root.isectStart, (root.size + ole.sectorsize - 1) // ole.sectorsize):
            return "mini stream chain loops"
        return None
    finally:
        ole.close()


for path in sys.argv[1:]:
    try:
        reason = check(path)
    except Exception as exc:  # olefile raises many kinds for damaged files
        reason = "%s: %s" % (type(exc).__name__, exc)
    if reason is None:
        print("ok " + path)
    else:
        print("refused " + path + "\t" + reason.replace("\n", " "))
