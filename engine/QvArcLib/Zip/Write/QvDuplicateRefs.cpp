// Finding identical members by key, then by comparing their compressed bytes block by block, and
// keeping references and referents consistent across a change.
#include "QvArcLib/Zip/Write/QvDuplicateRefs.h"

#include <cstring>
#include <memory>

#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {
// Finds members with equal compressed data and keeps the UUID links between references and their
// referents valid. Register and DuplicateFileExists fill finder_, a key lookup whose hits are
// confirmed by comparing bytes. HandleAnyFileReferences rebuilds used_ from the members, so UUIDs
// taken earlier are forgotten and it belongs before NewUnusedUuid. ZipDoubleCheckFileReferences
// stands apart and only inspects.
constexpr size_t kCompareBlock = 1 << 20;

bool IsReference(const QvZipEntry& e) { return e.EffectiveMethod() == kZipMethodReference; }

// Without a host the message is dropped, but the throw still happens.
[[noreturn]] void Inconsistent(QvZipHost* host, int message) {
  if (host) host->PostZipMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(message, QvLib::kLibraryArchive));
  throw QvLib::QvFatalError(271);
}
}  // namespace

QvZipDupFinder ZipDupKeyOf(const QvZipEntry& e) {
  QvZipDupFinder k;
  k.crc = e.central.crc32;
  k.compressedSize = e.compressedSize;
  k.uncompressedSize = e.uncompressedSize;
  k.method = static_cast<int>(e.EffectiveMethod());
  return k;
}

QvUuidKey ZipUuidKey(const QvLib::QvUUID& id) {
  QvUuidKey k;
  id.StoredBytes(k.data());
  return k;
}

void QvZipDuplicateRefs::Register(QvZipEntry* member) {
  // A reference carries no compressed data of its own, so it can't serve as a candidate.
  if (!member || IsReference(*member)) return;
  finder_.emplace(ZipDupKeyOf(*member), member);
}

bool QvZipDuplicateRefs::FilesAreReallyIdentical(const QvZipEntry& fresh, const QvZipEntry& candidate) {
  // Only the candidate's size sets the length; DuplicateFileExists passes pairs whose key, and so
  // whose compressed size, is equal.
  int64_t left = candidate.compressedSize;
  if (left < 1) return true;
  std::unique_ptr<char[]> a(new char[kCompareBlock]), b(new char[kCompareBlock]);
  int64_t at = 0;
  for (int blocks = 1; left > 0; ++blocks) {
    size_t n = static_cast<size_t>(std::min<int64_t>(left, kCompareBlock));
    if (!reader_(fresh, at, a.get(), n) || !reader_(candidate, at, b.get(), n)) throw QvLib::QvSevereError(12);
    if (std::memcmp(a.get(), b.get(), n) != 0) return false;
    at += static_cast<int64_t>(n);
    left -= static_cast<int64_t>(n);
    // With 1 MiB blocks, the abort callback is asked once per 25 MiB compared.
    if (blocks % 25 == 0 && aborted && aborted()) throw QvLib::QvFatalError(8);
  }
  return true;
}

QvZipEntry* QvZipDuplicateRefs::DuplicateFileExists(QvZipEntry& fresh, QvLib::QvUUID& uuidOut) {
  uuidOut.SetNil();
  // A member of 4095 bytes is neither matched nor registered, one of 4096 is.
  if (fresh.uncompressedSize < kZipDupMinimumSize) return nullptr;
  QvZipDupFinder key = ZipDupKeyOf(fresh);
  // The first pass tries candidates that already have a UUID, the second those without one. A hit
  // in the second pass leaves uuidOut nil, which tells the caller that the referent still needs a
  // UUID.
  auto [first, last] = finder_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second->uuid.IsNil() || it->second == &fresh) continue;
    if (FilesAreReallyIdentical(fresh, *it->second)) {
      uuidOut = it->second->uuid;
      return it->second;
    }
  }
  for (auto it = first; it != last; ++it) {
    if (!it->second->uuid.IsNil() || it->second == &fresh) continue;
    if (FilesAreReallyIdentical(fresh, *it->second)) return it->second;
  }
  // A matched member isn't registered, so later duplicates find the same referent and not a
  // reference to it.
  finder_.emplace(key, &fresh);
  return nullptr;
}

// The insert tests and takes the UUID in one step, so asking twice about a new one gives false,
// then true.
bool QvZipDuplicateRefs::UuidIsAlreadyUsed(const QvLib::QvUUID& id) { return !used_.insert(ZipUuidKey(id)).second; }

QvLib::QvUUID QvZipDuplicateRefs::NewUnusedUuid() {
  QvLib::QvUUID id;
  do {
    if (!id.New()) throw QvLib::QvFatalError(236);
  } while (UuidIsAlreadyUsed(id));
  return id;
}

void QvZipDuplicateRefs::HandleAnyFileReferences(std::vector<QvZipEntry*>& members, const std::vector<bool>& process,
                                                 std::vector<std::pair<QvZipEntry*, QvZipEntry*>>* takeovers) {
  used_.clear();
  std::map<QvUuidKey, size_t> referent;
  std::map<QvUuidKey, std::vector<size_t>> references;
  for (size_t i = 0; i < members.size(); ++i) {
    QvZipEntry& e = *members[i];
    if (e.uuid.IsNil()) continue;
    QvUuidKey k = ZipUuidKey(e.uuid);
    if (IsReference(e))
      references[k].push_back(i);
    else
      referent.emplace(k, i);
  }
  // Only referents seed the set. References whose UUID has no referent are left untouched by the
  // loop below.
  for (const auto& [k, idx] : referent) used_.insert(k);
  auto marked = [&](size_t i) { return i < process.size() && process[i]; };
  for (auto& [k, ri] : referent) {
    QvZipEntry& owner = *members[ri];
    std::vector<size_t> refs;
    for (size_t i : references[k]) {
      QvZipEntry& r = *members[i];
      if (marked(i)) {
        // Replaced or deleted: no longer a reference.
        r.central.method = owner.central.method;
        r.RemoveUuidExtraData();
        continue;
      }
      refs.push_back(i);
    }
    // A UUID only serves to be pointed at, so it is given up when no unmarked reference remains.
    if (refs.empty()) {
      used_.erase(k);
      owner.RemoveUuidExtraData();
      continue;
    }
    if (marked(ri)) {
      // If referent 0 is marked and members 3 and 5 refer to it, member 3 takes over its method,
      // size and CRC. Member 5 needs no change because member 3 keeps the same UUID. A sole heir
      // has nobody pointing at it and drops the UUID.
      QvZipEntry& heir = *members[refs.front()];
      heir.central.method = owner.central.method;
      heir.compressedSize = owner.compressedSize;
      heir.central.crc32 = owner.central.crc32;
      if (takeovers) takeovers->emplace_back(&heir, &owner);
      if (refs.size() == 1) {
        used_.erase(k);
        heir.RemoveUuidExtraData();
      }
    }
  }
}

void ZipDoubleCheckFileReferences(const std::vector<QvZipEntry*>& members, QvZipHost* host) {
  std::map<QvUuidKey, const QvZipEntry*> referent;
  std::multimap<QvUuidKey, const QvZipEntry*> references;
  for (const QvZipEntry* e : members) {
    if (e->uuid.IsNil()) continue;
    QvUuidKey k = ZipUuidKey(e->uuid);
    // A member is taken as a reference by its method or by the SHA-1 that follows its local header.
    if (IsReference(*e) || e->digest.type == QvLib::kQvDigestSha1)
      references.emplace(k, e);
    else
      referent.emplace(k, e);
  }
  const QvZipEntry* previous = nullptr;
  QvUuidKey previousKey{};
  for (const auto& [k, ref] : references) {
    auto it = referent.find(k);
    if (it == referent.end()) Inconsistent(host, 2203);
    if (IsReference(*it->second) || !IsReference(*ref)) Inconsistent(host, 2204);
    if (ref->digest.type != QvLib::kQvDigestSha1) Inconsistent(host, 2205);
    // The multimap keeps equal UUIDs side by side, so comparing neighbours covers all references
    // of one referent.
    if (previous && previousKey == k && !QvLib::DigestValuesAreEqual(previous->digest, ref->digest))
      Inconsistent(host, 2206);
    previous = ref;
    previousKey = k;
  }
}

}  // namespace QvArcLib
