#!/usr/bin/env python3
"""Makes Zip fixtures for the Zip reader tests and prints what peers read from them.

  zipfixtures.py py OUT METHOD [--zip64] NAME=TEXT...     python zipfile archive (stored|deflate|bzip2|lzma)
  zipfixtures.py many OUT COUNT                           COUNT tiny stored members
  zipfixtures.py big OUT                                  a member of 5 GiB, data region left sparse
  zipfixtures.py refs OUT                                 duplicate-file references, one orphaned, one broken
  zipfixtures.py farcomment OUT                           end record with a 65,535-byte comment
  zipfixtures.py raw OUT HEXNAME FLAGS [COMMENT]          one stored member with raw name bytes
  zipfixtures.py infolist ZIP                             python's infolist, tab-separated
"""
import binascii
import os
import struct
import sys
import zipfile

METHODS = {"stored": zipfile.ZIP_STORED, "deflate": zipfile.ZIP_DEFLATED,
           "bzip2": zipfile.ZIP_BZIP2, "lzma": zipfile.ZIP_LZMA}


def make_py(out, method, args):
    zip64 = "--zip64" in args
    args = [a for a in args if a != "--zip64"]
    with zipfile.ZipFile(out, "w", METHODS[method]) as z:
        for a in args:
            name, _, text = a.partition("=")
            info = zipfile.ZipInfo(name, date_time=(2021, 6, 15, 12, 30, 44))
            info.compress_type = METHODS[method]
            info.external_attr = 0o644 << 16
            with z.open(info, "w", force_zip64=zip64) as f:
                f.write(text.encode() * 3)


def make_many(out, count):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            info = zipfile.ZipInfo("d%03d/f%06d.txt" % (i // 1000, i), date_time=(2020, 1, 2, 3, 4, 6))
            z.writestr(info, b"%d" % i)


def local_header(name, crc, csize, usize, extra=b"", flags=0):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, flags, 0, 0x6000, 0x5321, crc, csize, usize,
                       len(name), len(extra)) + name + extra


def central_header(name, crc, csize, usize, offset, extra=b"", flags=0, comment=b"", made=(3 << 8) | 45,
                   ext_attr=0o644 << 16):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, made, 45, flags, 0, 0x6000, 0x5321, crc, csize, usize,
                       len(name), len(extra), len(comment), 0, 0, ext_attr, offset) + name + extra + comment


def end_record(count, size, offset, comment=b""):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, len(comment)) + comment


def make_big(out):
    size = 5 * 1024 ** 3
    name = b"big.bin"
    crc = 0x12345678
    lextra = struct.pack("<HHQQ", 1, 16, size, size)
    with open(out, "wb") as f:
        f.write(local_header(name, crc, 0xFFFFFFFF, 0xFFFFFFFF, lextra))
        f.seek(size, 1)  # the member's data: a hole
        cd_offset = f.tell()
        cextra = struct.pack("<HHQQ", 1, 16, size, size)
        cd = central_header(name, crc, 0xFFFFFFFF, 0xFFFFFFFF, 0, cextra)
        f.write(cd)
        z64_at = f.tell()
        f.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(cd), cd_offset))
        f.write(struct.pack("<IIQI", 0x07064B50, 0, z64_at, 1))
        f.write(end_record(1, len(cd), 0xFFFFFFFF))


def make_raw(out, name, flags, comment=b""):
    data = b"hello\n"
    crc = binascii.crc32(data)
    lh = local_header(name, crc, len(data), len(data), flags=flags)
    cd = central_header(name, crc, len(data), len(data), 0, flags=flags, made=45)
    with open(out, "wb") as f:
        f.write(lh + data)
        f.write(cd)
        f.write(end_record(1, len(cd), len(lh) + len(data), comment))


def make_refs(out):
    """A referent, two references to it, a reference without referent and a member whose reference
    field carries a wrong check value (duplicate-file references, method 92)."""
    dos = (0x5321 << 16) | 0x6000
    def uuid(n):
        return bytes([n] * 16)
    def field(u, method, crc, good=True):
        check = binascii.crc32(struct.pack("<III", method, dos, crc) + u)
        return struct.pack("<HHI", 0x9903, 20, check if good else check ^ 1) + u
    data = b"shared content\n"
    crc = binascii.crc32(data)
    members = [(b"referent.txt", 0, data, field(uuid(1), 0, crc)),
               (b"ref1.txt", 92, b"\0" * 20, field(uuid(1), 92, crc)),
               (b"ref2.txt", 92, b"\0" * 20, field(uuid(1), 92, crc)),
               (b"orphan.txt", 92, b"\0" * 20, field(uuid(2), 92, crc)),
               (b"mismatch.txt", 0, data, field(uuid(3), 0, crc, good=False))]
    body, cds = b"", b""
    for name, method, payload, extra in members:
        off = len(body)
        lh = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0x6000, 0x5321, crc, len(payload), len(data),
                         len(name), 0) + name
        body += lh + payload
        cds += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0x6000, 0x5321, crc, len(payload),
                           len(data), len(name), len(extra), 0, 0, 0, 0, off) + name + extra
    with open(out, "wb") as f:
        f.write(body + cds + end_record(len(members), len(cds), len(body)))


def make_farcomment(out):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(zipfile.ZipInfo("a.txt", date_time=(2022, 2, 2, 2, 2, 2)), b"far")
        z.writestr(zipfile.ZipInfo("pad.bin", date_time=(2022, 2, 2, 2, 2, 2)), bytes(range(256)) * 400)
        z.comment = bytes((i % 26) + 65 for i in range(65535))


def infolist(path):
    """One tab-separated line per member: name, size, compressed size, CRC-32, date-time (six numbers
    joined by "-"), method, external attributes, host system, flags, is-directory."""
    with zipfile.ZipFile(path) as z:
        for i in z.infolist():
            # Names without the UTF-8 flag come back in code page 437; bytes that are well-formed
            # UTF-8 are shown as UTF-8, as unzip shows them.
            name = i.filename
            if not i.flag_bits & 0x800:
                try:
                    name = name.encode("cp437").decode("utf-8")
                except UnicodeError:
                    pass
            print("\t".join(str(v) for v in (
                name, i.file_size, i.compress_size, i.CRC, "-".join(str(t) for t in i.date_time),
                i.compress_type, i.external_attr, i.create_system, i.flag_bits, int(i.is_dir()))))


def main(argv):
    cmd = argv[1]
    if cmd == "py":
        make_py(argv[2], argv[3], argv[4:])
    elif cmd == "many":
        make_many(argv[2], int(argv[3]))
    elif cmd == "big":
        make_big(argv[2])
    elif cmd == "raw":
        make_raw(argv[2], bytes.fromhex(argv[3]), int(argv[4], 0), argv[5].encode() if len(argv) > 5 else b"")
    elif cmd == "refs":
        make_refs(argv[2])
    elif cmd == "farcomment":
        make_farcomment(argv[2])
    elif cmd == "infolist":
        infolist(argv[2])
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
