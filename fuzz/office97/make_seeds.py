#!/usr/bin/python3
"""make_seeds.py CORPUS_FOLDER OUT_FOLDER: seeds for the Office 97-2003 fuzz targets, from real
presentations. For fuzz_ppt_document: a 16-bit length, "Current User" and "PowerPoint Document"
of each presentation below 200 KB. For fuzz_xls_workbook: the "Workbook" stream of each workbook below
300 KB. For fuzz_office_drawing: the drawing group and every drawing
(the bodies of PPDrawingGroup 0x040B and PPDrawing 0x040C records) of every presentation. For
fuzz_word_document: "WordDocument", the table stream and "Data" of each Word document below 400 KB,
as the target splits them (32-bit lengths before the first two)."""
import glob, hashlib, os, struct, sys
import olefile

corpus, out = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(out, 'document'), exist_ok=True)
os.makedirs(os.path.join(out, 'drawing'), exist_ok=True)
os.makedirs(os.path.join(out, 'workbook'), exist_ok=True)
os.makedirs(os.path.join(out, 'word'), exist_ok=True)

def save(kind, data):
    with open(os.path.join(out, kind, hashlib.sha1(data).hexdigest()), 'wb') as f:
        f.write(data)

for path in glob.glob(os.path.join(corpus, '*.ppt')):
    try:
        ole = olefile.OleFileIO(path)
        user = ole.openstream('Current User').read()
        doc = ole.openstream('PowerPoint Document').read()
    except Exception:
        continue
    if len(user) + len(doc) < 200000:
        save('document', struct.pack('<H', len(user)) + user + doc)
    pos = 0
    while True:
        hits = [i for i in (doc.find(b'\x0b\x04', pos), doc.find(b'\x0c\x04', pos)) if i >= 2]
        if not hits:
            break
        at = min(hits) - 2
        pos = at + 4
        if doc[at] & 0x0F != 0x0F or at + 8 > len(doc):
            continue
        length, = struct.unpack_from('<I', doc, at + 4)
        if 8 <= length <= 100000 and at + 8 + length <= len(doc):
            save('drawing', doc[at + 8:at + 8 + length])

for path in glob.glob(os.path.join(corpus, '*.xls')):
    try:
        book = olefile.OleFileIO(path).openstream('Workbook').read()
    except Exception:
        continue
    if len(book) < 300000:
        save('workbook', book)

for path in glob.glob(os.path.join(corpus, '*.doc')):
    try:
        ole = olefile.OleFileIO(path)
        main = ole.openstream('WordDocument').read()
        flags, = struct.unpack_from('<H', main, 10)
        table = ole.openstream('1Table' if flags & 0x200 else '0Table').read()
        data = ole.openstream('Data').read() if ole.exists('Data') else b''
    except Exception:
        continue
    if len(main) + len(table) + len(data) < 400000:
        # The target always names the table stream "1Table".
        main = main[:10] + struct.pack('<H', flags | 0x200) + main[12:]
        save('word', struct.pack('<I', len(main)) + main + struct.pack('<I', len(table)) + table + data)
