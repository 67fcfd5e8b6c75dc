#!/usr/bin/env python3
"""Test helper: takes the raw data of one member out of a zip, or builds a one-member zip around raw data.

  zip_member.py raw ZIP NAME OUT      writes the member's stored bytes (after the local header) to OUT and
                                      prints "method flags crc32 usize extra-hex dostime" (the local
                                      header's values, crc and sizes from the central directory)
  zip_member.py build ZIP NAME METHOD FLAGS CRC USIZE EXTRAHEX DATA
                                      writes a zip whose only member NAME holds the bytes of DATA as they are
"""
import struct, sys, zlib


def central(data, name):
    eocd = data.rfind(b'PK\x05\x06')
    count, size, off = struct.unpack_from('<HII', data, eocd + 10)
    p = off
    for _ in range(count):
        (sig, _vm, _vn, flags, method, _t, _d, crc, csize, usize, nlen, xlen, clen, _dn, _ia, _ea,
         lho) = struct.unpack_from('<IHHHHHHIIIHHHHHII', data, p)
        n = data[p + 46:p + 46 + nlen].decode()
        if n == name:
            return flags, method, crc, csize, usize, lho
        p += 46 + nlen + xlen + clen
    raise SystemExit('member not found: ' + name)


def raw(zpath, name, out):
    data = open(zpath, 'rb').read()
    flags, method, crc, csize, usize, lho = central(data, name)
    nlen, xlen = struct.unpack_from('<HH', data, lho + 26)
    lmethod, dostime = struct.unpack_from('<HH', data, lho + 8)
    extra = data[lho + 30 + nlen:lho + 30 + nlen + xlen]
    start = lho + 30 + nlen + xlen
    open(out, 'wb').write(data[start:start + csize])
    print(lmethod, flags, crc, usize, extra.hex() or '-', dostime)


def build(zpath, name, method, flags, crc, usize, extra_hex, dpath):
    body = open(dpath, 'rb').read()
    extra = b'' if extra_hex == '-' else bytes.fromhex(extra_hex)
    nm = name.encode()
    method, flags, crc, usize = int(method), int(flags), int(crc), int(usize)
    dt, dd = 0x6000, 0x5A21
    ver = 51 if method == 99 else 20
    local = struct.pack('<IHHHHHIIIHH', 0x04034b50, ver, flags, method, dt, dd, crc, len(body), usize,
                        len(nm), len(extra)) + nm + extra
    cd = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, ver, ver, flags, method, dt, dd, crc, len(body), usize,
                     len(nm), len(extra), 0, 0, 0, 0, 0) + nm + extra
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(cd), len(local) + len(body), 0)
    open(zpath, 'wb').write(local + body + cd + end)


if __name__ == '__main__':
    if sys.argv[1] == 'raw':
        raw(*sys.argv[2:5])
    elif sys.argv[1] == 'build':
        build(*sys.argv[2:10])
    else:
        raise SystemExit(__doc__)
