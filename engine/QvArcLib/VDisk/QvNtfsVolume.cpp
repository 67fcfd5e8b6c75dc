// Boot sector, records, attributes, run lists and stream reads of an NTFS volume.
#include "QvArcLib/VDisk/QvNtfsVolume.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVdBytes.h"

namespace NtfsLib {

using VDiskLib::QvVDiskFailIf;

namespace {

// Builds the value from the last byte down, so the byte at the lowest address ends up lowest: the
// bytes 34 12 give 0x1234. n must be at most 8, and the caller must have checked that n bytes are
// there.
uint64_t Le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// Clearing the lowest set bit leaves nothing when there was just one: 8 & 7 is 0, while 12 & 11 is
// 8. Zero is ruled out first because it would pass the bit test.
bool PowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// a * b + c, false when it does not fit in 64 bits.
bool MulAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t& out) {
  uint64_t p = 0;
  return !__builtin_mul_overflow(a, b, &p) && !__builtin_add_overflow(p, c, &out);
}

// The size rule of the boot sector's record and index-block fields.
uint64_t SizeOf(uint32_t v, uint64_t cluster) {
  // Up to 127 the field counts clusters: 1 with 4096-byte clusters gives 4096. Above that its low
  // five bits, negated, are a power of two: for 0xF6 (246) the negation masked with 31 is 10, so
  // the size is 1024 whatever the cluster size.
  if (v <= 127) return uint64_t(v) * cluster;
  const uint32_t shift = (0u - v) & 31u;
  return uint64_t{1} << shift;
}

}  // namespace

// Walks entries of one header byte, a length and an LCN delta. The bytes 21 18 34 56 mean one
// length byte and two delta bytes: 0x18 clusters at 0x5634 past the previous LCN. A zero header
// byte or the end of the bytes ends the list. After a false return, runs can still hold the
// entries decoded before the bad one.
bool QvDecodeRunList(const uint8_t* p, size_t n, int64_t first_vcn, std::vector<QvRun>& runs) {
  runs.clear();
  int64_t vcn = first_vcn, lcn = 0;
  size_t i = 0;
  while (i < n && p[i] != 0) {
    const int len_bytes = p[i] & 0x0F, off_bytes = p[i] >> 4;
    if (len_bytes == 0 || len_bytes > 8 || off_bytes > 8 || i + 1 + len_bytes + off_bytes > n) return false;
    const uint64_t count = Le(p + i + 1, len_bytes);
    // The cap on count also keeps the cast to int64_t positive, and the VCN test comes before the
    // addition, so vcn can't overflow below.
    if (count == 0 || count > (uint64_t{1} << 48) || vcn > INT64_MAX - int64_t(count)) return false;
    QvRun r;
    r.vcn = vcn;
    r.count = count;
    // With no delta bytes the run is sparse. lcn stays as it is, so the next stored run's delta
    // counts from the last stored run and not from the hole.
    if (off_bytes == 0) {
      r.lcn = -1;
    } else {
      uint64_t raw = Le(p + i + 1 + len_bytes, off_bytes);
      // The delta is signed in as many bytes as it has: one byte F0 has its top bit set and
      // becomes -16. Eight bytes already fill the value, and a shift by 64 would be undefined,
      // hence the off_bytes < 8 test.
      if (off_bytes < 8 && (raw >> (8 * off_bytes - 1)) & 1) raw |= ~uint64_t{0} << (8 * off_bytes);
      const int64_t delta = static_cast<int64_t>(raw);
      if ((delta > 0 && lcn > INT64_MAX - delta) || (delta < 0 && lcn < INT64_MIN - delta)) return false;
      lcn += delta;
      // The upper bound leaves headroom, so that adding a cluster offset within the run to this
      // LCN still fits in 64 bits.
      if (lcn < 0 || lcn > (int64_t{1} << 48)) return false;
      r.lcn = lcn;
    }
    runs.push_back(r);
    vcn += int64_t(count);
    i += 1 + len_bytes + off_bytes;
  }
  return true;
}

// Takes the first match in record order; a null name matches an attribute of that type whatever
// its name. The pointer goes into attrs and dies when that vector changes or the record goes away.
const QvAttr* QvRecord::Find(uint32_t type, const std::u16string* name) const {
  for (const QvAttr& a : attrs)
    if (a.type == type && (name == nullptr || a.name == *name)) return &a;
  return nullptr;
}

QvNtfsVolume::QvNtfsVolume(VDiskLib::QvPartition& partition) : partition_(partition) {
  // The boot sector.
  const uint32_t ss = partition_.SectorSize();
  std::vector<uint8_t> boot(ss);
  // ReadSectors takes the first and last sector, both included, and returns how many it read. The
  // sector size is tested first, so nothing is read from a partition with other sectors.
  QvVDiskFailIf(ss != 512 || partition_.ReadSectors(0, 0, boot.data(), boot.size()) != 1, VDiskLib::kVdBootSector);
  QvVDiskFailIf(std::memcmp(boot.data() + 3, "NTFS    ", 8) != 0, VDiskLib::kVdUnsupported);
  const uint32_t bps = uint32_t(Le(boot.data() + 0x0B, 2));
  const uint32_t spc = boot[0x0D];
  // spc is at most 128 and the sector 512 bytes, so a cluster is at most 64 KiB and cluster_ fits
  // in 32 bits.
  QvVDiskFailIf(bps != ss || !PowerOfTwo(spc) || spc > 128, VDiskLib::kVdBootSector);
  sector_ = bps;
  cluster_ = bps * spc;
  const uint64_t rec = SizeOf(uint32_t(Le(boot.data() + 0x40, 4)), cluster_);
  const uint64_t idx = SizeOf(uint32_t(Le(boot.data() + 0x44, 4)), cluster_);
  // A power of two from 512 up is a whole number of sectors, which ReadRecordBytes relies on when
  // it turns record numbers into sector numbers.
  QvVDiskFailIf(!PowerOfTwo(rec) || rec < 512 || rec > 65536 || !PowerOfTwo(idx) || idx < 512 || idx > 65536,
                VDiskLib::kVdBootSector);
  record_ = uint32_t(rec);
  index_block_ = uint32_t(idx);
  mft_lcn_ = Le(boot.data() + 0x30, 8);
  QvVDiskFailIf(mft_lcn_ > partition_.SectorCount(), VDiskLib::kVdBootSector);
  partition_.SetClusterSize(int32_t(cluster_));
  // Until $MFT has been parsed, the first 16 records are taken to lie in one piece from mft_lcn_.
  // ReadRecordBytes needs this to read record 0, the record that describes the rest.
  contiguous_ = 16;

  // $MFT's own stream, for records past its first run.
  QvRecord mft;
  if (ParseRecord(0, mft, {kAttrData})) {
    mft_ = LoadStream(mft, kAttrData, u"");
    // The direct path may grow past 16 records only if $MFT's first run starts where the boot
    // sector says. Otherwise later records go through mft_ when it is usable, and fail when it
    // isn't.
    if (mft_.usable && !mft_.resident && !mft_.runs.empty() && mft_.runs[0].lcn == int64_t(mft_lcn_)) {
      uint64_t bytes = 0;
      QvVDiskFailIf(!MulAdd(mft_.runs[0].count, cluster_, 0, bytes), VDiskLib::kVdVolumeUnreadable);
      // A first run of 64 clusters of 4096 bytes holds 262144 bytes, so 256 records of 1024 bytes
      // can be read without a run lookup.
      contiguous_ = std::max<uint64_t>(16, bytes / record_);
    }
  }

  // $Volume must say 3.0 or later.
  QvRecord vol;
  QvVDiskFailIf(!ParseRecord(3, vol, {kAttrVolumeInfo}), VDiskLib::kVdVolumeUnreadable);
  const QvAttr* info = vol.Find(kAttrVolumeInfo);
  QvVDiskFailIf(info == nullptr || !info->resident || info->value.size() < 10, VDiskLib::kVdVolumeUnreadable);
  // Major version in the high byte, minor in the low one: 3 and 1 give 0x0301, and anything up to
  // 0x02FF is refused.
  version_ = uint16_t(info->value[8] * 256 + info->value[9]);
  QvVDiskFailIf(version_ <= 0x02FF, VDiskLib::kVdVolumeUnreadable);
}

// Succeeds only when the whole range was read: lcn 100 with count 4 asks for clusters 100 to 103
// and must get 4. out needs room for count whole clusters.
bool QvNtfsVolume::ReadClusters(int64_t lcn, uint64_t count, uint8_t* out) {
  if (lcn < 0 || count == 0) return false;
  const int64_t last = lcn + int64_t(count) - 1;
  return partition_.ReadClusters(lcn, last, out, count * cluster_) == int64_t(count);
}

// The last two bytes of each sector must equal the check value at the start of the update sequence
// array; the bytes they displaced are then copied back from the array. It works in place, so a
// block goes through it once: a second pass would compare restored data with the check value. When
// it fails, earlier sectors are already restored.
bool QvFixUpBlock(uint8_t* b, size_t size, uint32_t sector) {
  const size_t sectors = size / sector;
  if (sectors == 0) return true;
  if (size < 8) return false;
  const size_t usa = size_t(Le(b + 4, 2));
  // The array is the check value plus two bytes per sector: a 1024-byte record with 512-byte
  // sectors needs 6 bytes from usa on, and its sectors end in the pairs at 510 and 1022.
  if (usa + 2 + 2 * sectors > size) return false;
  const uint16_t usn = uint16_t(Le(b + usa, 2));
  for (size_t i = 0; i < sectors; ++i) {
    uint8_t* end = b + (i + 1) * sector - 2;
    if (uint16_t(Le(end, 2)) != usn) return false;
    std::memcpy(end, b + usa + 2 + 2 * i, 2);
  }
  return true;
}

bool QvNtfsVolume::FixUp(uint8_t* b, size_t size) const { return QvFixUpBlock(b, size, sector_); }

// Delivers the record as stored; the fix-up happens later in QvParseRecordBuffer. Records below
// contiguous_ are found by arithmetic from mft_lcn_, later ones through $MFT's stream.
bool QvNtfsVolume::ReadRecordBytes(uint64_t n, std::vector<uint8_t>& buf) {
  buf.assign(record_, 0);
  if (n < contiguous_) {
    // Sector numbers of records whose place does not fit in 64 bits (a crafted MFT cluster) would wrap
    // round to other sectors: such a record is unreadable.
    const uint64_t per = record_ / sector_;
    uint64_t base = 0;
    if (!MulAdd(mft_lcn_, cluster_ / sector_, 0, base)) return false;
    // Records of one block of the first run are read together and kept: a listing or an extraction
    // reads them in order. A block that does not read whole leaves the record to a read of its own.
    const uint64_t block = std::max<uint64_t>(1, kRecordBlock / record_);
    // With 1024-byte records a block is 64 records, so record 70 belongs to the block that starts
    // at 64.
    const uint64_t first = n / block * block;
    if (first != block_first_) {
      // The label is dropped before block_ is overwritten, so a read that fails can't leave the
      // old block number on half-replaced bytes.
      block_first_ = UINT64_MAX;
      const uint64_t count = std::min(block, contiguous_ - first);
      uint64_t s = 0;
      if (MulAdd(first, per, base, s) && s <= uint64_t(INT64_MAX) - count * per) {
        block_.resize(count * record_);
        if (partition_.ReadSectors(int64_t(s), int64_t(s + count * per - 1), block_.data(), block_.size()) ==
            int64_t(count * per))
          block_first_ = first;
      }
    }
    // The block can be shorter than its span. Record 0 is read while contiguous_ is 16, which
    // keeps 16 records; once contiguous_ has grown, record 20 has the same first but lies past
    // those bytes and gets a read of its own.
    if (first == block_first_ && (n - first + 1) * record_ <= block_.size()) {
      std::memcpy(buf.data(), block_.data() + (n - first) * record_, record_);
      return true;
    }
    uint64_t s = 0;
    if (!MulAdd(n, per, base, s) || s > uint64_t(INT64_MAX) - per) return false;
    return partition_.ReadSectors(int64_t(s), int64_t(s + per - 1), buf.data(), buf.size()) == int64_t(per);
  }
  // The division keeps n * record_ from wrapping. While the constructor is still loading $MFT,
  // mft_ is not usable, so records from 16 on fail here.
  if (!mft_.usable || n > UINT64_MAX / record_) return false;
  return ReadStream(mft_, n * record_, buf.data(), record_);
}

// out is reset first. On failure its number tells the cases apart: UINT64_MAX when the bytes could
// not be read, n when they were read but did not parse.
bool QvNtfsVolume::ParseRecord(uint64_t n, QvRecord& out, const std::vector<uint32_t>& types) {
  out = QvRecord();
  out.number = n;
  std::vector<uint8_t> b;
  if (!ReadRecordBytes(n, b)) {
    out.number = UINT64_MAX;
    return false;
  }
  return QvParseRecordBuffer(b, sector_, out, types);
}

// Appends to out.attrs without clearing it and changes b through the fix-up. A bad attribute
// length stops the walk but still returns true with what was gathered so far.
bool QvParseRecordBuffer(std::vector<uint8_t>& b, uint32_t sector, QvRecord& out, const std::vector<uint32_t>& types) {
  if (b.size() < 0x18 || std::memcmp(b.data(), "FILE", 4) != 0 || !QvFixUpBlock(b.data(), b.size(), sector)) return false;
  out.flags = uint16_t(Le(b.data() + 0x16, 2));
  size_t at = size_t(Le(b.data() + 0x14, 2));
  const size_t size = b.size();
  // The common header (type, length, flags, name) must lie in the record.
  while (at < size && size - at >= 0x10) {
    const uint8_t* h = b.data() + at;
    const uint32_t type = uint32_t(Le(h, 4));
    if (type == 0xFFFFFFFFu) break;
    const uint32_t len = uint32_t(Le(h + 4, 4));
    if (len > size - at) break;
    const bool nonres = h[8] != 0;
    const size_t header = nonres ? 0x40 : 0x18;
    // Besides covering the fields read below, this makes each step at least 0x18 bytes, so a
    // length of 0 can't hold the walk in place.
    if (len < header) break;
    // The attribute list is kept even when the caller asked for another type, because LoadStream
    // needs it to find extents in extension records.
    if (types.empty() || std::find(types.begin(), types.end(), type) != types.end() || type == kAttrList ||
        type == kAttrStdInfo) {
      QvAttr a;
      a.type = type;
      a.resident = !nonres;
      a.flags = uint16_t(Le(h + 0x0C, 2));
      const size_t name_len = h[9], name_off = size_t(Le(h + 0x0A, 2));
      // The attribute's own length was good, so one whose name leaves it is dropped and the walk
      // goes on behind it.
      if (name_off + 2 * name_len > len) {
        at += len;
        continue;
      }
      for (size_t i = 0; i < name_len; ++i) a.name.push_back(char16_t(Le(h + name_off + 2 * i, 2)));
      if (!nonres) {
        const size_t vlen = size_t(Le(h + 0x10, 4)), voff = size_t(Le(h + 0x14, 2));
        // Compared in two steps, so that an offset and a length from the volume are never added
        // and can't wrap.
        if (voff > len || vlen > len - voff) {
          at += len;
          continue;
        }
        a.value.assign(h + voff, h + voff + vlen);
        a.data_size = a.initialized = a.allocated = vlen;
      } else {
        a.start_vcn = int64_t(Le(h + 0x10, 8));
        a.last_vcn = int64_t(Le(h + 0x18, 8));
        const size_t roff = size_t(Le(h + 0x20, 2));
        a.compression_unit = uint16_t(Le(h + 0x22, 2));
        a.allocated = Le(h + 0x28, 8);
        a.data_size = Le(h + 0x30, 8);
        a.initialized = Le(h + 0x38, 8);
        // An attribute with a bad run list is kept with runs_ok false. LoadStream then refuses the
        // stream instead of joining the other extents as if this one did not exist.
        a.runs_ok = roff <= len && a.start_vcn >= 0 && a.start_vcn <= (int64_t{1} << 48) &&
                    QvDecodeRunList(h + roff, len - roff, a.start_vcn, a.runs);
      }
      out.attrs.push_back(std::move(a));
    }
    at += len;
  }
  return true;
}

// Gathers pointers to the matching extents of the base and extension records, sorts them by VCN
// and joins their runs. An early return hands back s with usable false, possibly with some runs in
// it. Flags and compression unit are passed on for the caller; ReadStream does not look at them.
QvStream QvNtfsVolume::LoadStream(const QvRecord& base, uint32_t type, const std::u16string& name) {
  QvStream s;
  std::vector<const QvAttr*> extents;
  std::vector<QvRecord> extension;  // kept alive while the extents are joined
  for (const QvAttr& a : base.attrs)
    if (a.type == type && a.name == name) extents.push_back(&a);
  // Extents in extension records, through the base record's attribute list (lists found in
  // extension records are not followed).
  if (const QvAttr* list = base.Find(kAttrList)) {
    std::vector<uint8_t> bytes;
    if (list->resident) {
      bytes = list->value;
    } else if (list->runs_ok && list->data_size <= (uint64_t{1} << 24)) {
      // A list that is itself non-resident is read through a stream put together by hand from its
      // own runs. If that read fails the list counts as empty, and the base record's extents are
      // what remains.
      QvStream ls;
      ls.resident = false;
      ls.runs = list->runs;
      ls.data_size = list->data_size;
      ls.initialized = std::min(list->initialized, list->data_size);
      ls.usable = true;
      bytes.resize(list->data_size);
      if (!ReadStream(ls, 0, bytes.data(), bytes.size())) bytes.clear();
    }
    std::vector<uint64_t> wanted;
    for (size_t at = 0; at + 0x1A <= bytes.size();) {
      const uint8_t* e = bytes.data() + at;
      const size_t len = size_t(Le(e + 4, 2));
      if (len < 0x1A || len > bytes.size() - at) break;
      const uint32_t etype = uint32_t(Le(e, 4));
      const size_t nlen = e[6], noff = e[7];
      std::u16string ename;
      if (noff + 2 * nlen <= len)
        for (size_t i = 0; i < nlen; ++i) ename.push_back(char16_t(Le(e + noff + 2 * i, 2)));
      // The low 48 bits of the reference are the record number; the 16 bits above them are a
      // sequence number, left out here.
      const uint64_t ref = Le(e + 0x10, 6);
      // The base record's own extents were collected above, and a record can be listed several
      // times. Taking either again would add an extent twice, and the join would fail on the
      // overlap.
      if (etype == type && ename == name && ref != base.number &&
          std::find(wanted.begin(), wanted.end(), ref) == wanted.end() && wanted.size() < 4096)
        wanted.push_back(ref);
      at += len;
    }
    // Sized once before the loop: extents keeps pointers into these records, and growing the
    // vector later would move them.
    extension.resize(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (!ParseRecord(wanted[i], extension[i], {type})) continue;
      for (const QvAttr& a : extension[i].attrs)
        if (a.type == type && a.name == name) extents.push_back(&a);
    }
  }
  if (extents.empty()) return s;
  const QvAttr* first = extents[0];
  // A resident value can't be split, so it has to be the sole extent. A resident one among several
  // is refused in the join below.
  if (extents.size() == 1 && first->resident) {
    s.resident = true;
    s.value = first->value;
    s.data_size = s.initialized = s.allocated = first->value.size();
    s.flags = first->flags;
    s.usable = true;
    return s;
  }
  // Non-resident extents joined by starting VCN; the sizes come from the extent that starts at 0.
  std::sort(extents.begin(), extents.end(), [](const QvAttr* a, const QvAttr* b) { return a->start_vcn < b->start_vcn; });
  int64_t next = 0;
  for (const QvAttr* a : extents) {
    // next is the VCN the joined runs have reached. An extent covering 0 to 99 must be followed by
    // one that starts at 100, and the first must start at 0.
    if (a->resident || !a->runs_ok || a->start_vcn != next) return s;
    int64_t vcn = a->start_vcn;
    for (const QvRun& r : a->runs) {
      if (r.vcn != vcn) return s;
      vcn += int64_t(r.count);
    }
    // The last VCN is inclusive: 100 clusters from 0 must say 99. An extent without runs must say
    // one less than its start, so an empty stream has -1.
    if (a->last_vcn != vcn - 1 && !(a->runs.empty() && a->last_vcn == a->start_vcn - 1)) return s;
    s.runs.insert(s.runs.end(), a->runs.begin(), a->runs.end());
    next = vcn;
  }
  const QvAttr* head = extents[0];
  s.resident = false;
  s.data_size = head->data_size;
  // Holds initialized at or below data_size, which the subtractions in the read methods depend on.
  s.initialized = std::min(head->initialized, head->data_size);
  s.allocated = head->allocated;
  s.flags = head->flags;
  s.compression_unit = head->compression_unit;
  // The runs must cover the data.
  const uint64_t clusters = uint64_t(next);
  // Three clusters of 4096 bytes cover 12288 bytes, enough for 10000 bytes of data but not for
  // 13000. The division rules out overflow first.
  s.usable = clusters <= UINT64_MAX / cluster_ && clusters * cluster_ >= s.data_size;
  return s;
}

uint64_t QvNtfsVolume::LocateStream(const QvStream& s, uint64_t offset, uint64_t n, int& fd, uint64_t& at) {
  if (!s.usable || s.resident || offset >= s.initialized || offset >= s.data_size) return 0;
  n = std::min({n, s.initialized - offset, s.data_size - offset});
  const int64_t vcn = int64_t(offset / cluster_);
  // Finds the first run that starts after vcn; the one before it is the candidate, and its end
  // still has to be checked.
  auto it = std::upper_bound(s.runs.begin(), s.runs.end(), vcn, [](int64_t v, const QvRun& r) { return v < r.vcn; });
  if (it == s.runs.begin()) return 0;
  const QvRun& r = *std::prev(it);
  if (r.lcn < 0 || vcn >= r.vcn + int64_t(r.count)) return 0;
  const uint64_t in_cluster = offset % cluster_;
  const uint64_t left = uint64_t(r.vcn + int64_t(r.count) - vcn);  // clusters, at most 2^48
  // left * cluster_ could overflow for a huge run, so it is computed only when the run may end
  // before n does. With 2 clusters of 4096 left, 100 bytes into the first, a request for 10000
  // bytes shrinks to 8092.
  if (left < (n + in_cluster) / cluster_ + 1) n = std::min(n, left * cluster_ - in_cluster);
  // The byte's place in the partition, in sectors and within its sector (a partition has fewer than
  // 2^32 sectors, so a cluster number that large is not in it).
  const uint64_t lcn = uint64_t(r.lcn) + uint64_t(vcn - r.vcn);
  if (lcn >= (uint64_t{1} << 32)) return 0;
  const uint64_t place = lcn * cluster_ + in_cluster;
  const uint64_t sector = place / sector_, in_sector = place % sector_;
  // Rounds up to the sectors touched: 1000 bytes starting 100 bytes into a sector need 3.
  const uint64_t sectors = (in_sector + n + sector_ - 1) / sector_;
  const uint64_t got = partition_.LocateSectors(int64_t(sector), sectors, fd, at);
  if (got == 0) return 0;
  at += in_sector;
  // Fewer sectors may be in place than asked for: with 2 of those 3, the answer is 1024 - 100 =
  // 924 bytes.
  return std::min(n, got * sector_ - in_sector);
}

uint64_t QvNtfsVolume::HoleLength(const QvStream& s, uint64_t offset, uint64_t n) const {
  if (!s.usable || s.resident || offset >= s.data_size) return 0;
  n = std::min(n, s.data_size - offset);
  if (offset >= s.initialized) return n;
  // Sparse runs from the offset's cluster on, then whatever lies past the initialized size.
  auto it = std::upper_bound(s.runs.begin(), s.runs.end(), int64_t(offset / cluster_),
                             [](int64_t v, const QvRun& r) { return v < r.vcn; });
  if (it == s.runs.begin()) return 0;
  --it;
  if (offset / cluster_ >= uint64_t(it->vcn) + it->count) return 0;
  // end moves forward over adjoining sparse runs and stays at offset when the first run is stored,
  // which gives 0. With 4096-byte clusters, offset 5000 in a sparse run of clusters 1 to 3 gives
  // 16384 - 5000 = 11384 bytes.
  uint64_t end = offset;
  for (; it != s.runs.end() && it->lcn < 0 && uint64_t(it->vcn) * cluster_ <= end; ++it) {
    const uint64_t last = uint64_t(it->vcn) + it->count;  // decoded runs stay below 2^63 clusters
    end = last > UINT64_MAX / cluster_ ? UINT64_MAX : last * cluster_;
    if (end >= s.initialized || end - offset >= n) break;
  }
  // Once the holes reach the initialized size, the rest up to the data size reads as zeros too, so
  // the whole of n counts.
  if (end >= s.initialized) return n;
  return std::min(n, end - offset);
}

// Each turn handles one piece of one run and picks the cheapest way to read it. tail_, like the
// record block, belongs to the volume, so two reads on one volume must not run at the same time.
bool QvNtfsVolume::ReadStream(const QvStream& s, uint64_t offset, void* out_, uint64_t n, uint64_t room) {
  uint8_t* out = static_cast<uint8_t*>(out_);
  if (!s.usable || offset > s.data_size || n > s.data_size - offset) return false;
  room = std::max(room, n);
  if (s.resident) {
    if (offset + n > s.value.size()) return false;
    std::memcpy(out, s.value.data() + offset, n);
    return true;
  }
  while (n > 0) {
    if (offset >= s.initialized) {
      // This also clears slack that a whole-cluster read of the turn before may have left beyond
      // the initialized size.
      std::memset(out, 0, n);
      return true;
    }
    const uint64_t want = std::min(n, s.initialized - offset);
    const int64_t vcn = int64_t(offset / cluster_);
    auto it = std::upper_bound(s.runs.begin(), s.runs.end(), vcn, [](int64_t v, const QvRun& r) { return v < r.vcn; });
    if (it == s.runs.begin()) return false;
    const QvRun& r = *std::prev(it);
    if (vcn >= r.vcn + int64_t(r.count)) return false;
    const uint64_t in_cluster = offset % cluster_;
    // Whole clusters of this run, up to 1 MiB at a time.
    const uint64_t left_in_run = uint64_t(r.vcn + int64_t(r.count) - vcn);
    // Rounds up to the clusters touched. For 10000 bytes from a cluster start and 4096-byte
    // clusters that is 3: with room for 12288 they are read in one go, otherwise 2 go straight to
    // out and the last 1808 bytes pass through tail_.
    uint64_t clusters = std::min<uint64_t>(left_in_run, (in_cluster + want + cluster_ - 1) / cluster_);
    clusters = std::min<uint64_t>(clusters, std::max<uint64_t>(1, (1u << 20) / cluster_));
    const uint64_t piece = std::min(want, clusters * cluster_ - in_cluster);
    uint64_t step = piece;
    if (r.lcn < 0) {
      std::memset(out, 0, piece);
    } else if (in_cluster == 0 && clusters * cluster_ <= room) {
      // The clusters straight into out: the caller's room takes a last cluster's slack.
      if (!ReadClusters(r.lcn + (vcn - r.vcn), clusters, out)) return false;
    } else if (in_cluster == 0 && piece >= cluster_) {
      // Whole clusters straight into out; the short tail is read on the next turn.
      step = piece / cluster_ * cluster_;
      if (!ReadClusters(r.lcn + (vcn - r.vcn), step / cluster_, out)) return false;
    } else {
      // A part of one cluster through the cluster buffer.
      step = std::min(piece, cluster_ - in_cluster);
      if (tail_.size() != cluster_) tail_.resize(cluster_);
      if (!ReadClusters(r.lcn + (vcn - r.vcn), 1, tail_.data())) return false;
      std::memcpy(out, tail_.data() + in_cluster, step);
    }
    out += step;
    offset += step;
    n -= step;
    room -= step;
  }
  return true;
}

}  // namespace NtfsLib
