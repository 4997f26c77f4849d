#!/usr/bin/env python3
"""Compares a changed archive with its original through zipfile, an independent reader.

usage: check_changed_zip.py ORIGINAL CHANGED REPLACED_NAME ADDED_NAME [RENAMED_OLD RENAMED_NEW]
The replaced entry must hold b"replaced", the added one b"added", the renamed one its old bytes;
every other entry must be byte-identical to the original. Prints OK or what differs."""
import sys
import zipfile

orig_path, new_path, replaced, added = sys.argv[1:5]
renamed = tuple(sys.argv[5:7]) if len(sys.argv) > 6 else None

orig = zipfile.ZipFile(orig_path)
new = zipfile.ZipFile(new_path)
problems = []
bad = new.testzip()
if bad is not None:
    problems.append("CRC failure in " + bad)

orig_names = [i.filename for i in orig.infolist()]
expected = [n for n in orig_names if not renamed or n != renamed[0]]
if renamed:
    expected.append(renamed[1])
if replaced not in orig_names:
    problems.append("replaced entry not in original: " + replaced)
expected.append(added)
got = [i.filename for i in new.infolist()]
if sorted(got) != sorted(expected):
    problems.append("names differ: missing %s extra %s" % (sorted(set(expected) - set(got)), sorted(set(got) - set(expected))))

for name in got:
    data = new.read(name)
    if name == replaced:
        want = b"replaced"
    elif name == added:
        want = b"added"
    elif renamed and name == renamed[1]:
        want = orig.read(renamed[0])
    elif name in orig_names:
        want = orig.read(name)
    else:
        continue
    if data != want:
        problems.append("content differs: " + name)

print("OK" if not problems else "\n".join(problems))
