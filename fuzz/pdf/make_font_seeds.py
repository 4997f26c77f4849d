#!/usr/bin/python3
"""make_font_seeds.py CORPUS_PDF_FOLDER OUT_FOLDER: seeds for fuzz_pdf_fonts, which takes its input as
a font program. The embedded font programs of the real PDFs below 100 KB (FontFile2 TrueType,
FontFile3 Type1C, CIDFontType0C and OpenType), decoded by qpdf; of each kind the two smallest
distinct programs of at most 40 KB, named after the kind and the font. Only fonts whose licences let
them be passed on sit in the repository, so other families are passed over."""
import base64, collections, glob, hashlib, json, os, subprocess, sys

corpus, out = sys.argv[1], sys.argv[2]
# DejaVu (Bitstream Vera licence), Liberation (OFL), Roboto (Apache 2.0), CM-Super's SF fonts (GPL).
FREE_FAMILIES = ('DejaVu', 'Liberation', 'Roboto', 'SF')
os.makedirs(out, exist_ok=True)

programs = collections.defaultdict(dict)  # kind -> sha1 -> (size, name, bytes)
for path in sorted(glob.glob(os.path.join(corpus, '*.pdf'))):
    if os.path.getsize(path) >= 100000:
        continue
    run = subprocess.run(['qpdf', '--json=2', '--json-key=qpdf', '--json-stream-data=inline',
                          '--decode-level=generalized', path, '-'], capture_output=True)
    try:
        objects = json.loads(run.stdout)['qpdf'][1]
    except (ValueError, KeyError, IndexError):
        continue
    for entry in objects.values():
        descriptor = entry.get('value')
        if not isinstance(descriptor, dict) or descriptor.get('/Type') != '/FontDescriptor':
            continue
        for key in ('/FontFile2', '/FontFile3'):
            stream = objects.get('obj:' + str(descriptor.get(key)), {}).get('stream')
            if not stream or 'data' not in stream:
                continue
            kind = 'truetype' if key == '/FontFile2' else stream['dict'].get('/Subtype', '/none')[1:].lower()
            data = base64.b64decode(stream['data'])
            name = str(descriptor.get('/FontName', '/font')).split('+')[-1].lstrip('/')
            if 0 < len(data) <= 40000 and name.startswith(FREE_FAMILIES):
                programs[kind][hashlib.sha1(data).hexdigest()] = (len(data), name, data)

for kind, found in sorted(programs.items()):
    for size, name, data in sorted(found.values())[:2]:
        with open(os.path.join(out, kind + '-' + name), 'wb') as f:
            f.write(data)
