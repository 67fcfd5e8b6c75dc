#!/usr/bin/env python3
"""Disk-image fixtures of the VDisk tests, made at test time.

  disks DIR      raw disks (MBR, 1 MiB gap, NTFS partition filled by ntfscp) in two sizes, their
                 partition images, and every VHD and VMDK form qemu-img converts them to, each with
                 the raw image qemu-img reads back from it
  vhdchild DIR   differencing VHDs over DIR/a-dynamic.vhd (a patched empty dynamic VHD) and the
                 images that must fail: missing parent, wrong id, wrong time stamp, self-naming,
                 a two-image cycle, a chain too deep
  vhdbig DIR     a dynamic VHD of 4 MiB blocks (two bitmap sectors) and its raw image
  vmdkchild DIR  a VMDK child over a monolithicSparse parent, and one with a wrong parent CID
  streamend DIR  a stream-optimized image with its directory offset at the end (footer copy)
  ntfs DIR       NTFS volumes of every cluster size (ntfscp) and a tree made through an ntfs-3g mount
                 where FUSE works: nested, large and compressed folders, fragmented files, an
                 attribute list, a file patched as encrypted
  folders DIR    where FUSE works, a small volume of folders that the hostile tests rename and rewire
                 (to "..", ".", names with "/" or NUL, entries leading back to their parent), a
                 folder large enough for a two-level index and two names that differ in case only;
                 and a copy of /usr/include/linux, whose folder record overflows as ntfs-3g fills it
                 (its $INDEX_ROOT moves to an extension record)
  sparse DIR     where FUSE works, a small volume holding a 1 GiB sparse file with data at its start,
                 middle and end, and a compressed sparse file (units without clusters), as a VHD
  cowd DIR       a vmfsSparse descriptor over a "COWD" extent, and its raw image
  grainpatch SRC DST MODE  a stream-optimized image with its first stored grain damaged
  mutate SRC DST N SEED   N hostile variants of an image (footers, headers, tables, markers, MBR)
"""
import os
import random
import struct
import subprocess
import sys

MIB = 1 << 20
SIZES = {"a": 8 * MIB, "b": 6 * MIB + 7 * 512}
VMDK_FORMATS = ["monolithicSparse", "monolithicFlat", "twoGbMaxExtentSparse", "twoGbMaxExtentFlat",
                "streamOptimized"]


def run(*args, cwd=None):
    subprocess.run(args, check=True, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def mbr(first, count, kind=7):
    s = bytearray(512)
    s[446:462] = struct.pack("<B3sB3sII", 0x80, b"\x00\x02\x00", kind, b"\xfe\xff\xff", first, count)
    s[510:512] = b"\x55\xaa"
    return bytes(s)


def make_ntfs(path, size, seed):
    with open(path, "wb") as f:
        f.truncate(size)
    run("mkntfs", "-F", "-Q", "-p", "2048", path)
    rnd = random.Random(seed)
    folder = os.path.dirname(path)
    files = {"text.txt": b"".join(b"line %d of the text\n" % i for i in range(3000)),
             "random.bin": bytes(rnd.getrandbits(8) for _ in range(300000)),
             "zeros.bin": bytes(200000)}
    for name, data in files.items():
        src = os.path.join(folder, "src-" + name)
        with open(src, "wb") as f:
            f.write(data)
        run("ntfscp", "-f", path, src, name)
        os.remove(src)


def convert_raw(image, raw, fmt):
    run("qemu-img", "convert", "-f", fmt, "-O", "raw", image, raw)


def small(d):
    """A 256 KiB disk in every form, the base of the hostile mutants."""
    rnd = random.Random(5)
    raw = bytearray(256 * 1024)
    raw[0:512] = mbr(8, 400)
    for i in range(8 * 512, 100 * 512):
        raw[i] = rnd.getrandbits(8)
    sub = os.path.join(d, "small")
    os.makedirs(sub, exist_ok=True)
    path = os.path.join(sub, "disk.raw")
    with open(path, "wb") as f:
        f.write(raw)
    for sub_format in ["fixed", "dynamic"]:
        run("qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=%s,force_size=on" % sub_format, path,
            os.path.join(sub, sub_format + ".vhd"))
    for fmt in VMDK_FORMATS:
        os.makedirs(os.path.join(sub, fmt), exist_ok=True)
        run("qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=" + fmt, path,
            os.path.join(sub, fmt, "disk.vmdk"))


def disks(d):
    small(d)
    for name, size in SIZES.items():
        part = os.path.join(d, name + "-part.img")
        make_ntfs(part, size - MIB, ord(name))
        raw = os.path.join(d, name + ".raw")
        with open(raw, "wb") as f:
            f.write(mbr(2048, (size - MIB) // 512))
            f.write(bytes(MIB - 512))
            with open(part, "rb") as p:
                f.write(p.read())
        for sub in ["fixed", "dynamic"]:
            img = os.path.join(d, "%s-%s.vhd" % (name, sub))
            run("qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=%s,force_size=on" % sub, raw, img)
            convert_raw(img, img + ".raw", "vpc")
        for sub in VMDK_FORMATS:
            sd = os.path.join(d, "%s-%s" % (name, sub))
            os.makedirs(sd, exist_ok=True)
            img = os.path.join(sd, "disk.vmdk")
            run("qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=" + sub, raw, img)
            convert_raw(img, img + ".raw", "vmdk")


def vhd_checksum(b, skip):
    return (~sum(v for i, v in enumerate(b) if not skip <= i < skip + 4)) & 0xffffffff


def footer_fix(f):
    f = bytearray(f)
    f[64:68] = struct.pack(">I", vhd_checksum(f, 64))
    return bytes(f)


def header_fix(h):
    h = bytearray(h)
    h[36:40] = struct.pack(">I", vhd_checksum(h, 36))
    return bytes(h)


def make_child(parent, child, name, size, block_index=1, uid=None, stamp=None, fill=0xC5):
    """An empty qemu dynamic VHD patched into a differencing child storing one block of sectors."""
    run("qemu-img", "create", "-f", "vpc", "-o", "subformat=dynamic,force_size=on", child, str(size))
    with open(parent, "rb") as f:
        pdata = f.read()
    pfoot = pdata[-512:]
    with open(child, "rb") as f:
        c = bytearray(f.read())
    foot = bytearray(c[-512:])
    foot[60:64] = struct.pack(">I", 4)
    hdr_at = struct.unpack(">Q", foot[16:24])[0]
    hdr = bytearray(c[hdr_at:hdr_at + 1024])
    hdr[40:56] = uid if uid is not None else pfoot[68:84]
    hdr[56:60] = struct.pack(">I", stamp) if stamp is not None else pfoot[24:28]
    enc = name.encode("utf-16-be")[:512]
    hdr[64:576] = enc + bytes(512 - len(enc))
    bat_at = struct.unpack(">Q", hdr[16:24])[0]
    block = struct.unpack(">I", hdr[32:36])[0]
    spb = block // 512
    body = c[:-512]
    start = len(body) // 512
    bitmap = bytearray(512 * ((spb + 4095) // 4096))
    stored = [j for j in range(spb) if (j // 7) % 3 == 0]
    for j in stored:
        bitmap[j // 8] |= 0x80 >> (j % 8)
    data = bytearray(block)
    for j in stored:
        data[512 * j:512 * (j + 1)] = bytes([fill ^ (j & 0xff)]) * 512
    body += bitmap + data
    body[bat_at + 4 * block_index:bat_at + 4 * block_index + 4] = struct.pack(">I", start)
    body[hdr_at:hdr_at + 1024] = header_fix(hdr)
    foot = footer_fix(foot)
    body[0:512] = foot
    with open(child, "wb") as f:
        f.write(bytes(body) + foot)
    return block, stored, fill


def vhdchild(d):
    parent = os.path.join(d, "a-dynamic.vhd")
    size = SIZES["a"]
    sub = os.path.join(d, "chain")
    os.makedirs(sub, exist_ok=True)
    # The parent is named relative to the child's folder.
    os.link(parent, os.path.join(sub, "parent.vhd")) if not os.path.exists(os.path.join(sub, "parent.vhd")) else None
    child = os.path.join(sub, "child.vhd")
    block, stored, fill = make_child(parent, child, "parent.vhd", size)
    with open(parent + ".raw", "rb") as f:
        expect = bytearray(f.read())
    for j in stored:
        at = block * 1 + 512 * j
        expect[at:at + 512] = bytes([fill ^ (j & 0xff)]) * 512
    with open(child + ".expect", "wb") as f:
        f.write(expect)
    make_child(parent, os.path.join(sub, "missing.vhd"), "nothere.vhd", size)
    make_child(parent, os.path.join(sub, "wrongid.vhd"), "parent.vhd", size, uid=bytes(16))
    make_child(parent, os.path.join(sub, "wrongstamp.vhd"), "parent.vhd", size, stamp=12345)
    make_child(parent, os.path.join(sub, "self.vhd"), "self.vhd", size)
    make_child(parent, os.path.join(sub, "cycle1.vhd"), "cycle2.vhd", size)
    make_child(parent, os.path.join(sub, "cycle2.vhd"), "cycle1.vhd", size)
    make_child(parent, os.path.join(sub, "folder.vhd"), "afolder.vhd", size)
    os.makedirs(os.path.join(sub, "afolder.vhd"), exist_ok=True)
    # A chain of 33 children over the parent: one image too deep.
    prev = "parent.vhd"
    for i in range(33):
        name = "deep%02d.vhd" % i
        make_child(os.path.join(sub, prev), os.path.join(sub, name), prev, size)
        prev = name


def vhd_writer(raw, block, path):
    """A dynamic VHD of any block size, storing every non-zero block whole."""
    size = len(raw)
    spb = block // 512
    bitmap_bytes = 512 * ((spb + 4095) // 4096)
    entries = (size + block - 1) // block
    foot = bytearray(512)
    foot[0:8] = b"conectix"
    foot[8:12] = struct.pack(">I", 2)
    foot[12:16] = struct.pack(">I", 0x10000)
    foot[16:24] = struct.pack(">Q", 512)
    foot[24:28] = struct.pack(">I", 0x2F000000)
    foot[28:32] = b"qvts"
    foot[40:48] = struct.pack(">Q", size)
    foot[48:56] = struct.pack(">Q", size)
    foot[60:64] = struct.pack(">I", 3)
    foot[68:84] = bytes(range(16))
    foot = footer_fix(foot)
    bat_at = 1536
    bat_len = (entries * 4 + 511) // 512 * 512
    hdr = bytearray(1024)
    hdr[0:8] = b"cxsparse"
    hdr[8:16] = b"\xff" * 8
    hdr[16:24] = struct.pack(">Q", bat_at)
    hdr[24:28] = struct.pack(">I", 0x10000)
    hdr[28:32] = struct.pack(">I", entries)
    hdr[32:36] = struct.pack(">I", block)
    hdr = header_fix(hdr)
    out = bytearray(foot + hdr + b"\xff" * bat_len)
    for b in range(entries):
        data = raw[b * block:(b + 1) * block]
        if not any(data):
            continue
        start = len(out) // 512
        out[bat_at + 4 * b:bat_at + 4 * b + 4] = struct.pack(">I", start)
        out += b"\xff" * bitmap_bytes + data + bytes(block - len(data))
    with open(path, "wb") as f:
        f.write(bytes(out) + foot)


def vhdbig(d):
    with open(os.path.join(d, "a.raw"), "rb") as f:
        raw = f.read()
    vhd_writer(raw, 4 * MIB, os.path.join(d, "big-blocks.vhd"))


def vmdkchild(d):
    sub = os.path.join(d, "vchain")
    os.makedirs(sub, exist_ok=True)
    run("qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=monolithicSparse",
        os.path.join(d, "a.raw"), os.path.join(sub, "p.vmdk"))
    run("qemu-img", "create", "-f", "vmdk", "-o", "zeroed_grain=on", "-b", "p.vmdk", "-F", "vmdk", "c.vmdk", cwd=sub)
    run("qemu-io", "-f", "vmdk", "-c", "write -P 0xab 1M 64k", "-c", "write -P 0x5c 1100k 3k",
        "-c", "write -z 2293760 128k", "c.vmdk", cwd=sub)
    convert_raw(os.path.join(sub, "c.vmdk"), os.path.join(sub, "c.vmdk.raw"), "vmdk")
    with open(os.path.join(sub, "c.vmdk"), "rb") as f:
        c = bytearray(f.read())
    at = c.find(b"parentCID=")
    end = c.find(b"\n", at)
    cid = c[at + 10:end]
    wrong = b"%08x" % ((int(cid, 16) ^ 0x1) & 0xffffffff)
    c[at + 10:end] = wrong[-len(cid):]
    with open(os.path.join(sub, "badcid.vmdk"), "wb") as f:
        f.write(c)


def streamend(d):
    src = os.path.join(d, "b-streamOptimized", "disk.vmdk")
    with open(src, "rb") as f:
        img = bytearray(f.read())
    header = bytes(img[:512])
    img[56:64] = b"\xff" * 8
    # Drop the end-of-stream marker if there is one, then add footer marker, footer, end marker.
    while len(img) >= 512 and not any(img[-512:]):
        del img[-512:]
    footer_marker = struct.pack("<QII", 1, 0, 3) + bytes(512 - 16)
    img += footer_marker + header + bytes(512)
    os.makedirs(os.path.join(d, "streamend"), exist_ok=True)
    with open(os.path.join(d, "streamend", "disk.vmdk"), "wb") as f:
        f.write(img)


def cowd(d):
    sub = os.path.join(d, "cowd")
    os.makedirs(sub, exist_ok=True)
    grain = 16                     # sectors
    capacity = 1000                # sectors: no multiple of the grain
    grains = (capacity + grain - 1) // grain
    gte = grains                   # below 4096 grains a table holds them all
    rnd = random.Random(7)
    raw = bytearray(capacity * 512)
    table = [0] * gte
    data = bytearray()
    first_data = 8
    for g in range(grains):
        if g % 3 == 1:
            continue               # unallocated
        chunk = bytes(rnd.getrandbits(8) for _ in range(grain * 512))
        table[g] = first_data + len(data) // 512
        data += chunk
        end = min((g + 1) * grain * 512, len(raw))
        raw[g * grain * 512:end] = chunk[:end - g * grain * 512]
    hdr = bytearray(2048)
    hdr[0:4] = b"COWD"
    hdr[4:28] = struct.pack("<IIIIII", 1, 3, capacity, grain, 4, 1)
    gd = struct.pack("<I", 5) + bytes(508)
    gt = b"".join(struct.pack("<I", v) for v in table)
    gt += bytes(512 - len(gt) % 512 if len(gt) % 512 else 0)
    assert len(gt) <= 3 * 512
    body = hdr + gd + gt
    body += bytes(first_data * 512 - len(body))
    with open(os.path.join(sub, "c-delta.vmdk"), "wb") as f:
        f.write(body + data)
    desc = ("# Disk DescriptorFile\nversion=1\nCID=12345678\nparentCID=ffffffff\ncreateType=\"vmfsSparse\"\n\n"
            "# Extent description\nRW %d VMFSSPARSE \"c-delta.vmdk\"\n\n# The Disk Data Base\n#DDB\n"
            "ddb.adapterType = \"lsilogic\"\n" % capacity)
    with open(os.path.join(sub, "c.vmdk"), "w") as f:
        f.write(desc)
    with open(os.path.join(sub, "c.vmdk.expect"), "wb") as f:
        f.write(raw)


def grainpatch(src, dst, mode):
    """A stream-optimized image whose first stored grain is damaged: its Deflate data ("damaged"),
    its marker's size ("zerosize"), or replaced by a stream of too few or too many bytes. With
    "bitflip" one bit of the first grain of random bytes only is flipped where the grain still inflates
    to its full size; with "swap" the table entries of the first and the last such grain are
    swapped. Prints the grain's index."""
    import zlib
    with open(src, "rb") as f:
        b = bytearray(f.read())
    grain = struct.unpack("<Q", b[20:28])[0] * 512
    gte = struct.unpack("<I", b[44:48])[0]
    gd = struct.unpack("<Q", b[56:64])[0] * 512
    gt = struct.unpack("<I", b[gd:gd + 4])[0] * 512
    entry = lambda i: struct.unpack("<I", b[gt + 4 * i:gt + 4 * i + 4])[0]
    k = next(i for i in range(gte) if entry(i) > 1)
    at = entry(k) * 512
    if mode in ("bitflip", "swap"):
        # Grains of random bytes only do not compress (stored Deflate blocks): file data, not records.
        size = lambda i: struct.unpack("<I", b[entry(i) * 512 + 8:entry(i) * 512 + 12])[0]
        noisy = [i for i in range(gte) if entry(i) > 1 and size(i) > grain]
        k = noisy[0]
        at = entry(k) * 512
        if mode == "swap":
            k2 = noisy[-1]  # not the grain after k, which the test reads as sound
            e1, e2 = entry(k), entry(k2)
            for field in (48, 56):  # the entries in both directory copies' tables
                d = struct.unpack("<Q", b[field:field + 8])[0] * 512
                if 0 < d < len(b):
                    t = struct.unpack("<I", b[d:d + 4])[0] * 512
                    b[t + 4 * k:t + 4 * k + 4] = struct.pack("<I", e2)
                    b[t + 4 * k2:t + 4 * k2 + 4] = struct.pack("<I", e1)
        else:
            stream = bytes(b[at + 12:at + 12 + size(k)])
            good = zlib.decompress(stream)
            for bit in range(8 * (len(stream) // 2), 8 * len(stream)):
                bad = bytearray(stream)
                bad[bit // 8] ^= 1 << (bit % 8)
                try:
                    out = zlib.decompressobj(-15).decompress(bytes(bad[2:]))
                except zlib.error:
                    continue
                if len(out) == len(good) and out != good:
                    b[at + 12:at + 12 + len(bad)] = bad
                    break
            else:
                raise SystemExit("no bit to flip")
    elif mode == "damaged":
        b[at + 14:at + 34] = b"\xff" * 20
    elif mode == "zerosize":
        b[at + 8:at + 12] = bytes(4)
    else:
        data = zlib.compress(bytes(range(256)) * ((grain // 256) + (8 if mode == "long" else -8)))
        while len(b) % 512:
            b.append(0)
        new = len(b) // 512
        b += struct.pack("<QI", k * grain // 512, len(data)) + data
        while len(b) % 512:
            b.append(0)
        for field in (48, 56):  # the entry in both directory copies' tables
            d = struct.unpack("<Q", b[field:field + 8])[0] * 512
            if 0 < d < len(b):
                t = struct.unpack("<I", b[d:d + 4])[0] * 512
                b[t + 4 * k:t + 4 * k + 4] = struct.pack("<I", new)
    with open(dst, "wb") as f:
        f.write(b)
    print(k)


def wrap_disk(part, raw):
    with open(part, "rb") as p:
        data = p.read()
    with open(raw, "wb") as f:
        f.write(mbr(2048, len(data) // 512) + bytes(MIB - 512) + data)


def mounted(part):
    """Mounts the volume at part + ".mnt" with ntfs-3g; None where FUSE is not available."""
    mnt = part + ".mnt"
    os.makedirs(mnt, exist_ok=True)
    r = subprocess.run(["ntfs-3g", "-o", "compression", part, mnt], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return mnt if r.returncode == 0 else None


def patch_encrypted(part, name):
    """Marks a file encrypted in its directory entry and its own record ($FILE_NAME and
    $STANDARD_INFORMATION flags)."""
    with open(part, "rb") as f:
        b = bytearray(f.read())
    enc = name.encode("utf-16-le")
    at = b.find(enc)
    while at >= 0:
        key = at - 0x42
        if key >= 0 and b[key + 0x40] == len(name):
            flags = struct.unpack("<I", b[key + 0x38:key + 0x3C])[0] | 0x4000
            b[key + 0x38:key + 0x3C] = struct.pack("<I", flags)
            rec = at - at % 1024
            if b[rec:rec + 4] == b"FILE":
                a = rec + struct.unpack("<H", b[rec + 0x14:rec + 0x16])[0]
                while struct.unpack("<I", b[a:a + 4])[0] != 0x10 and a < rec + 1024:
                    a += struct.unpack("<I", b[a + 4:a + 8])[0] or 1024
                if a < rec + 1024:
                    v = a + struct.unpack("<H", b[a + 0x14:a + 0x16])[0]
                    flags = struct.unpack("<I", b[v + 0x20:v + 0x24])[0] | 0x4000
                    b[v + 0x20:v + 0x24] = struct.pack("<I", flags)
        at = b.find(enc, at + 1)
    with open(part, "wb") as f:
        f.write(b)


def ntfs(d):
    sub = os.path.join(d, "ntfs")
    os.makedirs(sub, exist_ok=True)
    rnd = random.Random(11)
    # Volumes of every cluster size, filled by ntfscp, with a named stream beside one file's data.
    for cs in [512, 1024, 4096, 65536]:
        part = os.path.join(sub, "c%d.img" % cs)
        with open(part, "wb") as f:
            f.truncate(24 * MIB)
        run("mkntfs", "-F", "-Q", "-c", str(cs), "-p", "2048", part)
        for name, data in [("text.txt", b"".join(b"text line %d\n" % i for i in range(20000))),
                           ("random.bin", bytes(rnd.getrandbits(8) for _ in range(200001))),
                           ("small.txt", b"small\n"), ("zeros.bin", bytes(300000))]:
            src = os.path.join(sub, "src")
            with open(src, "wb") as f:
                f.write(data)
            run("ntfscp", "-f", part, src, name)
        with open(os.path.join(sub, "src"), "wb") as f:
            f.write(b"the named stream, never extracted\n")
        run("ntfscp", "-f", "-N", "side", part, os.path.join(sub, "src"), "small.txt")
        wrap_disk(part, part + ".raw")
        run("qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=dynamic,force_size=on",
            part + ".raw", os.path.join(sub, "c%d.vhd" % cs))
        if cs != 4096:
            os.remove(part + ".raw")
    # A tree made through a mount: nested folders, a large folder, a compressed folder, fragmented
    # files and an attribute list.
    part = os.path.join(sub, "tree.img")
    with open(part, "wb") as f:
        f.truncate(48 * MIB)
    run("mkntfs", "-F", "-Q", "-p", "2048", part)
    mnt = mounted(part)
    if mnt is None:
        return
    try:
        os.makedirs(os.path.join(mnt, "a", "b", "c"))
        with open(os.path.join(mnt, "a", "b", "c", "deep.txt"), "w") as f:
            f.write("deep\n")
        os.makedirs(os.path.join(mnt, "many"))
        for i in range(500):
            with open(os.path.join(mnt, "many", "File %03d.txt" % i), "w") as f:
                f.write("number %d\n" % i * (i % 7))
        comp = os.path.join(mnt, "packed")
        os.makedirs(comp)
        os.setxattr(comp, "system.ntfs_attrib_be", (0x800).to_bytes(4, "big"))
        text = b"".join(b"a line of compressible text, number %d\n" % i for i in range(40000))
        for size in [0, 1, 4095, 65536, MIB + 1]:
            for kind, data in [("text", text), ("random", bytes(rnd.getrandbits(8) for _ in range(size))),
                               ("runs", b"".join((bytes(5000) + bytes([i & 255]) * 3000) for i in range(size // 8000 + 1)))]:
                with open(os.path.join(comp, "%s-%d.bin" % (kind, size)), "wb") as f:
                    f.write(data[:size])
        # Two compressed files written by turns, so that their runs interleave.
        with open(os.path.join(comp, "frag1.bin"), "wb") as f1, open(os.path.join(comp, "frag2.bin"), "wb") as f2:
            for i in range(40):
                f1.write(text[i * 30000:(i + 1) * 30000] + bytes(rnd.getrandbits(8) for _ in range(2000)))
                f1.flush(); os.fsync(f1.fileno())
                f2.write(bytes(rnd.getrandbits(8) for _ in range(9000)) + bytes(40000))
                f2.flush(); os.fsync(f2.fileno())
        # Free space in holes, then a file written into them: its runs outgrow its record.
        holes = os.path.join(mnt, "holes")
        os.makedirs(holes)
        for i in range(1200):
            with open(os.path.join(holes, "h%04d" % i), "wb") as f:
                f.write(bytes([i & 255]) * 4096)
        st = os.statvfs(mnt)
        with open(os.path.join(mnt, "filler.bin"), "wb") as f:
            f.write(bytes(max(0, st.f_bavail - 64) * st.f_frsize))
        for i in range(0, 1200, 2):
            os.remove(os.path.join(holes, "h%04d" % i))
        with open(os.path.join(mnt, "scattered.bin"), "wb") as f:
            f.write(bytes(rnd.getrandbits(8) for _ in range(560 * 4096)))
        with open(os.path.join(mnt, "secret.txt"), "w") as f:
            f.write("not to be extracted\n")
        with open(os.path.join(mnt, "plain.txt"), "w") as f:
            f.write("plain\n")
    finally:
        subprocess.run(["umount", mnt])
    patch_encrypted(part, "secret.txt")
    wrap_disk(part, part + ".raw")
    run("qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=dynamic,force_size=on", part + ".raw",
        os.path.join(sub, "tree.vhd"))
    for fmt in ["monolithicSparse", "streamOptimized"]:
        run("qemu-img", "convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=" + fmt, part + ".raw",
            os.path.join(sub, "tree-%s.vmdk" % fmt))
    os.remove(part + ".raw")


def mounted_volume(d, name, size):
    """A new NTFS partition image DIR/ntfs/NAME of size bytes, and where it is mounted (None where
    FUSE is not available)."""
    sub = os.path.join(d, "ntfs")
    os.makedirs(sub, exist_ok=True)
    part = os.path.join(sub, name)
    with open(part, "wb") as f:
        f.truncate(size)
    run("mkntfs", "-F", "-Q", "-p", "2048", part)
    return part, mounted(part)


def folders(d):
    part, mnt = mounted_volume(d, "folders.img", 8 * MIB)
    if mnt is None:
        return
    try:
        for path, text in [("u2/in.txt", "in\n"), ("u2/dn/deep.txt", "deep\n"), ("Q/dot.txt", "dot\n"),
                           ("s_x/f.txt", "f\n"), ("n_x/g.txt", "g\n"), ("lp/f.txt", "loop\n"),
                           ("lp/c1/one.txt", "1\n"), ("lp/c2/two.txt", "2\n"), ("keep.txt", "kept\n"),
                           ("case/Index.html", "upper case\n"), ("case/index.html", "lower\n")]:
            os.makedirs(os.path.join(mnt, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(mnt, path), "w") as f:
                f.write(text)
        os.makedirs(os.path.join(mnt, "big"))
        for i in range(300):
            with open(os.path.join(mnt, "big", "entry number %03d with a longer name.txt" % i), "w") as f:
                f.write("%d\n" % i)
    finally:
        subprocess.run(["umount", mnt])
    os.rmdir(mnt)
    as_vhd(part)
    if not os.path.isdir("/usr/include/linux"):
        return
    part, mnt = mounted_volume(d, "wide.img", 24 * MIB)
    if mnt is None:
        return
    try:
        run("cp", "-r", "/usr/include/linux", os.path.join(mnt, "linux"))
    finally:
        subprocess.run(["umount", mnt])
    os.rmdir(mnt)
    as_vhd(part)


def sparse(d):
    part, mnt = mounted_volume(d, "sparse.img", 16 * MIB)
    if mnt is None:
        return
    rnd = random.Random(13)
    try:
        # The pieces of data; everything between them is a hole.
        with open(os.path.join(mnt, "sparse.bin"), "wb") as f:
            for at, n in [(0, 70000), (512 * MIB + 12345, 100000), (1024 * MIB - 3000, 3005)]:
                f.seek(at)
                f.write(bytes(rnd.getrandbits(8) for _ in range(n)))
        comp = os.path.join(mnt, "packed")
        os.makedirs(comp)
        os.setxattr(comp, "system.ntfs_attrib_be", (0x800).to_bytes(4, "big"))
        text = b"".join(b"a line of compressible text, number %d\n" % i for i in range(3000))
        with open(os.path.join(comp, "sparse.bin"), "wb") as f:
            for at in [0, 8 * MIB + 777, 32 * MIB - len(text)]:
                f.seek(at)
                f.write(text)
    finally:
        subprocess.run(["umount", mnt])
    os.rmdir(mnt)
    as_vhd(part)


def as_vhd(part):
    """The dynamic VHD of a partition image's disk, beside it (NAME.img → NAME.vhd)."""
    wrap_disk(part, part + ".raw")
    run("qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=dynamic,force_size=on", part + ".raw",
        part[:-4] + ".vhd")
    os.remove(part + ".raw")


def mutate(src, dst, n, seed):
    with open(src, "rb") as f:
        base = f.read()
    rnd = random.Random(seed)
    os.makedirs(dst, exist_ok=True)
    ext = os.path.splitext(src)[1]
    L = len(base)
    # Where the interesting records lie: head, footer, the first tables and the MBR of the disk.
    spots = [(0, min(L, 2048)), (max(0, L - 1536), L), (2048, min(L, 2048 + 65536))]
    text = base.startswith(b"# Disk")
    for i in range(n):
        if text and i % 2 == 0:
            lines = base.split(b"\n")
            for _ in range(rnd.randint(1, 3)):
                k = rnd.randrange(len(lines))
                how = rnd.randrange(4)
                words = lines[k].split(b" ")
                if how == 0 and words:
                    w = rnd.randrange(len(words))
                    words[w] = rnd.choice([b"0", b"18014398509481984", b"18446744073709551615", b"-1", b"x",
                                           b"\"../../etc/passwd\"", b"\"\"", b"VMFSRAW", b"ZERO", b"4294967296"])
                    lines[k] = b" ".join(words)
                elif how == 1:
                    del lines[k]
                elif how == 2:
                    lines.insert(k, lines[k])
                else:
                    lines[k] = lines[k].replace(b"=", b"=\"", 1)
            with open(os.path.join(dst, "m%03d%s" % (i, ext)), "wb") as f:
                f.write(b"\n".join(lines))
            continue
        b = bytearray(base)
        for _ in range(rnd.randint(1, 6)):
            lo, hi = rnd.choice(spots)
            if hi <= lo:
                continue
            at = rnd.randrange(lo, hi)
            how = rnd.randrange(4)
            if how == 0:
                b[at] = rnd.getrandbits(8)
            elif how == 1:
                b[at:at + 4] = struct.pack("<I", rnd.choice([0, 1, 0xffffffff, 0x7fffffff, 0x400001, rnd.getrandbits(32)]))
            elif how == 2:
                b[at:at + 8] = struct.pack(">Q", rnd.choice([0, (1 << 63) - 1, 1 << 54, rnd.getrandbits(64)]))
            else:
                b[at] ^= 1 << rnd.randrange(8)
        with open(os.path.join(dst, "m%03d%s" % (i, ext)), "wb") as f:
            f.write(b[:len(base)])


def main():
    cmd = sys.argv[1]
    if cmd == "grainpatch":
        grainpatch(sys.argv[2], sys.argv[3], sys.argv[4])
        return
    if cmd == "mutate":
        mutate(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
        return
    d = sys.argv[2]
    os.makedirs(d, exist_ok=True)
    {"disks": disks, "vhdchild": vhdchild, "vhdbig": vhdbig, "vmdkchild": vmdkchild,
     "streamend": streamend, "cowd": cowd, "ntfs": ntfs, "folders": folders, "sparse": sparse}[cmd](d)


if __name__ == "__main__":
    main()
