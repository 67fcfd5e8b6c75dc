// CLha's support routines: the CRC-16 table and the reads and writes that keep a running CRC (with the
// optional LF / CR LF conversion), the byte copier used for stored members, and the method table.
//
// The CRC is CRC-16/ARC (reflected 0xA001, initial 0, no final inversion), table driven.
#include <algorithm>
#include <cstring>

#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

// Moves member data in blocks, folding each block into a running CRC and reporting progress
// through put_indicator. fread_crc and fwrite_crc work on a buffer and CRC the caller holds;
// copyfile and encode_stored_crc run whole members through text_ in chunks of up to 4096 bytes,
// overwriting what it held. The constructor must have filled crctable_ before calccrc runs. Failed
// writes, and short reads of counted data, end in fatal_error.
const char* const kLhaMethods[kLhaMethodCount] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-",
                                                  "-lh6-", "-lh7-", "-lzs-", "-lz5-", "-lz4-", "-lhd-"};

// The result is the position in kLhaMethods, so reordering the table changes the meaning of stored
// indexes: "-lh5-" gives 5 and "-lhd-" gives 11. Exactly five bytes are compared, so method needs
// no terminator.
int LhaMethodToIndex(const char* method) {
  for (int i = 0; i < kLhaMethodCount; ++i)
    if (std::memcmp(method, kLhaMethods[i], 5) == 0) return i;
  return -1;
}

CLha::CLha() {
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i;
    // For i = 128, seven shifts bring r down to 1 and the eighth step yields 0xA001, which becomes
    // crctable_[128].
    for (int j = 0; j < 8; ++j) r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
    crctable_[i] = static_cast<uint16_t>(r);
  }
}

CLha::~CLha() = default;

uint32_t CLha::calccrc(uint32_t crc, const uint8_t* p, size_t n) const {
  crc &= 0xFFFF;
  for (size_t i = 0; i < n; ++i) crc = crctable_[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

size_t CLha::fread_txt(uint8_t* p, size_t n, LhaFile* f) {
  size_t got = 0;
  while (got < n) {
    // A CR LF pair can straddle two calls: with n = 1, an LF in the file gives CR now and LF on
    // the next call.
    if (pending_lf_) {
      p[got++] = '\n';
      pending_lf_ = false;
      continue;
    }
    int c = f->GetChar();
    if (c < 0) break;
    if (c == '\n') {
      p[got++] = '\r';
      pending_lf_ = true;
      // Counts the byte that conversion adds, as one LF in the file becomes two bytes in the
      // buffer.
      ++origsize_;
      continue;
    }
    p[got++] = static_cast<uint8_t>(c);
  }
  return got;
}

bool CLha::fwrite_txt(const uint8_t* p, size_t n, LhaFile* f) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '\r' || p[i] == 0x1A) continue;
    if (!f->PutChar(p[i])) break;
  }
  // True means failure here, the reverse of PutChar.
  return f->IsError();
}

size_t CLha::fread_crc(uint32_t& crc, uint8_t* p, size_t n, LhaFile* f) {
  size_t got = text_conversion ? fread_txt(p, n, f) : f->Read(p, n);
  // The CRC covers the converted bytes, CR included; fwrite_crc likewise sums them before
  // fwrite_txt drops the CR.
  crc = calccrc(crc, p, got);
  put_indicator(got);
  return got;
}

void CLha::fwrite_crc(uint32_t& crc, const uint8_t* p, size_t n, LhaFile* f) {
  crc = calccrc(crc, p, n);
  put_indicator(n);
  if (f == nullptr || test_only) return;
  if (text_conversion) {
    if (fwrite_txt(p, n, f)) fatal_error(12);
  } else if (f->Write(p, n) < n) {
    fatal_error(12);
  }
}

uint32_t CLha::copyfile(LhaFile& in, LhaFile* out, uint64_t size, int text_flags, int crc_flags) {
  if (size == 0) return 0;
  const bool read_txt = text_conversion && (text_flags & 1);
  const bool write_txt = text_conversion && (text_flags & 2);
  if (text_conversion && text_flags) init_code_cache();
  uint32_t crc = 0;
  uint8_t* buf = text_.data();
  for (;;) {
    size_t chunk;
    // A converted read ends when fread_txt returns nothing; size is not counted down on this path.
    if (read_txt) {
      if (in.IsError()) fatal_error(14);
      chunk = fread_txt(buf, 4096, &in);
      if (chunk == 0) break;
    } else {
      if (size == 0) break;
      chunk = static_cast<size_t>(std::min<uint64_t>(size, 4096));
      if (in.Read(buf, chunk) != chunk) fatal_error(14);
      size -= chunk;
    }
    if (out != nullptr) {
      if (write_txt) {
        if (fwrite_txt(buf, chunk, out)) fatal_error(15);
      } else if (out->Write(buf, chunk) != chunk) {
        fatal_error(15);
      }
    }
    if (crc_flags & 1) crc = calccrc(crc, buf, chunk);
    put_indicator((crc_flags & 2) ? chunk : 0);
  }
  return crc;
}

uint32_t CLha::encode_stored_crc(LhaFile& in, LhaFile* out, uint64_t size, uint64_t& unpacked, uint64_t& packed) {
  const bool saved = quiet;
  quiet = true;
  uint32_t crc = 0;
  uint8_t* buf = text_.data();
  uint64_t left = size;
  while (left > 0) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, 4096));
    if (in.Read(buf, chunk) != chunk) {
      // quiet is put back first because fatal_error does not return.
      quiet = saved;
      fatal_error(14);
    }
    if (out != nullptr && out->Write(buf, chunk) != chunk) {
      quiet = saved;
      fatal_error(15);
    }
    crc = calccrc(crc, buf, chunk);
    put_indicator(0);
    left -= chunk;
  }
  unpacked = packed = size;
  quiet = saved;
  return crc;
}

}  // namespace QvArcLib
