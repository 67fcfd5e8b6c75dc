// The NTFS file system: index walks, lookups, folders and stream readers.
#include "QvArcLib/VDisk/QvNtfs.h"

#include <errno.h>
#include <sys/sendfile.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "QvArcLib/VDisk/QvLznt1.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVDiskFactory.h"

namespace VDiskLib {

using namespace NtfsLib;

namespace {

// Turns the index and data structures of an NTFS volume into folder listings and file bytes. A
// path is resolved from the root record down, one index lookup per component, and the index of the
// folder reached is walked into entries that carry their record number. A reader is opened from
// that number, so files of a listing need no path lookup. Record numbers learned while listing or
// resolving are remembered and shorten later lookups. A name that is not found gives null or
// false, while a folder index that cannot be read raises an error in the folder calls. Within a
// reader, Read, SendTo and SkipHole advance one shared position.
constexpr int kMaxIndexDepth = 64;
const std::u16string kI30 = u"$I30";

// Reads n bytes (at most 8) as a little-endian number, independent of alignment and host byte
// order: the bytes 34 12 give 0x1234.
uint64_t Le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// Works unit by unit, so the length never changes. The mapping follows the C library's current
// locale, so both sides of a comparison must go through this function.
std::u16string Upper(const std::u16string& s) {
  std::u16string u = s;
  for (char16_t& c : u) c = char16_t(std::towupper(wint_t(c)) & 0xFFFF);
  return u;
}

std::u16string Utf16(const std::string& utf8) {
  QvLib::FidString f(utf8.c_str());
  std::u16string out;
  const wchar_t* w = f.c_str();
  for (size_t i = 0; w[i] != 0; ++i) {
    uint32_t c = uint32_t(w[i]);
    // Characters above 0xFFFF become a surrogate pair, as index names are stored in UTF-16:
    // 0x1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

// Splits at either separator and drops empty parts, so "/a//b/" gives "a" and "b", and an empty
// path gives no parts, which stands for the root.
std::vector<std::string> Components(const std::string& relative) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : relative) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

}  // namespace

bool QvNtfsEntryToFileInfo(const QvNtfsEntry& e, QvVFileInfo& info, QvLocalTimes& times) {
  // The mask clears the low four bits of the record number, so records 0 to 15 are filtered out
  // and 16 passes. The key length of 0x42 covers the fixed part of $FILE_NAME, which makes every
  // offset read below valid.
  if (e.name.empty() || (e.record & 0xFFFFFFFFFFF0ull) == 0 || e.name_space == 2 || e.key.size() < 0x42) return false;
  // Every field is set here (the paths emptied), without building a whole new record.
  info.name = QvLib::FidString(e.name.c_str(), static_cast<unsigned long>(e.name.size()));
  if (!info.path.IsEmpty()) info.path = QvLib::FidString(L"");
  if (!info.relative.IsEmpty()) info.relative = QvLib::FidString(L"");
  info.attributes = QvLib::QvFileAttributes();
  info.link = false;
  if (info.name.IsEmpty()) return false;
  const uint8_t* k = e.key.data();
  info.modified = times.FromFiletime(k + 0x10);
  info.created = times.FromFiletime(k + 0x08);
  info.accessed = times.FromFiletime(k + 0x20);
  info.modified_utc = Le(k + 0x10, 8);
  info.accessed_utc = Le(k + 0x20, 8);
  const uint32_t flags = uint32_t(Le(k + 0x38, 4));
  // In this copy of $FILE_NAME a directory is marked by 0x10000000, not by the usual attribute bit
  // 0x10.
  info.attributes.SetDirectory((flags & 0x10000000u) != 0);
  info.attributes.SetHidden((flags & 0x2) != 0);
  info.attributes.SetSystem((flags & 0x4) != 0);
  info.attributes.SetReadOnly((flags & 0x1) != 0);
  // The top bit is cleared so that a damaged size cannot turn negative.
  info.size = int64_t(Le(k + 0x30, 8) & 0x7FFFFFFFFFFFFFFFull);
  info.compressed = (flags & 0x800) != 0;
  info.encrypted = (flags & 0x4000) != 0;
  info.packed_size = info.compressed ? int64_t(Le(k + 0x28, 8) & 0x7FFFFFFFFFFFFFFFull) : info.size;
  // The low 48 bits are the record number; the upper 16 bits of an NTFS file reference are a
  // sequence number.
  info.record = e.record & 0xFFFFFFFFFFFFull;
  return true;
}

QvNtfs::QvNtfs(const std::string& image) : partition_(QvCreatePartition(image)) { Init(); }

QvNtfs::QvNtfs(std::unique_ptr<QvPartition> partition) : partition_(std::move(partition)) { Init(); }

QvNtfs::~QvNtfs() = default;

void QvNtfs::Init() {
  volume_ = std::make_unique<QvNtfsVolume>(*partition_);
  QvVDiskFailIf(!ParseFolder(5, root_), kVdVolumeUnreadable);
  // Record 5 is the root. Entering it under the empty path up front means an index entry leading
  // back to it under another name is refused by FirstPathOf.
  folder_paths_.emplace(5, u"");
}

bool QvNtfs::ParseFolder(uint64_t record, QvRecord& out) {
  return volume_->ParseRecord(record, out, {kAttrIndexRoot, kAttrIndexAlloc});
}

// Recurses into an entry's sub-node before adding the entry itself, which yields the names in
// sorted order. The visited list is shared by the whole walk, so no block is read twice. On
// failure out may already hold entries, and the caller has to discard them.
bool QvWalkIndexNode(const uint8_t* p, const uint8_t* end,
                     const std::function<bool(uint64_t vcn, std::vector<uint8_t>& block)>& block,
                     std::vector<uint64_t>& visited, int depth, std::vector<QvNtfsEntry>& out) {
  // A node holds no entries at all, or entries up to one flagged as its last.
  if (p + 0x10 > end) return true;
  while (p + 0x10 <= end) {
    const size_t len = size_t(Le(p + 8, 2));
    // The lower bound also guarantees that each pass moves forward; a zero length would otherwise
    // loop on the same entry.
    if (len < 0x10 || len > size_t(end - p)) return false;
    const size_t key_len = size_t(Le(p + 0x0A, 2));
    const uint8_t flags = p[0x0C];
    if (flags & 1) {
      if (len < 0x18) return false;
      // The block number of the sub-node is stored in the last 8 bytes of the entry, hence the
      // minimum of 0x18: a 0x10 header plus 8.
      const uint64_t vcn = Le(p + len - 8, 8);
      if (depth >= kMaxIndexDepth || std::find(visited.begin(), visited.end(), vcn) != visited.end()) return false;
      visited.push_back(vcn);
      std::vector<uint8_t> b;
      if (!block(vcn, b) || b.size() < 0x28) return false;
      // Both offsets count from the node header at 0x18 of the block: a stored 0x28 puts the first
      // entry at 0x40. The end is clamped to the block below, so a wrong total cannot lead past
      // the buffer.
      const uint64_t first = 0x18 + Le(b.data() + 0x18, 4);
      const uint64_t total = 0x18 + Le(b.data() + 0x1C, 4);
      if (first >= b.size() ||
          !QvWalkIndexNode(b.data() + first, b.data() + std::min<uint64_t>(total, b.size()), block, visited, depth + 1, out))
        return false;
    }
    // The closing entry normally has no key and adds nothing here, though its sub-node has been
    // walked. An entry with a key that is too short is passed over without failing the walk.
    if (key_len >= 0x42 && 0x10 + key_len <= len) {
      const uint8_t* k = p + 0x10;
      const size_t name_len = k[0x40];
      // The name length counts 16-bit units, so a three-letter name needs a key of at least 0x48
      // bytes.
      if (0x42 + 2 * name_len <= key_len) {
        QvNtfsEntry e;
        e.record = Le(p, 6);
        e.name_space = k[0x41];
        for (size_t i = 0; i < name_len; ++i) {
          const char16_t u = char16_t(Le(k + 0x42 + 2 * i, 2));
          e.name.push_back(u == 0 ? u'_' : u);
        }
        // The key is copied because the block it points into is released when this level of the
        // recursion returns.
        e.key.assign(k, k + key_len);
        out.push_back(std::move(e));
      }
    }
    // Tested only after the sub-node and key are handled, since the last entry may lead to the
    // names that sort after all the others in this node.
    if (flags & 2) return true;
    p += len;
  }
  // The entries ran out before the one that closes the node.
  return false;
}

bool QvNtfs::IndexEntries(const QvRecord& folder, std::vector<QvNtfsEntry>& out) {
  out.clear();
  // The root may lie in an extension record of a large folder (through its attribute list).
  const QvStream root = volume_->LoadStream(folder, kAttrIndexRoot, kI30);
  if (!root.usable || !root.resident || root.value.size() < 0x20) return false;
  const uint8_t* v = root.value.data();
  // The root starts with the type of the attribute it indexes; an index over anything but file
  // names would have keys of another layout.
  if (Le(v, 4) != kAttrFileName) return false;
  const uint64_t first = 0x10 + Le(v + 0x10, 4);
  const uint64_t total = 0x10 + Le(v + 0x14, 4);
  if (first >= root.value.size()) return false;
  // Not checked for being usable: a small folder has no allocation stream, and its entries name no
  // sub-node that would ask for a block.
  const QvStream alloc = volume_->LoadStream(folder, kAttrIndexAlloc, kI30);
  std::vector<uint64_t> visited;
  const uint32_t size = volume_->IndexBlockSize();
  // Block numbers count clusters when a cluster fits into an index block, else sectors. With
  // 4096-byte blocks and clusters, number 3 lies at byte 12288; with 64 KB clusters and 512-byte
  // sectors, number 8 lies at byte 4096.
  const uint64_t unit = volume_->ClusterSize() <= size ? volume_->ClusterSize() : volume_->SectorSize();
  auto block = [&](uint64_t vcn, std::vector<uint8_t>& b) {
    b.assign(size, 0);
    // The division keeps the product from overflowing. The checks run in order, so the fix-up is
    // applied only to a block that was read and carries the signature.
    return vcn <= UINT64_MAX / unit && volume_->ReadStream(alloc, vcn * unit, b.data(), size) &&
           std::memcmp(b.data(), "INDX", 4) == 0 && volume_->FixUp(b.data(), size);
  };
  if (QvWalkIndexNode(v + first, v + std::min<uint64_t>(total, root.value.size()), block, visited, 0, out)) return true;
  out.clear();
  return false;
}

bool QvNtfs::FindEntry(const QvRecord& folder, const std::u16string& name, QvNtfsEntry& out) {
  std::vector<QvNtfsEntry> entries;
  return IndexEntries(folder, entries) && PickEntry(entries, name, out);
}

// One pass remembers the first match in any case and stops at an exact one: asked for "readme", it
// prefers "readme" over an earlier "README". The winner is moved out, so the list must not be used
// for its names afterwards.
bool QvNtfs::PickEntry(std::vector<QvNtfsEntry>& entries, const std::u16string& name, QvNtfsEntry& out) {
  const std::u16string want = Upper(name);
  // The name as it is written wins over one that differs only in case (a POSIX-namespace sibling).
  QvNtfsEntry* found = nullptr;
  for (QvNtfsEntry& e : entries)
    if (e.name == name) {
      found = &e;
      break;
    } else if (found == nullptr && Upper(e.name) == want) {
      found = &e;
    }
  if (found == nullptr) return false;
  out = std::move(*found);
  return true;
}

bool QvNtfs::Resolve(const std::string& relative, QvRecord& out) {
  const std::vector<std::string> parts = Components(relative);
  std::vector<std::string> prefixes;
  // For "a/b/c" the prefixes are "a", "a/b" and "a/b/c". If "a/b" is known, known stops at 2 and
  // only "c" is looked up.
  for (const std::string& part : parts) prefixes.push_back(prefixes.empty() ? part : prefixes.back() + "/" + part);
  // From the longest prefix already known; the rest looked up component by component.
  size_t known = parts.size();
  auto it = folder_records_.end();
  while (known > 0 && (it = folder_records_.find(prefixes[known - 1])) == folder_records_.end()) --known;
  if (known == 0) {
    out = root_;
  } else {
    QvVDiskFailIf(!ParseFolder(it->second, out), kVdCorrupt);
  }
  for (size_t i = known; i < parts.size(); ++i) {
    QvNtfsEntry e;
    if (parts[i] == "." || parts[i] == "..") return false;
    std::vector<QvNtfsEntry> entries;
    QvVDiskFailIf(!IndexEntries(out, entries), kVdCorrupt);
    if (!PickEntry(entries, Utf16(parts[i]), e)) return false;
    // The directory bit in the index entry decides before the record is read, so a path that runs
    // through a file simply names no folder.
    if (e.key.size() < 0x3C || (Le(e.key.data() + 0x38, 4) & 0x10000000u) == 0) return false;
    QvRecord next;
    // A folder entry whose record does not parse: the folder cannot be read.
    QvVDiskFailIf(!ParseFolder(e.record, next), kVdCorrupt);
    out = std::move(next);
    // Remembered only after the record has parsed, and only for folders, so a later hit can skip
    // the name and directory checks.
    folder_records_.emplace(prefixes[i], e.record);
  }
  return true;
}

bool QvNtfs::FirstPathOf(uint64_t record, const std::string& path) {
  std::u16string key = Upper(Utf16(!path.empty() && (path[0] == '/' || path[0] == '\\') ? path.substr(1) : path));
  // emplace leaves an existing path in place and returns it. If record 40 was first asked for as
  // "Docs", "docs" is accepted again, while "other/docs" is refused.
  auto [it, added] = folder_paths_.emplace(record & 0xFFFFFFFFFFFFull, key);
  return added || it->second == key;
}

// Builds the whole listing at once, so the folder object needs neither the volume nor the index
// afterwards. A corrupt index raises an error before any entry is handed out.
std::unique_ptr<QvVFileFolder> QvNtfs::MakeFolder(const QvRecord& record, const std::string& path) {
  std::vector<QvNtfsEntry> index;
  QvVDiskFailIf(!IndexEntries(record, index), kVdCorrupt);
  std::vector<QvVFileInfo> entries;
  entries.reserve(index.size());
  // Paths are joined as wide strings; only a folder's is also kept in UTF-8.
  std::wstring full = path.empty() ? std::wstring() : QvLib::FidString(path.c_str()).ToWstring() + L"/";
  const size_t stem = full.size();
  for (const QvNtfsEntry& e : index) {
    QvVFileInfo info;
    if (!QvNtfsEntryToFileInfo(e, info, times_)) continue;
    // One buffer serves all entries: it is cut back to the folder prefix, such as "docs/", before
    // each name is appended.
    full.resize(stem);
    full.append(info.name.c_str(), info.name.Length());
    info.path = QvLib::FidString(full);
    info.relative = info.path;
    // A sub-folder of a plain name is found again without a lookup in this index.
    if (info.attributes.Directory()) {
      const std::string name = info.name.Utf8();
      // Resolve splits at both separators and refuses dot names; a remembered path containing one
      // of these would bypass that or stand for a different folder.
      if (name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos)
        folder_records_.emplace(path.empty() ? name : path + "/" + name, e.record);
    }
    entries.push_back(std::move(info));
  }
  return std::make_unique<QvNtfsFolder>(std::move(entries));
}

std::unique_ptr<QvVFileFolder> QvNtfs::GetRootFolder() { return MakeFolder(root_, ""); }

std::unique_ptr<QvVFileFolder> QvNtfs::GetFileFolder(const QvLib::FidString& relative) {
  std::string rel = relative.Utf8() ? relative.Utf8() : "";
  QvRecord record;
  // The path is resolved first because the check for a single path goes by record number, and
  // several paths may lead to the same record.
  if (!Resolve(rel, record) || !FirstPathOf(record.number, rel)) return nullptr;
  std::string path;
  // Rebuilt from its components, so a path asked for as "/docs//x" lists its entries below
  // "docs/x".
  for (const std::string& c : Components(rel)) path += (path.empty() ? "" : "/") + c;
  return MakeFolder(record, path);
}

// Errors raised while resolving or parsing end in null here, unlike in the folder calls, so one
// unreadable file need not stop the caller.
std::unique_ptr<QvVFileIO> QvNtfs::GetFileIO(const QvVFileInfo& entry) {
  try {
    if (entry.attributes.Directory() || entry.encrypted) return nullptr;
    // An entry of a listing names its record: no lookup by path.
    if (entry.record != UINT64_MAX) return OpenRecord(entry.record, entry);
    const std::string path = entry.path.Utf8() ? entry.path.Utf8() : "";
    std::vector<std::string> parts = Components(path);
    if (parts.empty()) return nullptr;
    const std::string name = parts.back();
    parts.pop_back();
    std::string folder;
    for (const std::string& c : parts) folder += (folder.empty() ? "" : "/") + c;
    if (!cached_ || cached_folder_ != folder) {
      // Cleared before the rebuild, so a failure on the way cannot leave a partly filled list that
      // passes for the folder's contents.
      cached_ = false;
      QvRecord dir;
      if (!Resolve(folder, dir)) return nullptr;
      cached_entries_.clear();
      std::vector<QvNtfsEntry> index;
      if (!IndexEntries(dir, index)) return nullptr;
      for (QvNtfsEntry& e : index) {
        std::u16string key = Upper(e.name);
        cached_entries_.emplace_back(std::move(key), std::move(e));
      }
      // The stable sort keeps index order among names that differ only in case, so the fallback is
      // the first of them, as in PickEntry.
      std::stable_sort(cached_entries_.begin(), cached_entries_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      cached_folder_ = folder;
      cached_ = true;
    }
    const std::u16string exact = Utf16(name);
    const std::u16string want = Upper(exact);
    auto it = std::lower_bound(cached_entries_.begin(), cached_entries_.end(), want,
                               [](const auto& a, const std::u16string& w) { return a.first < w; });
    if (it == cached_entries_.end() || it->first != want) return nullptr;
    // Of names that differ only in case, the one written as asked.
    for (auto same = it; same != cached_entries_.end() && same->first == want; ++same)
      if (same->second.name == exact) {
        it = same;
        break;
      }
    return OpenRecord(it->second.record, entry);
  } catch (const QvLib::QvError&) {
    return nullptr;
  }
}

std::unique_ptr<QvVFileIO> QvNtfs::OpenRecord(uint64_t record, const QvVFileInfo& entry) {
  QvRecord file;
  if (!volume_->ParseRecord(record, file, {kAttrData})) return nullptr;
  const QvAttr* si = file.Find(kAttrStdInfo);
  // The record's own flags are checked as well, because an entry looked up by path may not carry
  // the encrypted mark. The length test covers the four bytes at 0x20.
  if (si != nullptr && si->value.size() >= 0x24 && (Le(si->value.data() + 0x20, 4) & 0x4000) != 0) return nullptr;
  return std::make_unique<QvNtfsFileIO>(*volume_, entry, std::move(file));
}

bool QvNtfsFolder::GetNext(QvVFileInfo& entry) {
  if (next_ >= entries_.size()) return false;
  entry = entries_[next_++];
  return true;
}

// The volume is held by reference and belongs to the file system, so a reader must not outlive the
// QvNtfs that made it.
QvNtfsFileIO::QvNtfsFileIO(QvNtfsVolume& volume, QvVFileInfo info, QvRecord record)
    : volume_(volume), info_(std::move(info)), record_(std::move(record)) {}

bool QvNtfsFileIO::Open() {
  stream_ = volume_.LoadStream(record_, kAttrData, u"");
  position_ = 0;
  unit_index_ = 0;
  unit_at_ = unit_len_ = 0;
  // Resident data lies in the record itself and is stored plain even when the file is marked
  // compressed.
  compressed_ = info_.compressed && !stream_.resident;
  open_ = stream_.usable;
  return open_;
}

bool QvNtfsFileIO::Close() {
  open_ = false;
  stream_ = QvStream();
  unit_.clear();
  input_.clear();
  return true;
}

// Adds up how far each run overlaps the unit's 16 clusters; a negative lcn marks a hole and does
// not count. Unit 1 covers clusters 16 to 31, so a run of 10 from cluster 10 adds 4. The first
// check keeps the cluster numbers within 64 signed bits.
uint64_t QvNtfsFileIO::RealClusters(uint64_t unit) const {
  if (unit > uint64_t(INT64_MAX / 16) - 1) return 0;
  const int64_t first = int64_t(unit * 16), end = first + 16;
  uint64_t real = 0;
  for (const QvRun& r : stream_.runs) {
    const int64_t lo = std::max(first, r.vcn), hi = std::min<int64_t>(end, r.vcn + int64_t(r.count));
    if (r.lcn >= 0 && hi > lo) real += uint64_t(hi - lo);
  }
  return real;
}

// The next compression unit: its real clusters over all runs decide how it is stored.
bool QvNtfsFileIO::NextUnit() {
  const uint64_t cluster = volume_.ClusterSize();
  const uint64_t unit_bytes = 16 * cluster;
  const uint64_t real = RealClusters(unit_index_);
  // Zero-filled first, so a unit without real clusters needs no further work and reads as zeros.
  unit_.assign(unit_bytes, 0);
  const uint64_t at = unit_index_ * unit_bytes;
  // The last unit may be partial: with 4096-byte clusters and 70000 bytes of data, unit 1 starts
  // at 65536 and offers 4464 bytes.
  const uint64_t readable = stream_.data_size > at ? std::min(unit_bytes, stream_.data_size - at) : 0;
  if (real > 0 && real < 16) {
    // Compressed: the real clusters hold LZNT1 chunks; they lie at the unit's start by VCN.
    QvStream raw = stream_;
    // The sizes are lifted on a copy because compressed bytes fill whole clusters and are not
    // measured by the file's logical size. With 5 real clusters of 4096 bytes, 20480 bytes are
    // read and decoded into a 65536-byte unit.
    raw.data_size = raw.initialized = UINT64_MAX / 2;
    input_.resize(real * cluster);
    if (!volume_.ReadStream(raw, at, input_.data(), input_.size())) return false;
    if (!QvLznt1DecodeUnit(input_.data(), input_.size(), unit_.data(), unit_.size())) return false;
  } else if (real == 16) {
    if (readable > 0 && !volume_.ReadStream(stream_, at, unit_.data(), readable)) return false;
  }
  unit_at_ = 0;
  unit_len_ = size_t(readable);
  ++unit_index_;
  return true;
}

int64_t QvNtfsFileIO::SendTo(int out, uint32_t length) {
  if (!open_) return -1;
  // This code tells the caller to use Read instead; the position has not moved, so nothing is lost
  // or repeated.
  if (compressed_ || stream_.resident) return kVdNotInPlace;
  if (position_ >= stream_.data_size) return 0;
  int in = -1;
  uint64_t at = 0;
  const uint64_t n = volume_.LocateStream(stream_, position_, length, in, at);
  if (n == 0 || in < 0 || at > uint64_t(INT64_MAX) - n) return kVdNotInPlace;
  // The kernel copies from the image's cached pages to the target without a pass through a buffer.
  off_t from = off_t(at);
  uint64_t done = 0;
  while (done < n) {
    const ssize_t sent = ::sendfile(out, in, &from, size_t(n - done));
    if (sent < 0 && errno == EINTR) continue;
    // Falling back is allowed only while nothing has been sent. After a partial copy Read would
    // start at the old position and write those bytes twice.
    if (sent < 0 && done == 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) return kVdNotInPlace;
    if (sent <= 0) return -1;  // an error, or an image file shorter than its tables say
    done += uint64_t(sent);
  }
  position_ += n;
  return int64_t(n);
}

uint64_t QvNtfsFileIO::SkipHole(uint64_t length) {
  if (!open_ || stream_.resident || position_ >= stream_.data_size) return 0;
  if (!compressed_) {
    const uint64_t n = volume_.HoleLength(stream_, position_, length);
    position_ += n;
    return n;
  }
  // Only from a unit's start: the unit before is read out.
  const uint64_t unit_bytes = 16 * uint64_t(volume_.ClusterSize());
  // Bytes of the current unit still waiting in the buffer must be read first, or they would be
  // skipped along with the hole.
  if (unit_at_ < unit_len_ || position_ != unit_index_ * unit_bytes) return 0;
  uint64_t n = 0;
  while (position_ < stream_.data_size && RealClusters(unit_index_) == 0) {
    const uint64_t take = std::min(unit_bytes, stream_.data_size - position_);
    // Units are skipped whole or not at all: for a length of 100000 and units of 65536 bytes, one
    // is skipped and the second no longer fits.
    if (take > length - n) break;
    n += take;
    position_ += take;
    ++unit_index_;
  }
  // Marks the buffer as used up, so the next Read loads the unit at the new index.
  unit_at_ = unit_len_ = 0;
  return n;
}

int64_t QvNtfsFileIO::Read(void* buffer, uint32_t length) {
  if (!open_) return -1;
  if (position_ >= stream_.data_size) return 0;
  const uint64_t n = std::min<uint64_t>(length, stream_.data_size - position_);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  try {
    if (!compressed_) {
      if (!volume_.ReadStream(stream_, position_, out, n, length)) return -1;
    } else {
      for (uint64_t done = 0; done < n;) {
        if (unit_at_ >= unit_len_ && !NextUnit()) return -1;
        // A unit that offers no bytes would keep this loop from advancing, so it counts as an
        // error.
        if (unit_len_ == 0) return -1;
        const size_t take = size_t(std::min<uint64_t>(n - done, unit_len_ - unit_at_));
        std::memcpy(out + done, unit_.data() + unit_at_, take);
        unit_at_ += take;
        done += take;
      }
    }
  } catch (const QvLib::QvError&) {
    return -1;
  }
  position_ += n;
  return int64_t(n);
}

}  // namespace VDiskLib
