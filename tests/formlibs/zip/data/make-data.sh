#!/usr/bin/env bash
# Makes the third-party ZIP archives of the tests with Python's zipfile and the
# zip tool, from a small tree whose contents zip_test rebuilds to compare:
#   docs/readme.txt       "Read me first.\r\n"
#   maps/base/level1.bsp  bytes 0..255, eight times
#   text/lines.txt        "line 1\n" .. "line 300\n"
#   empty.txt             no bytes (never listed)
#   texts/привет.txt      "Привет, мир!\n" in UTF-8 (Python archives only)
# and the folder records docs/, maps/, maps/base/. Run from anywhere:
#   tests/formlibs/zip/data/make-data.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p docs maps/base text texts
printf 'Read me first.\r\n' >docs/readme.txt
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 8)' >maps/base/level1.bsp
for i in $(seq 1 300); do echo "line $i"; done >text/lines.txt
: >empty.txt
printf 'Привет, мир!\n' >texts/привет.txt
find . -exec touch -d '2001-02-03 04:05:06' {} +

ascii=(docs/ docs/readme.txt maps/ maps/base/ maps/base/level1.bsp text/lines.txt empty.txt)
rm -f "$here"/*.zip
zip -q -0 "$here/zip-stored.zip" "${ascii[@]}"
zip -q -9 "$here/zip-deflated.zip" "${ascii[@]}"
zip -q -0 "$here/zip-comment.zip" "${ascii[@]}"
printf 'Archive comment made by the zip tool.\n' | zip -q -z "$here/zip-comment.zip"

python3 - "$here" <<'PY'
import sys, zipfile
here = sys.argv[1]
names = ["docs/", "docs/readme.txt", "maps/", "maps/base/", "maps/base/level1.bsp",
         "text/lines.txt", "empty.txt", "texts/привет.txt"]
for out, method, comment in (("python-stored.zip", zipfile.ZIP_STORED, b""),
                             ("python-deflated.zip", zipfile.ZIP_DEFLATED,
                              b"Archive comment made by zipfile.")):
    with zipfile.ZipFile(f"{here}/{out}", "w", method) as z:
        for name in names:
            z.write(name, name)
        z.comment = comment
PY
