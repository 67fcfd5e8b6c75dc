#!/usr/bin/env python3
"""Fixtures of the Zip test and password-check tests.

  password_fixtures.py chance ZIP   a wrong password whose traditional-encryption check byte fits the
                                    first member anyway (about one password in 256 does)
  password_fixtures.py miss ZIP     a wrong password whose check byte fits no member, so that every
                                    member is skipped for its password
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


def headers(path):
    """(encryption header, check byte) of every member."""
    raw = open(path, "rb").read()
    out = []
    for info in zipfile.ZipFile(path).infolist():
        off = info.header_offset
        name_len, extra_len = struct.unpack("<HH", raw[off + 26:off + 30])
        header = raw[off + 30 + name_len + extra_len:][:12]
        check = (info._raw_time >> 8) & 0xFF if info.flag_bits & 0x8 else (info.CRC >> 24) & 0xFF
        out.append((header, check))
    return out


def fits(pw, header, check):
    keys = Keys(pw)
    return [keys.decrypt(c) for c in header][11] == check


def chance(path):
    header, check = headers(path)[0]
    for i in range(100000):
        pw = b"wrong%d" % i
        if fits(pw, header, check):
            print(pw.decode())
            return
    sys.exit("no password found")


def miss(path):
    members = headers(path)
    for i in range(100000):
        pw = b"not-the-one%d" % i
        if not any(fits(pw, h, c) for h, c in members):
            print(pw.decode())
            return
    sys.exit("no password found")


if __name__ == "__main__":
    if sys.argv[1] == "chance":
        chance(sys.argv[2])
    elif sys.argv[1] == "miss":
        miss(sys.argv[2])
