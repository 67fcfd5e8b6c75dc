#!/bin/bash
# Writes the scan and repair benchmarks' input into the folder WORK: full.zip, about 200 MB of stored
# random and deflated text members written by python's zipfile, and nocd.zip, the same bytes up to its
# central directory (the directory and the end records cut off). Usage: make-nocd.sh WORK
set -euo pipefail
work=${1:?work folder}
python3 - "$work/full.zip" <<'PY'
import os, random, sys, zipfile
rng = random.Random(1)
words = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"zeta", b"eta", b"theta"]
with zipfile.ZipFile(sys.argv[1], "w") as z:
    k = 0
    while z.fp.tell() < 200 << 20:
        n = rng.randrange(20000, 2000000)
        if k % 4 == 0:
            data = os.urandom(n)  # incompressible members are stored
        else:
            data = b" ".join(rng.choice(words) for _ in range(n // 6))
        i = zipfile.ZipInfo("f%05d.dat" % k, (2020, 1, 1, 0, 0, 0))
        i.compress_type = zipfile.ZIP_STORED if k % 4 == 0 else zipfile.ZIP_DEFLATED
        z.writestr(i, data)
        k += 1
PY
python3 - "$work/full.zip" "$work/nocd.zip" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
e = d.rfind(b"PK\x05\x06")
open(sys.argv[2], "wb").write(d[: struct.unpack_from("<I", d, e + 16)[0]])
PY
ls -l "$work/nocd.zip"
