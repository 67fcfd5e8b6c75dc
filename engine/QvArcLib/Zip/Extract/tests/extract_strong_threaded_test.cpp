// Extracting and testing members with strong encryption (AES data keyed by a password, the random data
// under AES or Triple DES). No tool here writes such archives, so each member is built from the format's
// definition: the decryption header, the encrypted validation data with its CRC-32, the data in CBC
// with PKCS#7 padding, and the 0x0017 field in the central header. A wrong password and damaged data
// fail with their codes; a header whose sizes run past the member is refused. A stray AES field on a
// member without the encryption flag changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "ExtractTestSupport.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"
#include "QvLib/QvCrc32.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwCrypt.h"

using namespace QvArcLib;
using namespace QvPipeLib;

namespace {

using Bytes = std::vector<uint8_t>;
using Outcome = xtest::Outcome<>;
using xtest::Extract;

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
Bytes Pattern(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 5)) & 0xFF);
  return b;
}

// Encrypts buf in place (update over the whole, then final with the padding).
void Encrypt(_PkwCryptCtx* c, Bytes& buf) {
  unsigned int cnt = static_cast<unsigned>(buf.size());
  Bytes out = buf;
  ASSERT_EQ(pkwcrypt_update(c, 0, out.data(), &cnt), 0);
  out.resize(cnt);
  unsigned char tail[64];
  unsigned int room = sizeof tail;
  ASSERT_EQ(pkwcrypt_final(c, tail, &room), 0);
  out.insert(out.end(), tail, tail + room);
  buf = out;
}

struct StrongMember {
  std::string name;
  Bytes plain;
  PkwCryptAlgId alg = kPkwAes256;
  bool tripleDesRandom = false;
  bool ivStored = true;
};

// The stored bytes of a member: IV size, IV, size of the rest, decryption header, encrypted data.
Bytes BuildStored(const StrongMember& m, const std::string& password, uint32_t crc) {
  Bytes iv;
  if (m.ivStored) {
    iv = Pattern(16, 99);
  } else {
    for (int i = 0; i < 4; ++i) iv.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    for (int i = 0; i < 8; ++i) iv.push_back(static_cast<uint8_t>(static_cast<uint64_t>(m.plain.size()) >> (8 * i)));
  }
  const Bytes random = Pattern(16, 5);
  _PkwCryptCtx c;
  Bytes erd = random;
  EXPECT_EQ(pkwcrypt_init(m.tripleDesRandom ? kPkw3Des : m.alg, iv.data(), static_cast<unsigned>(iv.size()),
                          reinterpret_cast<const unsigned char*>(password.data()), static_cast<unsigned>(password.size()),
                          kPkwEncrypt, &c),
            0);
  Encrypt(&c, erd);
  Bytes material = iv;
  material.insert(material.end(), random.begin(), random.end());
  EXPECT_EQ(pkwcrypt_init(m.alg, iv.data(), static_cast<unsigned>(iv.size()), material.data(),
                          static_cast<unsigned>(material.size()), kPkwEncrypt, &c),
            0);
  Bytes v = Pattern(12, 8);
  const uint32_t vcrc = QvLib::QvCrc32Update(0, v.data(), v.size());
  Put32(v, vcrc);
  unsigned int cnt = 16;
  EXPECT_EQ(pkwcrypt_update(&c, 0, v.data(), &cnt), 0);
  Bytes data = m.plain;
  Encrypt(&c, data);
  const unsigned algId[] = {0, 0x660E, 0x660F, 0x6610}, bits[] = {0, 128, 192, 256};
  Bytes header;
  Put16(header, 3);
  Put16(header, algId[m.alg]);
  Put16(header, bits[m.alg]);
  Put16(header, 1 | (m.tripleDesRandom ? 0x4000 : 0));
  Put16(header, static_cast<unsigned>(erd.size()));
  header.insert(header.end(), erd.begin(), erd.end());
  Put16(header, 0);  // recipients
  Put16(header, 0);
  Put16(header, 16);
  header.insert(header.end(), v.begin(), v.end());
  Bytes out;
  Put16(out, m.ivStored ? static_cast<unsigned>(iv.size()) : 0);
  if (m.ivStored) out.insert(out.end(), iv.begin(), iv.end());
  Put32(out, static_cast<uint32_t>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A whole archive of stored members with strong encryption. offsets receives where each member's
// stored bytes begin.
Bytes BuildArchive(const std::vector<StrongMember>& members, const std::string& password,
                   std::vector<size_t>* offsets = nullptr) {
  const unsigned algId[] = {0, 0x660E, 0x660F, 0x6610}, bits[] = {0, 128, 192, 256};
  Bytes zip, central;
  for (const StrongMember& m : members) {
    const uint32_t crc = QvLib::QvCrc32Update(0, m.plain.data(), m.plain.size());
    const Bytes stored = BuildStored(m, password, crc);
    const uint32_t at = static_cast<uint32_t>(zip.size());
    auto common = [&](Bytes& b) {
      Put16(b, 63);      // version needed
      Put16(b, 0x0041);  // encrypted, strong encryption
      Put16(b, 0);       // stored
      Put16(b, 0x6000);  // 12:00
      Put16(b, 0x5A21);  // 2025-01-01
      Put32(b, crc);
      Put32(b, static_cast<uint32_t>(stored.size()));
      Put32(b, static_cast<uint32_t>(m.plain.size()));
      Put16(b, static_cast<unsigned>(m.name.size()));
    };
    Put32(zip, 0x04034b50);
    common(zip);
    Put16(zip, 0);
    zip.insert(zip.end(), m.name.begin(), m.name.end());
    if (offsets) offsets->push_back(zip.size());
    zip.insert(zip.end(), stored.begin(), stored.end());
    Put32(central, 0x02014b50);
    Put16(central, 0x033F);  // made on Unix, 6.3
    common(central);
    Put16(central, 12);  // extra
    Put16(central, 0);   // comment
    Put16(central, 0);   // disk
    Put16(central, 0);   // internal attributes
    Put32(central, 0100644u << 16);
    Put32(central, at);
    central.insert(central.end(), m.name.begin(), m.name.end());
    Put16(central, 0x0017);
    Put16(central, 8);
    Put16(central, 2);  // format
    Put16(central, algId[m.alg]);
    Put16(central, bits[m.alg]);
    Put16(central, 1);  // password
  }
  const uint32_t cdOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<unsigned>(members.size()));
  Put16(zip, static_cast<unsigned>(members.size()));
  Put32(zip, static_cast<uint32_t>(central.size()));
  Put32(zip, cdOffset);
  Put16(zip, 0);
  return zip;
}

void Save(const std::string& path, const Bytes& b) { zipw::WriteAll(path, std::string(b.begin(), b.end())); }

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::vector<StrongMember> Members() {
  return {{"aes256.bin", Pattern(100003, 1), kPkwAes256, false, true},
          {"aes128-3des.bin", Pattern(4096, 2), kPkwAes128, true, false},
          {"aes192.bin", Pattern(15, 3), kPkwAes192, false, false},
          {"sub/empty", {}, kPkwAes256, true, true}};
}

}  // namespace

TEST(ExtractStrong, MembersBuiltFromTheDefinitionExtractAndTest) {
  zipw::TempDir dir;
  const auto members = Members();
  Save(dir / "s.zip", BuildArchive(members, "strong secret"));
  Outcome r;
  Extract(dir / "s.zip", dir / "out", false, r, "strong secret");
  EXPECT_TRUE(r.ok) << r.err.id;
  for (const StrongMember& m : members) EXPECT_EQ(zipw::ReadAll(dir / ("out/" + m.name)), Text(m.plain)) << m.name;
  Outcome t;
  Extract(dir / "s.zip", "", true, t, "strong secret");
  EXPECT_TRUE(t.ok) << t.err.id;
  EXPECT_TRUE(t.cb.Saw(510));
}

TEST(ExtractStrong, WrongPasswordAndDamageFail) {
  zipw::TempDir dir;
  const auto members = Members();
  std::vector<size_t> offsets;
  Bytes zip = BuildArchive(members, "strong secret", &offsets);
  Save(dir / "s.zip", zip);
  Outcome wrong;
  Extract(dir / "s.zip", "", true, wrong, "not it");
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.err.id, 221);
  // A flipped byte inside the first member's encrypted data: its CRC or padding check fails.
  Bytes damaged = zip;
  damaged[offsets[0] + 60000] ^= 0x40;
  Save(dir / "d.zip", damaged);
  Outcome d;
  Extract(dir / "d.zip", "", true, d, "strong secret");
  EXPECT_FALSE(d.ok);
  EXPECT_TRUE(d.err.id == 247 || d.err.id == 250) << d.err.id;
  // A decryption-header size that runs past the member is refused before anything is read from it.
  Bytes lying = zip;
  const size_t sizeAt = offsets[0] + 2 + 16;
  lying[sizeAt + 2] = 0x7F;
  Save(dir / "l.zip", lying);
  Outcome l;
  Extract(dir / "l.zip", "", true, l, "strong secret");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.err.id, 222);
}

// A member without the encryption flag is read as plain data, even when it carries an AES field.
TEST(ExtractStrong, AesFieldOnAPlainMemberIsIgnored) {
  zipw::TempDir dir;
  const std::string zip = dir / "plain.zip";
  ASSERT_EQ(zipw::Sh("python3 -c " +
                         zipw::Quote("import sys,zipfile\n"
                                     "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                     "i=zipfile.ZipInfo('plain.txt'); i.extra=b'\\x01\\x99\\x07\\x00\\x02\\x00AE\\x03\\x00\\x00'\n"
                                     "z.writestr(i, b'plain data\\n'*100)\n"
                                     "z.close()\n") +
                         " " + zipw::Quote(zip)),
            0);
  Outcome t;
  Extract(zip, "", true, t);
  EXPECT_TRUE(t.ok) << t.err.id;
  Outcome r;
  Extract(zip, dir / "out", false, r);
  EXPECT_TRUE(r.ok) << r.err.id;
  std::string want;
  for (int i = 0; i < 100; ++i) want += "plain data\n";
  EXPECT_EQ(zipw::ReadAll(dir / "out/plain.txt"), want);
}
