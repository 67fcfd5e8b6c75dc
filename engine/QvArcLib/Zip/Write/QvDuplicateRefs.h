// Duplicate-file references: a new member whose compressed data equals another member's is stored as
// a reference (method 92, the SHA-1 of its data instead of the data, and a 0x9903 field naming the UUID
// of the member that holds the data). QvZipDupFinder is the key members are compared under (CRC-32,
// sizes, real method); QvZipDuplicateRefs keeps the registered members, the UUIDs in use, finds an
// identical member for a new one, and keeps existing references valid when members are replaced or
// deleted. ZipDoubleCheckFileReferences is the consistency check of an existing archive's references.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "QvLib/QvUUID.h"

namespace QvArcLib {

class QvZipEntry;
class QvZipHost;

constexpr int64_t kZipDupMinimumSize = 4096;

struct QvZipDupFinder {
  uint32_t crc = 0;
  int64_t compressedSize = 0;
  int64_t uncompressedSize = 0;
  int method = 256;

  auto Tie() const { return std::tie(crc, compressedSize, uncompressedSize, method); }
  bool operator<(const QvZipDupFinder& o) const { return Tie() < o.Tie(); }
  bool operator<=(const QvZipDupFinder& o) const { return Tie() <= o.Tie(); }
  bool operator>(const QvZipDupFinder& o) const { return Tie() > o.Tie(); }
  bool operator>=(const QvZipDupFinder& o) const { return Tie() >= o.Tie(); }
  bool operator==(const QvZipDupFinder& o) const { return Tie() == o.Tie(); }
};

QvZipDupFinder ZipDupKeyOf(const QvZipEntry& e);

using QvUuidKey = std::array<uint8_t, 16>;
QvUuidKey ZipUuidKey(const QvLib::QvUUID& id);

class QvZipDuplicateRefs {
 public:
  // Reads n compressed-data bytes of member at offset (from the start of its data); false on failure.
  using DataReader = std::function<bool(const QvZipEntry& member, int64_t offset, void* buf, size_t n)>;

  explicit QvZipDuplicateRefs(DataReader reader) : reader_(std::move(reader)) {}

  // A kept old member (not itself a reference) that later new members may refer to.
  void Register(QvZipEntry* member);
  // The member whose data equals the new member's, preferring one that is already a referent (its
  // UUID goes to uuidOut), or null; a new member without a match is registered. Throws QvSevereError 12
  // on a failed read, 8 when aborted.
  QvZipEntry* DuplicateFileExists(QvZipEntry& fresh, QvLib::QvUUID& uuidOut);
  bool FilesAreReallyIdentical(const QvZipEntry& fresh, const QvZipEntry& candidate);
  // True when in use; otherwise it is taken and the answer is false.
  bool UuidIsAlreadyUsed(const QvLib::QvUUID& id);
  // A fresh random UUID not in use, now taken.
  QvLib::QvUUID NewUnusedUuid();

  // Before a change: every reference that will be replaced or deleted (process[i]) becomes an ordinary
  // member; a referent left without references loses its UUID; a referent that will be replaced or
  // deleted hands its data to its first remaining reference, which becomes the referent of the rest.
  // takeovers receives (new referent, old referent) pairs: the new referent's data is read where the
  // old referent's is.
  void HandleAnyFileReferences(std::vector<QvZipEntry*>& members, const std::vector<bool>& process,
                               std::vector<std::pair<QvZipEntry*, QvZipEntry*>>* takeovers = nullptr);

  const std::set<QvUuidKey>& UsedUuids() const { return used_; }
  std::function<bool()> aborted;

 private:
  DataReader reader_;
  std::multimap<QvZipDupFinder, QvZipEntry*> finder_;
  std::set<QvUuidKey> used_;
};

// Every reference must have a referent (2203), both methods must fit (2204), each reference needs a
// SHA-1 (2205) and references of one referent must agree on it (2206). A failed check posts its
// message at level 40 and throws QvFatalError 271.
void ZipDoubleCheckFileReferences(const std::vector<QvZipEntry*>& members, QvZipHost* host);

}  // namespace QvArcLib
