#!/usr/bin/env python3
"""Fixtures of the Zip extraction tests, made at test time.

  extract_fixtures.py tree DIR          a small tree: text, binary, empty file, folders, a link, modes
  extract_fixtures.py hostile DIR       one archive per hostile case, DIR/NAME.zip
  extract_fixtures.py tree-digest DIR   name, kind, mode, mtime and sha256 of every entry, one a line
  extract_fixtures.py v63 DIR           xz and zstd members marked as needing version 6.3
  extract_fixtures.py flip ZIP MEMBER   flips one byte in the middle of MEMBER's stored data
  extract_fixtures.py placed DIR        archives whose small members meet damaged local headers, repeated
                                        names and names already taken in the target
  extract_fixtures.py pipes ZIP N       N bzip2 members (each decoded through a pipe of its own)
"""
import hashlib
import os
import random
import stat
import struct
import sys
import zipfile
import zlib


def make_tree(root):
    rnd = random.Random(7)
    os.makedirs(os.path.join(root, "docs/sub"), exist_ok=True)
    os.makedirs(os.path.join(root, "bin"), exist_ok=True)
    with open(os.path.join(root, "docs/readme.txt"), "w") as f:
        f.write("hello world\n" * 5000)
    with open(os.path.join(root, "docs/sub/data.bin"), "wb") as f:
        f.write(bytes(rnd.getrandbits(8) for _ in range(70000)))
    with open(os.path.join(root, "docs/sub/mixed.dat"), "wb") as f:
        for i in range(3000):
            f.write((b"line %d " % i) * (i % 7 + 1) + bytes([rnd.getrandbits(8)]))
    open(os.path.join(root, "empty.txt"), "w").close()
    with open(os.path.join(root, "bin/tool.sh"), "w") as f:
        f.write("#!/bin/sh\necho hi\n")
    os.chmod(os.path.join(root, "bin/tool.sh"), 0o755)
    os.chmod(os.path.join(root, "docs/readme.txt"), 0o640)
    os.symlink("docs/readme.txt", os.path.join(root, "link-to-readme"))
    t = 1700000000
    for dirpath, dirs, files in os.walk(root):
        for n in files:
            p = os.path.join(dirpath, n)
            if not os.path.islink(p):
                os.utime(p, (t, t))


def digest(root):
    lines = []
    for dirpath, dirs, files in os.walk(root):
        for n in sorted(dirs + files):
            p = os.path.join(dirpath, n)
            rel = os.path.relpath(p, root)
            st = os.lstat(p)
            if stat.S_ISLNK(st.st_mode):
                lines.append("%s link %s" % (rel, os.readlink(p)))
            elif stat.S_ISDIR(st.st_mode):
                lines.append("%s dir" % rel)
            else:
                h = hashlib.sha256(open(p, "rb").read()).hexdigest()
                lines.append("%s file %o %d %s" % (rel, st.st_mode & 0o7777, int(st.st_mtime), h))
    print("\n".join(sorted(lines)))


def info(name, mode=0o644, kind=stat.S_IFREG):
    zi = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
    zi.create_system = 3
    zi.external_attr = (kind | mode) << 16
    return zi


def raw_member(name, data, method=0, crc=None, usize=None, csize=None, flags=0, ext=0):
    """Local header + data, and the central record, with sizes that may lie."""
    comp = data if method == 0 else zlib.compress(data)[2:-4]
    crc = zlib.crc32(data) if crc is None else crc
    usize = len(data) if usize is None else usize
    csize = len(comp) if csize is None else csize
    nb = name.encode("utf-8", "surrogatepass") if isinstance(name, str) else name
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0x5021, crc, csize, usize, len(nb), 0) + nb
    return local, comp, (nb, method, crc, csize, usize, flags, ext)


def write_raw(path, members, overlap_all=False):
    out = bytearray()
    central = bytearray()
    offsets = []
    shared_off = None
    for local, comp, c in members:
        if overlap_all and shared_off is not None:
            offsets.append(shared_off)
            continue
        offsets.append(len(out))
        if shared_off is None:
            shared_off = len(out)
        out += local + comp
    for off, (local, comp, c) in zip(offsets, members):
        nb, method, crc, csize, usize, flags, ext = c
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x0314, 20, flags, method, 0, 0x5021, crc, csize,
                               usize, len(nb), 0, 0, 0, 0, ext, off) + nb
    cd_off = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), cd_off, 0)
    open(path, "wb").write(out)


def hostile(d):
    os.makedirs(d, exist_ok=True)
    def simple(fname, names):
        with zipfile.ZipFile(os.path.join(d, fname), "w") as z:
            for n in names:
                z.writestr(info(n), b"payload " + n.encode("utf-8", "replace"))
    simple("dotdot.zip", ["../x"])
    simple("abs.zip", ["/abs"])
    simple("climb.zip", ["a/../../x"])
    simple("backslash.zip", ["..\\x"])
    write_raw(os.path.join(d, "nul.zip"), [raw_member(b"good\x00../../evil", b"nul name")])
    for fname, target in (("link-root.zip", "/"), ("link-up.zip", "..")):
        with zipfile.ZipFile(os.path.join(d, fname), "w") as z:
            z.writestr(info("link", 0o777, stat.S_IFLNK), target)
            z.writestr(info("link/payload"), b"escaped")
    with zipfile.ZipFile(os.path.join(d, "link-chain.zip"), "w") as z:
        z.writestr(info("a", 0o777, stat.S_IFLNK), "b")
        z.writestr(info("b", 0o777, stat.S_IFLNK), "c/../..")
        z.writestr(info("a/payload"), b"escaped")
    with zipfile.ZipFile(os.path.join(d, "setuid.zip"), "w") as z:
        z.writestr(info("suid", 0o4755), b"suid")
        z.writestr(info("sgid", 0o2755), b"sgid")
        z.writestr(info("sticky/", 0o1777, stat.S_IFDIR), b"")
        z.writestr(info("lockeddir/", 0o000, stat.S_IFDIR), b"")
        z.writestr(info("lockeddir/f"), b"inside")
    # One compressed stream shared by many members: each inflates to 10 MB.
    big = b"\0" * 10_000_000
    members = [raw_member("bomb%02d" % i, big, method=8) for i in range(20)]
    write_raw(os.path.join(d, "overlap.zip"), members, overlap_all=True)
    # Declared sizes that lie: uncompressed size too small, too large, compressed size past the end.
    data = b"abcdefgh" * 10000
    write_raw(os.path.join(d, "usize-small.zip"), [raw_member("f", data, method=8, usize=100)])
    write_raw(os.path.join(d, "usize-large.zip"), [raw_member("f", data, method=8, usize=10 ** 9)])
    write_raw(os.path.join(d, "csize-past.zip"), [raw_member("f", data, method=0, csize=1 << 30)])


def v63(d):
    """Members marked as needing version 6.3, as peers write them, for methods 93 (zstd) and 95 (xz)."""
    import lzma
    import subprocess
    os.makedirs(d, exist_ok=True)
    data = b"version six three " * 4000
    xz = lzma.compress(data, format=lzma.FORMAT_XZ)
    zst = subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout
    for fname, method, comp in (("xz.zip", 95, xz), ("zstd.zip", 93, zst)):
        nb = b"member.txt"
        crc = zlib.crc32(data)
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, method, 0, 0x5021, crc, len(comp), len(data), len(nb), 0)
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x033F, 63, 0, method, 0, 0x5021, crc, len(comp),
                              len(data), len(nb), 0, 0, 0, 0, 0o100644 << 16, 0) + nb
        body = local + nb + comp
        out = body + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(body), 0)
        open(os.path.join(d, fname), "wb").write(out)


def flip(path, member):
    with zipfile.ZipFile(path) as z:
        zi = z.getinfo(member)
    raw = bytearray(open(path, "rb").read())
    off = zi.header_offset
    n, e = struct.unpack_from("<HH", raw, off + 26)
    start = off + 30 + n + e
    pos = start + zi.compress_size // 2
    raw[pos] ^= 0x55
    open(path, "wb").write(raw)


def placed(d):
    os.makedirs(d, exist_ok=True)
    # A good member, one whose local header signature is broken, one whose local name length runs
    # past the end of the archive, and a last good one.
    good = raw_member("a.txt", b"first member", method=8)
    bad = raw_member("b.txt", b"second member", method=8)
    bad = (b"PK\x09\x09" + bad[0][4:], bad[1], bad[2])
    members = [good, bad, raw_member("c.txt", b"last member", method=0)]
    write_raw(os.path.join(d, "badlocal.zip"), members)
    write_raw(os.path.join(d, "range.zip"), [raw_member("r.txt", b"range", method=0)])
    raw = bytearray(open(os.path.join(d, "range.zip"), "rb").read())
    struct.pack_into("<H", raw, 26, 0xFFFF)  # the local name now ends beyond the archive
    open(os.path.join(d, "range.zip"), "wb").write(raw)
    # The same name twice: the later member wins.
    with zipfile.ZipFile(os.path.join(d, "repeat.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        import warnings
        warnings.simplefilter("ignore")
        for n, text in (("same.txt", b"the first one"), ("other.txt", b"between"), ("same.txt", b"the second one")):
            zi = info(n)
            zi.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(zi, text)
    # Names the target already holds (a file, a planted link, a folder) beside a fresh one.
    with zipfile.ZipFile(os.path.join(d, "taken.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for n in ("fresh.txt", "old.txt", "planted", "folder"):
            zi = info(n)
            zi.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(zi, b"new contents of " + n.encode())


def pipes(path, n):
    with zipfile.ZipFile(path, "w") as z:
        for i in range(n):
            zi = info("m%02d.txt" % i)
            zi.compress_type = zipfile.ZIP_BZIP2
            z.writestr(zi, (b"member %d " % i) * (200 + i))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "tree":
        make_tree(sys.argv[2])
    elif cmd == "hostile":
        hostile(sys.argv[2])
    elif cmd == "tree-digest":
        digest(sys.argv[2])
    elif cmd == "v63":
        v63(sys.argv[2])
    elif cmd == "flip":
        flip(sys.argv[2], sys.argv[3])
    elif cmd == "placed":
        placed(sys.argv[2])
    elif cmd == "pipes":
        pipes(sys.argv[2], int(sys.argv[3]))
