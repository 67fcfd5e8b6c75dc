// The text descriptor of a VMDK image: its tokenizer, the extent lines and the descriptor as parsed.
//
// A descriptor is a file of its own or text embedded in a hosted sparse extent. Its lines run: comment
// lines up to "# Disk DescriptorFile"; key = value lines (version, encoding, CID, parentCID, createType,
// parentFileNameHint); "# Extent description" and one line per extent (access, size in sectors, kind,
// file name, offset); an optional "# Change Tracking File" section; "# The Disk Data Base" and its
// keys, of which nothing is kept. Keys and words compare without letter case. A numeric field that does
// not start with a digit throws std::invalid_argument, which callers report as an unknown failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QvLib {
class QvFileIO;
}

namespace VDiskLib {

enum VmdkDiskType : int {
  kVmdkNone = 0, kVmdkCustom = 1, kVmdkMonolithicSparse = 2, kVmdkMonolithicFlat = 3,
  kVmdk2GbSparse = 4, kVmdk2GbFlat = 5, kVmdkFullDevice = 6, kVmdkPartitionedDevice = 7,
  kVmdkVmfs = 8, kVmdkVmfsPreallocated = 9, kVmdkVmfsEagerZeroedThick = 10, kVmdkVmfsThin = 11,
  kVmdkVmfsSparse = 12, kVmdkVmfsRdm = 13, kVmdkVmfsRdmp = 14, kVmdkVmfsRaw = 15,
  kVmdkStreamOptimized = 16,
};

enum VmdkExtentKind : int {
  kExtentNone = 0, kExtentFlat = 1, kExtentSparse = 2, kExtentVmfs = 3, kExtentVmfsSparse = 4,
  kExtentVmfsRaw = 5, kExtentVmfsRdm = 6, kExtentZero = 7,
};

enum VmdkAccess : int { kAccessNone = 0, kAccessNoAccess = 1, kAccessReadOnly = 2, kAccessReadWrite = 3 };

// Cuts text into lines (kind 1), fields (kind 2) or keeps it whole (kind 0).
class QvStrParser {
 public:
  enum Kind { kWhole = 0, kLines = 1, kFields = 2 };
  QvStrParser() = default;
  QvStrParser(std::string_view text, Kind kind) { Parse(text, kind); }
  void Parse(std::string_view text, Kind kind);
  size_t Count() const { return elements_.size(); }
  bool GetElement(size_t index, std::string& out) const;
  // 0 when equal ignoring ASCII letter case.
  static int Compare(std::string_view a, std::string_view b);
  // An unsigned conversion in base 10 or 16 (saturating at the top); the characters used.
  static size_t ToInteger(std::string_view text, int base, uint64_t& value);

 private:
  std::vector<std::string> elements_;
};

struct QvExtentDescriptor {
  VmdkExtentKind kind = kExtentNone;
  VmdkAccess access = kAccessNone;
  uint64_t offset = 0;  // bytes
  uint64_t size = 0;    // bytes
  std::string file;     // the last path component
  void Read(std::string_view line);
  void Reset() { *this = QvExtentDescriptor(); }
};

class QvDescriptorFile {
 public:
  // Reads size bytes at offset of the file and parses them (a failed read is 14).
  void Read(QvLib::QvFileIO& file, uint64_t size, uint64_t offset);
  void ReadString(std::string_view text);
  // Whether the signature line is among the text's lines, after comment lines only.
  static bool CheckSignature(std::string_view text);
  void Reset();

  uint32_t version = 0;
  uint32_t cid = 0;
  uint32_t parent_cid = 0;
  bool has_parent = false;
  VmdkDiskType disk_type = kVmdkNone;
  std::vector<QvExtentDescriptor> extents;
  std::string parent_hint;  // the last path component

 private:
  void ReadHeader(const QvStrParser& lines, size_t& i);
  void ReadExtents(const QvStrParser& lines, size_t& i);
  void ReadChangeTrackingFile(const QvStrParser& lines, size_t& i);
  void ReadDiskDatabase(const QvStrParser& lines, size_t& i);
};

// Finds the signature line: its index, or false (error 14 from a caller) when a non-comment line or
// the end comes first.
bool ReadSignature(const QvStrParser& lines, size_t& index);
VmdkDiskType QvVmdkDiskTypeOf(std::string_view name);

}  // namespace VDiskLib
