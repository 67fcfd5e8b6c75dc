// Descriptor tokenizer, extent lines and section readers.
#include "QvArcLib/VDisk/QvVmdkDescriptor.h"

#include <stdexcept>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "QvLib/QvFileIO.h"

namespace VDiskLib {

namespace {

// Reads a VMDK text descriptor in a single forward pass. QvStrParser cuts the text into lines and,
// for lines that matter, into fields; QvDescriptorFile then runs its section readers in a fixed
// order over one shared line index. Each reader leaves the index on the marker line that the next
// one expects, so the sections cannot be reordered. Malformed or out-of-range input throws, and
// the object then keeps whatever was filled in before the failure.
constexpr uint64_t kMax54 = (uint64_t{1} << 54) - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }
bool Same(std::string_view a, std::string_view b) { return QvStrParser::Compare(a, b) == 0; }

// Drops folders in either slash style, so "C:\vm/disk.vmdk" gives "disk.vmdk". A name ending in a
// slash gives an empty string.
std::string LastComponent(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Throws std::invalid_argument, not one of the kVd codes, when the text does not start with a
// digit of the base.
uint64_t Number(const std::string& text, int base) {
  uint64_t v = 0;
  if (QvStrParser::ToInteger(text, base, v) == 0) throw std::invalid_argument("not a number");
  return v;
}

// The key and value of a line, false for a line of fewer than two fields.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  QvStrParser f(line, QvStrParser::kFields);
  return f.Count() >= 2 && f.GetElement(0, key) && f.GetElement(1, value);
}

std::string Line(const QvStrParser& lines, size_t i) {
  std::string s;
  QvVDiskFailIf(!lines.GetElement(i, s), kVdCorrupt);
  return s;
}

}  // namespace

// Replaces the elements with those of text, up to its first zero byte, so zero padding after a
// descriptor is ignored.
void QvStrParser::Parse(std::string_view text, Kind kind) {
  elements_.clear();
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (kind == kWhole) {
    elements_.emplace_back(text);
    return;
  }
  size_t i = 0;
  while (i < text.size() && (IsSpace(text[i]) || text[i] == '=')) ++i;
  if (kind == kLines) {
    while (i < text.size()) {
      size_t end = i;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      // Trailing blanks and equals signs are cut, so a marker line followed by spaces still
      // compares equal.
      size_t cut = end;
      while (cut > i && (IsBlank(text[cut - 1]) || text[cut - 1] == '=')) --cut;
      elements_.emplace_back(text.substr(i, cut - i));
      if (end < text.size()) {
        const char c = text[end++];
        // Two different break characters in a row count as one line end, two equal ones as two. So
        // "a\r\n\r\nb" gives "a", an empty line and "b".
        if (end < text.size() && (text[end] == '\r' || text[end] == '\n') && text[end] != c) ++end;
      }
      i = end;
    }
    return;
  }
  while (i < text.size()) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '=')) ++i;
    if (i >= text.size()) break;
    std::string field;
    // Quotes keep blanks and equals signs inside a field and may enclose an empty one. A missing
    // closing quote lets the field run to the end of the text.
    if (text[i] == '"' || text[i] == '\'') {
      const char q = text[i++];
      while (i < text.size() && text[i] != q) field.push_back(text[i++]);
      if (i < text.size()) ++i;
    } else {
      while (i < text.size() && !IsSpace(text[i]) && text[i] != '=') field.push_back(text[i++]);
    }
    elements_.push_back(std::move(field));
  }
}

bool QvStrParser::GetElement(size_t index, std::string& out) const {
  if (index >= elements_.size()) return false;
  out = elements_[index];
  return true;
}

// Ignores case for ASCII letters. The shorter text sorts first whatever its letters, so "b" comes
// before "aa"; this suits equality tests, not alphabetical order.
int QvStrParser::Compare(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (low(a[i]) != low(b[i])) return low(a[i]) < low(b[i]) ? -1 : 1;
  }
  return 0;
}

// Returns how many characters were used, a 0x prefix included, and stops at the first that is not
// a digit. Without digits, as in "0x" alone, it returns 0 and leaves value untouched.
size_t QvStrParser::ToInteger(std::string_view text, int base, uint64_t& value) {
  size_t i = 0;
  if (base == 16 && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
  const size_t start = i;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    int d;
    const char c = text[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // Saturates instead of wrapping, so an overlong number still fails the callers' upper limits.
    v = (v > (UINT64_MAX - d) / uint64_t(base)) ? UINT64_MAX : v * base + d;
  }
  if (i == start) return 0;
  value = v;
  return i;
}

// Several spellings share one type, and an unknown name gives kVmdkNone instead of an error.
VmdkDiskType QvVmdkDiskTypeOf(std::string_view n) {
  static const struct { const char* name; VmdkDiskType type; } kTypes[] = {
      {"custom", kVmdkCustom}, {"monolithicSparse", kVmdkMonolithicSparse},
      {"monolithicFlat", kVmdkMonolithicFlat}, {"2GbMaxExtentSparse", kVmdk2GbSparse},
      {"twoGbMaxExtentSparse", kVmdk2GbSparse}, {"2GbMaxExtentFlat", kVmdk2GbFlat},
      {"twoGbMaxExtentFlat", kVmdk2GbFlat}, {"fullDevice", kVmdkFullDevice},
      {"partitionedDevice", kVmdkPartitionedDevice}, {"vmfs", kVmdkVmfs},
      {"vmfsPreallocated", kVmdkVmfsPreallocated}, {"vmfsEagerZeroedThick", kVmdkVmfsEagerZeroedThick},
      {"vmfsThin", kVmdkVmfsThin}, {"vmfsSparse", kVmdkVmfsSparse}, {"vmfsRDM", kVmdkVmfsRdm},
      {"vmfsRawDeviceMap", kVmdkVmfsRdm}, {"vmfsRDMP", kVmdkVmfsRdmp},
      {"vmfsPassthroughRawDeviceMap", kVmdkVmfsRdmp}, {"vmfsRaw", kVmdkVmfsRaw},
      {"streamOptimized", kVmdkStreamOptimized}};
  for (const auto& t : kTypes)
    if (Same(n, t.name)) return t.type;
  return kVmdkNone;
}

// The fields are access, sector count, kind, file name and start sector. RW 2048 FLAT "a.vmdk" 128
// gives a size of 1048576 and an offset of 65536 bytes.
void QvExtentDescriptor::Read(std::string_view line) {
  Reset();
  QvStrParser f(line, QvStrParser::kFields);
  std::string s;
  QvVDiskFailIf(!f.GetElement(0, s), kVdCorrupt);
  if (Same(s, "NOACCESS")) access = kAccessNoAccess;
  else if (Same(s, "RDONLY")) access = kAccessReadOnly;
  else if (Same(s, "RW")) access = kAccessReadWrite;
  else QvVDiskFail(kVdUnsupported);

  QvVDiskFailIf(!f.GetElement(1, s), kVdCorrupt);
  const uint64_t sectors = Number(s, 10);
  // With at most 2^54 - 1 sectors, the byte size stays at or below 2^63 - 512 and fits a signed
  // 64-bit offset.
  QvVDiskFailIf(sectors > kMax54, kVdUnsupported);
  size = sectors * 512;

  QvVDiskFailIf(!f.GetElement(2, s), kVdCorrupt);
  static const struct { const char* name; VmdkExtentKind kind; } kKinds[] = {
      {"FLAT", kExtentFlat}, {"SPARSE", kExtentSparse}, {"VMFS", kExtentVmfs},
      {"VMFSSPARSE", kExtentVmfsSparse}, {"VMFSRAW", kExtentVmfsRaw}, {"VMFSRDM", kExtentVmfsRdm},
      {"ZERO", kExtentZero}};
  for (const auto& k : kKinds)
    if (Same(s, k.name)) kind = k.kind;
  QvVDiskFailIf(kind == kExtentNone, kVdCorrupt);

  if (f.GetElement(3, s)) file = LastComponent(s);
  // A ZERO extent may go without a file; for other kinds a missing name, or one that ends in a
  // slash, is refused.
  QvVDiskFailIf(file.empty() && kind != kExtentZero, kVdCorrupt);
  if (f.GetElement(4, s)) {
    const uint64_t at = Number(s, 10);
    QvVDiskFailIf(at > kMax54, kVdUnsupported);
    offset = at * 512;
  }
  QvVDiskFailIf(offset >= size, kVdCorrupt);
}

// Finds the signature line, letting empty lines and other lines that start with # come before it.
// Any other line ends the search, and index is set only on success.
bool ReadSignature(const QvStrParser& lines, size_t& index) {
  std::string s;
  for (size_t i = 0; lines.GetElement(i, s); ++i) {
    if (s.empty()) continue;
    if (Same(s, "# Disk DescriptorFile")) {
      index = i;
      return true;
    }
    if (s[0] != '#') return false;
  }
  return false;
}

bool QvDescriptorFile::CheckSignature(std::string_view text) {
  size_t i = 0;
  return ReadSignature(QvStrParser(text, QvStrParser::kLines), i);
}

void QvDescriptorFile::Reset() { *this = QvDescriptorFile(); }

void QvDescriptorFile::Read(QvLib::QvFileIO& file, uint64_t size, uint64_t offset) {
  // The size limit is checked before the text is allocated, so a huge size from the caller costs
  // no memory.
  QvVDiskFailIf(size > 65536 || offset > static_cast<uint64_t>(INT64_MAX), kVdUnsupported);
  std::string text(size, '\0');
  QvVDiskFailIf(ReadFromFileOffset(file, static_cast<int64_t>(offset), text.data(),
                                   static_cast<uint32_t>(size)) != static_cast<int64_t>(size),
                kVdReadFailed);
  ReadString(text);
}

void QvDescriptorFile::ReadString(std::string_view text) {
  Reset();
  QvStrParser lines(text, QvStrParser::kLines);
  size_t i = 0;
  QvVDiskFailIf(!ReadSignature(lines, i), kVdReadFailed);
  ReadHeader(lines, i);
  ReadExtents(lines, i);
  ReadChangeTrackingFile(lines, i);
  ReadDiskDatabase(lines, i);
}

// Starts on the signature line, whose first field matches no key and is skipped like any unknown
// one. A repeated key overwrites the earlier value.
void QvDescriptorFile::ReadHeader(const QvStrParser& lines, size_t& i) {
  for (; i < lines.Count(); ++i) {
    const std::string line = Line(lines, i);
    if (Same(line, "# Extent description")) return;
    std::string key, value;
    // A key without a value, such as "CID=", has one field and is passed over.
    if (line.empty() || !KeyValue(line, key, value)) continue;
    if (Same(key, "version")) {
      const uint64_t v = Number(value, 10);
      QvVDiskFailIf(v > 0x7FFFFFFF, kVdUnsupported);
      version = static_cast<uint32_t>(v);
    } else if (Same(key, "CID")) {
      const uint64_t v = Number(value, 16);
      QvVDiskFailIf(v > 0xFFFFFFFF, kVdUnsupported);
      cid = static_cast<uint32_t>(v);
    } else if (Same(key, "parentCID")) {
      const uint64_t v = Number(value, 16);
      QvVDiskFailIf(v > 0xFFFFFFFF, kVdUnsupported);
      parent_cid = static_cast<uint32_t>(v);
      // Records that the key was there; the value itself, even ffffffff, is not judged here.
      has_parent = true;
    } else if (Same(key, "createType")) {
      disk_type = QvVmdkDiskTypeOf(value);
    } else if (Same(key, "parentFileNameHint")) {
      parent_hint = LastComponent(value);
    }
  }
}

// Running out of lines ends the loop without an error here; ReadDiskDatabase then fails because
// its marker is missing.
void QvDescriptorFile::ReadExtents(const QvStrParser& lines, size_t& i) {
  QvVDiskFailIf(i >= lines.Count(), kVdCorrupt);
  QvVDiskFailIf(!Same(Line(lines, i), "# Extent description"), kVdUnsupported);
  for (++i; i < lines.Count(); ++i) {
    const std::string line = Line(lines, i);
    if (Same(line, "# The Disk Data Base") || Same(line, "# Change Tracking File")) return;
    if (line.empty()) continue;
    QvVDiskFailIf(extents.size() >= 4096, kVdUnsupported);
    QvExtentDescriptor e;
    e.Read(line);
    extents.push_back(std::move(e));
  }
}

// The section is optional: without its marker the index stays put. Its lines are skipped unread.
void QvDescriptorFile::ReadChangeTrackingFile(const QvStrParser& lines, size_t& i) {
  if (i >= lines.Count() || !Same(Line(lines, i), "# Change Tracking File")) return;
  for (++i; i < lines.Count(); ++i)
    if (Same(Line(lines, i), "# The Disk Data Base")) return;
}

void QvDescriptorFile::ReadDiskDatabase(const QvStrParser& lines, size_t& i) {
  QvVDiskFailIf(i >= lines.Count(), kVdCorrupt);
  QvVDiskFailIf(!Same(Line(lines, i), "# The Disk Data Base"), kVdUnsupported);
  // The marker is required, but the entries below it are not read.
  i = lines.Count();
}

}  // namespace VDiskLib
