# Lists compound files through olefile, an independent reader: for each file given, every
# storage (with its CLSID) and every stream (with its size and SHA-1), one line each, sorted.
# A file olefile cannot read gives the line "error".
import hashlib
import sys

import olefile

sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")

for path in sys.argv[1:]:
    print("== " + path)
    try:
        ole = olefile.OleFileIO(path)
        lines = ["root " + ole.root.clsid]
        for entry in ole.listdir(streams=True, storages=True):
            name = "/".join(entry)
            if ole.get_type(entry) == olefile.STGTY_STREAM:
                data = ole.openstream(entry).read()
                lines.append("stream %s %d %s" % (name, len(data), hashlib.sha1(data).hexdigest()))
            else:
                lines.append("storage %s %s" % (name, ole.getclsid(entry)))
        ole.close()
        for line in sorted(lines):
            print(line)
    except Exception as exc:
        print("error %s" % exc)
