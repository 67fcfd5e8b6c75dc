#!/usr/bin/env python3
"""Fixtures for the record report and the damaged-archive scan tests.

report OUT                 a small archive with fixed times, attributes, comments and extra fields
damaged KIND OUT           an archive of 20 members damaged one way (truncated, nocd, overwritten,
                           prefixed, streamed, shortsize, zeroname, badnames)
goodcount ZIP              prints how many members of ZIP read back with a good CRC
"""
import io
import os
import random
import struct
import subprocess
import sys
import zipfile

T = (2020, 1, 2, 3, 4, 6)


def report(out):
    with zipfile.ZipFile(out, "w") as z:
        i = zipfile.ZipInfo("hello.txt", T)
        i.compress_type = zipfile.ZIP_STORED
        i.create_system = 3
        i.external_attr = 0o100755 << 16
        i.comment = b"a member comment 20b"
        i.extra = struct.pack("<HH", 0xCAFE, 6) + b"\x01\x02abc\xff"
        z.writestr(i, b"hello, world\n")
        i = zipfile.ZipInfo("dir/data.bin", T)
        i.compress_type = zipfile.ZIP_DEFLATED
        i.create_system = 0
        i.external_attr = 0x20
        z.writestr(i, b"abcdefgh" * 64)
        i = zipfile.ZipInfo("na\u00efve.txt", (2001, 12, 31, 23, 59, 58))
        i.compress_type = zipfile.ZIP_STORED
        i.create_system = 3
        i.external_attr = (0o040755 << 16) | 0x10
        z.writestr(i, b"")
        z.comment = b"fixture comment"
    t = 1623760496  # 2021-06-15 12:34:56 UTC
    os.utime(out, (t, t))


def base(rng, n=20):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for k in range(n):
            i = zipfile.ZipInfo("m%02d.%s" % (k, "txt" if k % 2 else "bin"), T)
            i.compress_type = zipfile.ZIP_DEFLATED if k % 3 else zipfile.ZIP_STORED
            words = [b"alpha", b"beta", b"gamma", b"delta", bytes([rng.randrange(256)])]
            data = b" ".join(rng.choice(words) for _ in range(200 + 37 * k))
            z.writestr(i, data)
    return buf.getvalue()


def cd_offset(data):
    e = data.rfind(b"PK\x05\x06")
    return struct.unpack_from("<I", data, e + 16)[0]


def local_offsets(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [i.header_offset for i in z.infolist()]


def damaged(kind, out):
    rng = random.Random(9)
    data = base(rng)
    if kind == "truncated":
        data = data[: len(data) * 6 // 10]
    elif kind == "nocd":
        data = data[: cd_offset(data)]
    elif kind == "overwritten":
        offs = local_offsets(data)
        at = offs[5] + 60
        data = data[:at] + b"\x55" * 40 + data[at + 40:]
    elif kind == "prefixed":
        data = bytes(rng.randrange(256) for _ in range(100)) + data
    elif kind == "streamed":
        d = out + ".d"
        os.makedirs(d, exist_ok=True)
        names = []
        for k in range(6):
            p = os.path.join(d, "s%d.txt" % k)
            with open(p, "wb") as f:
                f.write(b"streamed member %d\n" % k * (50 + 40 * k))
            names.append("s%d.txt" % k)
        z = subprocess.run(["zip", "-q", "-", *names], cwd=d, stdout=subprocess.PIPE, check=True).stdout
        data = z[: cd_offset(z)]
    elif kind == "shortsize":
        offs = local_offsets(data)
        at = offs[1]  # m01 is deflated
        c = struct.unpack_from("<I", data, at + 18)[0]
        data = bytearray(data[: cd_offset(data)])
        struct.pack_into("<I", data, at + 18, c - 7)
        data = bytes(data)
    elif kind == "zeroname":
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            z.writestr(zipfile.ZipInfo("first", T), b"first member\n")
            z.writestr(zipfile.ZipInfo("second", T), b"second member\n")
        raw = bytearray(buf.getvalue())
        raw = raw[: cd_offset(bytes(raw))]
        # Drop the first member's name: name length 0 and the 5 name bytes removed.
        struct.pack_into("<H", raw, 26, 0)
        data = bytes(raw[:30] + raw[35:])
    elif kind == "badnames":
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            z.writestr(zipfile.ZipInfo("/abs/lead.txt", T), b"lead\n")
            z.writestr(zipfile.ZipInfo("wild*card?.txt", T), b"wild\n")
        raw = buf.getvalue()
        data = raw[: cd_offset(raw)]
    elif kind == "methods":
        # A bzip2 member (not tested by the scan), then a stored one; central directory removed.
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            i = zipfile.ZipInfo("b.bz2", T)
            i.compress_type = zipfile.ZIP_BZIP2
            z.writestr(i, b"bzip2 data " * 50)
            z.writestr(zipfile.ZipInfo("s.txt", T), b"stored\n")
        raw = buf.getvalue()
        data = raw[: cd_offset(raw)]
    elif kind == "aesmissing":
        # Encrypted, method 99, no AES field: given up; the member after it is found.
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            z.writestr(zipfile.ZipInfo("enc.bin", T), b"x" * 40)
            z.writestr(zipfile.ZipInfo("after.txt", T), b"after\n")
        raw = bytearray(buf.getvalue())
        raw = raw[: cd_offset(bytes(raw))]
        struct.pack_into("<HH", raw, 6, 1, 99)
        data = bytes(raw)
    else:
        raise SystemExit("unknown kind " + kind)
    with open(out, "wb") as f:
        f.write(data)


def goodcount(path):
    n = 0
    try:
        with zipfile.ZipFile(path) as z:
            for i in z.infolist():
                try:
                    z.read(i)
                    n += 1
                except Exception:
                    pass
    except Exception:
        pass
    print(n)


if __name__ == "__main__":
    if sys.argv[1] == "report":
        report(sys.argv[2])
    elif sys.argv[1] == "damaged":
        damaged(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "goodcount":
        goodcount(sys.argv[2])
