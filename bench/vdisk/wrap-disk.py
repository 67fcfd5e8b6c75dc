#!/usr/bin/env python3
"""Wraps a partition image into a raw disk: an MBR naming one NTFS partition at sector 2048, the
1 MiB gap, then the partition.  Usage: wrap-disk.py PARTITION DISK"""
import shutil
import struct
import sys

part, disk = sys.argv[1], sys.argv[2]
with open(part, "rb") as p, open(disk, "wb") as f:
    p.seek(0, 2)
    size = p.tell()
    p.seek(0)
    s = bytearray(512)
    s[446:462] = struct.pack("<B3sB3sII", 0x80, bytes(3), 7, bytes(3), 2048, size // 512)
    s[510:512] = b"\x55\xaa"
    f.write(bytes(s) + bytes((1 << 20) - 512))
    shutil.copyfileobj(p, f, 1 << 20)
