// Duplicate-file references: identical members found by key and data, small files never compared,
// UUIDs taken once, references kept valid when members are replaced or deleted, and the consistency
// check of an archive's references.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Write/QvDuplicateRefs.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;

namespace {

// Members with their compressed bytes (stored: the data itself).
struct Store {
  // Keyed by entry address. That works because each entry sits in its own heap block held by the
  // vector below, so its address stays the same when the vector grows.
  std::map<const QvZipEntry*, std::string> data;
  std::vector<std::unique_ptr<QvZipEntry>> owned;

  // The returned pointer is borrowed: the store keeps ownership, so entries live exactly as long
  // as the store.
  QvZipEntry* Add(const std::string& name, const std::string& bytes) {
    owned.push_back(std::make_unique<QvZipEntry>());
    QvZipEntry* e = owned.back().get();
    zipw::PrepareStored(*e, name, bytes);
    data[e] = bytes;
    return e;
  }
  // The returned function captures this store by pointer, so the store must outlive the object the
  // reader is handed to. An entry that did not come from Add makes the map lookup throw.
  QvZipDuplicateRefs::DataReader Reader() {
    return [this](const QvZipEntry& m, int64_t at, void* buf, size_t n) {
      const std::string& d = data.at(&m);
      // The negative test has to come first, since the cast would turn -1 into a huge value. A
      // read may end exactly at the last byte: with 10,000 bytes, offset 9,000 and length 1,000
      // pass, while length 1,001 fails.
      if (at < 0 || static_cast<size_t>(at) + n > d.size()) return false;
      std::memcpy(buf, d.data() + at, n);
      return true;
    };
  }
};

// Sixteen consecutive byte values starting at the seed: seed 10 gives 10 to 25. Equal seeds give
// equal ids, which is how the tests tie a reference to its referent.
QvLib::QvUUID Uuid(uint8_t seed) {
  uint8_t b[16];
  for (int i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(seed + i);
  QvLib::QvUUID u;
  u.SetFromStandardBytes(b);
  return u;
}

// Turns an entry into a reference: the id must equal the referent's, and the digest is 20 bytes,
// the length of SHA-1. The shared default byte makes references to one referent agree on their
// digest.
void MakeReference(QvZipEntry& e, const QvLib::QvUUID& id, uint8_t shaByte = 7) {
  e.central.method = kZipMethodReference;
  e.uuid = id;
  e.digest.type = QvLib::kQvDigestSha1;
  std::memset(e.digest.value, shaByte, 20);
}

}  // namespace

TEST(WriteDuplicateRefs, IdenticalDataIsFound) {
  Store s;
  std::string big = zipw::RandomBytes(10000, 1);
  QvZipDuplicateRefs refs(s.Reader());
  QvZipEntry* first = s.Add("a", big);
  QvZipEntry* second = s.Add("b", big);
  QvLib::QvUUID id;
  // A lookup that finds nothing registers the member itself, so the order matters: this call is
  // what lets the next one find it.
  EXPECT_EQ(refs.DuplicateFileExists(*first, id), nullptr);  // registered
  EXPECT_EQ(refs.DuplicateFileExists(*second, id), first);
  EXPECT_TRUE(id.IsNil());  // the referent has no UUID yet
  // Files below 4,096 bytes are never compared or registered.
  std::string small = zipw::RandomBytes(4095, 2);
  QvZipEntry* s1 = s.Add("s1", small);
  QvZipEntry* s2 = s.Add("s2", small);
  EXPECT_EQ(refs.DuplicateFileExists(*s1, id), nullptr);
  EXPECT_EQ(refs.DuplicateFileExists(*s2, id), nullptr);
  // Same key, different data: both stored in full.
  std::string other = big;
  // One flipped bit keeps the length equal but changes the real CRC, so the next lines copy the
  // first member's CRC back. Only comparing the bytes can then tell the two apart.
  other[5000] ^= 1;
  QvZipEntry* forged = s.Add("c", other);
  forged->central.crc32 = first->central.crc32;
  EXPECT_EQ(refs.DuplicateFileExists(*forged, id), nullptr);
}

TEST(WriteDuplicateRefs, ExistingReferentIsPreferredAndUuidsAreTakenOnce) {
  Store s;
  std::string big = zipw::RandomBytes(8000, 3);
  QvZipDuplicateRefs refs(s.Reader());
  QvZipEntry* plain = s.Add("plain", big);
  QvZipEntry* referent = s.Add("referent", big);
  // The id goes to the member registered second, so a search that simply took the first match
  // would return the plain one and fail.
  referent->uuid = Uuid(40);
  refs.Register(plain);
  refs.Register(referent);
  QvZipEntry* fresh = s.Add("fresh", big);
  QvLib::QvUUID id;
  EXPECT_EQ(refs.DuplicateFileExists(*fresh, id), referent);
  EXPECT_EQ(ZipUuidKey(id), ZipUuidKey(referent->uuid));
  // Asking also records the id, hence the same question gives false and then true.
  EXPECT_FALSE(refs.UuidIsAlreadyUsed(Uuid(1)));
  EXPECT_TRUE(refs.UuidIsAlreadyUsed(Uuid(1)));
  QvLib::QvUUID n1 = refs.NewUnusedUuid(), n2 = refs.NewUnusedUuid();
  EXPECT_NE(ZipUuidKey(n1), ZipUuidKey(n2));
  // A newly made id is already recorded as used, so even the first question about it gives true.
  EXPECT_TRUE(refs.UuidIsAlreadyUsed(n1));
}

TEST(WriteDuplicateRefs, ReferencesStayValidAcrossAChange) {
  Store s;
  std::string big = zipw::RandomBytes(6000, 4);
  {
    // Deleting the referent of two references: the first holds the data, the second refers to it.
    QvZipEntry* owner = s.Add("owner", big);
    QvZipEntry* r1 = s.Add("r1", "");
    QvZipEntry* r2 = s.Add("r2", "");
    owner->uuid = Uuid(10);
    MakeReference(*r1, Uuid(10));
    MakeReference(*r2, Uuid(10));
    std::vector<QvZipEntry*> members = {owner, r1, r2};
    QvZipDuplicateRefs refs(s.Reader());
    std::vector<std::pair<QvZipEntry*, QvZipEntry*>> takeovers;
    // The flags run parallel to the members; true marks one that is being deleted or replaced.
    refs.HandleAnyFileReferences(members, {true, false, false}, &takeovers);
    EXPECT_EQ(r1->central.method, 0);
    // It keeps an id because the other reference still needs one to point to.
    EXPECT_FALSE(r1->uuid.IsNil());
    EXPECT_EQ(r2->central.method, kZipMethodReference);
    ASSERT_EQ(takeovers.size(), 1u);
    // Each pair names the member that takes the data over, then the member that held it.
    EXPECT_EQ(takeovers[0].first, r1);
    EXPECT_EQ(takeovers[0].second, owner);
    EXPECT_TRUE(refs.UsedUuids().count(ZipUuidKey(Uuid(10))));
  }
  {
    // Deleting the referent of one reference leaves an ordinary member without UUID.
    QvZipEntry* owner = s.Add("owner2", big);
    QvZipEntry* r = s.Add("r", "");
    owner->uuid = Uuid(20);
    MakeReference(*r, Uuid(20));
    std::vector<QvZipEntry*> members = {owner, r};
    QvZipDuplicateRefs refs(s.Reader());
    refs.HandleAnyFileReferences(members, {true, false});
    EXPECT_EQ(r->central.method, 0);
    EXPECT_TRUE(r->uuid.IsNil());
    EXPECT_TRUE(refs.UsedUuids().empty());
  }
  {
    // Replacing a reference makes it ordinary; its referent, left alone, loses its UUID.
    QvZipEntry* owner = s.Add("owner3", big);
    QvZipEntry* r = s.Add("r3", "");
    owner->uuid = Uuid(30);
    MakeReference(*r, Uuid(30));
    std::vector<QvZipEntry*> members = {owner, r};
    QvZipDuplicateRefs refs(s.Reader());
    refs.HandleAnyFileReferences(members, {false, true});
    EXPECT_EQ(r->central.method, 0);
    EXPECT_TRUE(r->uuid.IsNil());
    EXPECT_TRUE(owner->uuid.IsNil());
  }
}

TEST(WriteDuplicateRefs, ConsistencyCheck) {
  struct Case {
    const char* what;
    // Zero means the check must pass; otherwise this is the message the host must receive.
    int message;
  } cases[] = {{"good", 0}, {"orphan", 2203}, {"method", 2204}, {"nosha", 2205}, {"twosha", 2206}};
  for (const Case& c : cases) {
    Store s;
    QvZipEntry* owner = s.Add("owner", "data");
    QvZipEntry* r1 = s.Add("r1", "");
    QvZipEntry* r2 = s.Add("r2", "");
    owner->uuid = Uuid(50);
    MakeReference(*r1, Uuid(50));
    MakeReference(*r2, Uuid(50));
    std::string w = c.what;
    // Both references still name id 50, which no ordinary member carries any more.
    if (w == "orphan") owner->uuid = Uuid(60);
    // Two ordinary members now share id 50, the owner and this one.
    if (w == "method") r1->central.method = 8;
    if (w == "nosha") r2->digest.type = QvLib::kQvDigestNone;
    // The other reference keeps twenty sevens, so two references to one referent disagree.
    if (w == "twosha") std::memset(r2->digest.value, 9, 20);
    QvZipNullHost host;
    int code = 0;
    try {
      ZipDoubleCheckFileReferences({owner, r1, r2}, &host);
    } catch (const QvLib::QvError& e) {
      code = e.GetID();
    }
    // Each fault throws the same code, 271, so only the host's last message tells which rule was
    // broken.
    EXPECT_EQ(code, c.message ? 271 : 0) << w;
    if (c.message) {
      EXPECT_EQ(host.last, c.message) << w;
    }
  }
}
