#!/usr/bin/env bash
# Makes the third-party ZIP archives of zip_test with the zip tool and Python's
# zipfile, and beside each archive X.zip the folder X that unzip extracts from it
# and X.count, the number of non-empty files there. The tree:
#   docs/readme.txt       "Read me first.\r\n"
#   maps/base/level1.bsp  bytes 0..255, eight times
#   text/lines.txt        "line 1\n" .. "line 300\n"
#   text/words.txt        300 KB of pseudo-random words (a stream of many blocks)
#   empty.txt             no bytes (never listed)
#   texts/привет.txt      "Привет, мир!\n" in UTF-8 (Python archives only)
# and the folder records docs/, maps/, maps/base/.
#   tests/formlibs/zip/data/make-data.sh <output folder>
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p docs maps/base text texts
printf 'Read me first.\r\n' >docs/readme.txt
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 8)' >maps/base/level1.bsp
for i in $(seq 1 300); do echo "line $i"; done >text/lines.txt
python3 - <<'PY' >text/words.txt
import random
r = random.Random(7)
words = ["vault", "dweller", "water", "chip", "brahmin", "raider", "super", "mutant",
         "caps", "stimpak", "radaway", "pip", "boy", "wasteland", "shady", "sands"]
text, size = [], 0
while size < 300_000:
    w = r.choice(words) + ("\n" if r.random() < 0.1 else " ")
    if r.random() < 0.05:
        w = "%08x " % r.getrandbits(32)
    text.append(w)
    size += len(w)
print("".join(text), end="")
PY
: >empty.txt
printf 'Привет, мир!\n' >texts/привет.txt
find . -exec touch -d '2001-02-03 04:05:06' {} +

ascii=(docs/ docs/readme.txt maps/ maps/base/ maps/base/level1.bsp text/lines.txt text/words.txt
       empty.txt)
rm -rf "${out:?}"/*
zip -q -0 "$out/zip-stored.zip" "${ascii[@]}"
zip -q -9 "$out/zip-deflated.zip" "${ascii[@]}"
zip -q -1 "$out/zip-comment.zip" "${ascii[@]}"
printf 'Archive comment made by the zip tool.\n' | zip -q -z "$out/zip-comment.zip"
zip -q -e -P secret "$out/zip-encrypted.zip" docs/readme.txt text/lines.txt
zip -q -Z bzip2 "$out/zip-bzip2.zip" text/lines.txt maps/base/level1.bsp

python3 - "$out" <<'PY'
import io, random, sys, zipfile, zlib
out = sys.argv[1]
names = ["docs/", "docs/readme.txt", "maps/", "maps/base/", "maps/base/level1.bsp",
         "text/lines.txt", "text/words.txt", "empty.txt", "texts/привет.txt"]
for name, method, comment in (("python-stored.zip", zipfile.ZIP_STORED, b""),
                              ("python-deflated.zip", zipfile.ZIP_DEFLATED,
                               b"Archive comment made by zipfile.")):
    with zipfile.ZipFile(f"{out}/{name}", "w", method) as z:
        for n in names:
            z.write(n, n)
        z.comment = comment

# Streamed writes to an output that cannot seek: every entry has a data
# descriptor (flag bit 3) after its data.
class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def seekable(self): return False
    def write(self, b): return self.f.write(b)
with open(f"{out}/python-streamed.zip", "wb") as f:
    with zipfile.ZipFile(Unseekable(f), "w", zipfile.ZIP_DEFLATED) as z:
        for n in names:
            if n.endswith("/"):
                continue
            with open(n, "rb") as src, z.open(n, "w") as dst:
                dst.write(src.read())

# An entry whose deflated size equals its size: a compressible head before a
# random tail, the head's length searched until the two sizes meet.
rand = random.Random(5).randbytes(3000)
def deflated(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return len(c.compress(data) + c.flush())
for head in range(1, 400):
    data = b"A" * head + rand
    if deflated(data) == len(data):
        break
else:
    sys.exit("no equal-size entry found")
with zipfile.ZipFile(f"{out}/python-equal.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("equal.bin", data)
    z.writestr("docs/readme.txt", b"Read me first.\r\n")
with zipfile.ZipFile(f"{out}/python-equal.zip") as z:
    info = z.getinfo("equal.bin")
    assert info.compress_size == info.file_size and info.compress_type == 8
PY

# What unzip makes of each archive, for the test to compare with.
cd "$out"
for archive in *.zip; do
    folder=${archive%.zip}
    mkdir -p "$folder"
    unzip -q -o -P secret "$archive" -d "$folder"
    find "$folder" -type f -size +0 | wc -l >"$folder.count"
done
