#!/usr/bin/env python3
"""Fixtures of the Zip test and password-check tests.

  password_fixtures.py chance ZIP   a wrong password whose traditional-encryption check byte fits the
                                    first member anyway (about one password in 256 does)
"""
import struct
import sys
import zipfile
import zlib


def crc_byte(c, b):
    return zlib.crc32(bytes([b]), c ^ 0xFFFFFFFF) ^ 0xFFFFFFFF


class Keys:
    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, b):
        k0 = crc_byte(self.k[0], b)
        k1 = ((self.k[1] + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k2 = crc_byte(self.k[2], k1 >> 24)
        self.k = [k0, k1, k2]

    def decrypt(self, c):
        t = (self.k[2] | 2) & 0xFFFF
        p = c ^ (((t * (t ^ 1)) >> 8) & 0xFF)
        self.update(p)
        return p


def chance(path):
    z = zipfile.ZipFile(path)
    info = z.infolist()[0]
    raw = open(path, "rb").read()
    off = info.header_offset
    name_len, extra_len = struct.unpack("<HH", raw[off + 26:off + 30])
    header = raw[off + 30 + name_len + extra_len:][:12]
    check = (info._raw_time >> 8) & 0xFF if info.flag_bits & 0x8 else (info.CRC >> 24) & 0xFF
    for i in range(100000):
        pw = b"wrong%d" % i
        keys = Keys(pw)
        if [keys.decrypt(c) for c in header][11] == check:
            print(pw.decode())
            return
    sys.exit("no password found")


if __name__ == "__main__":
    if sys.argv[1] == "chance":
        chance(sys.argv[2])
