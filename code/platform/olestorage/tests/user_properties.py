# Prints the document summary properties (first section) and the named user-defined
# properties (second section) of "\005DocumentSummaryInformation" as olefile's property reader
# gives them. olefile reads only the first section, so it is handed the stream with its section
# table pointing at the second one; the dictionary of names is parsed here.
import io
import struct
import sys

import olefile

sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
ole = olefile.OleFileIO(sys.argv[1])
name = "\x05DocumentSummaryInformation"
data = ole.openstream(name).read()
print("summary", sorted(ole.getproperties(name).items()))
if struct.unpack("<I", data[24:28])[0] < 2:
    sys.exit(0)

patched = data[:28] + data[48:68] + data[48:]
ole.openstream = lambda _: io.BytesIO(patched)
values = ole.getproperties(name)

base = struct.unpack("<I", data[64:68])[0]
size, count = struct.unpack("<II", data[base:base + 8])
table = dict(struct.unpack("<II", data[base + 8 + 8 * i:base + 16 + 8 * i]) for i in range(count))
unicode = values.get(1) == 1200
if 0 not in table:
    sys.exit(0)
at = base + table[0]
entries = struct.unpack("<I", data[at:at + 4])[0]
at += 4
for _ in range(entries):
    pid, length = struct.unpack("<II", data[at:at + 8])
    at += 8
    if unicode:
        text = data[at:at + 2 * length].decode("utf-16-le")
        at += 2 * length
        at = (at - base + 3) // 4 * 4 + base
    else:
        text = data[at:at + length].decode("cp1252")
        at += length
    print("user", text.rstrip("\x00"), repr(values.get(pid)))
