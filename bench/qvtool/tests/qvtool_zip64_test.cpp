// Zip64 archives that qvtool add writes, read back by 7z, unzip and python3: a member over 4 GiB (a
// sparse file, mostly zeros with real data at its start, in its middle and at its end, so a wrong
// size, offset or CRC shows), stored (so the archive itself passes 4 GiB and the member after it has a
// local header offset beyond the classic field) and Deflate, and one of exactly 0xFFFFFFFF bytes, the
// first size that needs the Zip64 field; and an archive of exactly 65,535 members
// (the count that already needs the Zip64 end records) that then grows past it.
//
// The 4 GiB tests read 4 GiB through qvtool and each peer; under the sanitizers they take minutes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QvToolTestSupport.h"

namespace {

constexpr long long kMiB = 1 << 20;
constexpr long long kBigSize = (4LL << 30) + 3 * kMiB;  // 4 GiB + 3 MiB

class Zip64 : public qvt::ToolTest {
 protected:
  // A sparse file of size bytes with 1 MiB of data at its start, in its middle and at its end.
  void MakeBigSparse(const qvt::fs::path& p, long long size) {
    int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    std::string a = qvt::RandomBytes(kMiB, 11), b = qvt::TextBytes(kMiB, 12), c = qvt::RandomBytes(kMiB, 13);
    ASSERT_EQ(::pwrite(fd, a.data(), a.size(), 0), static_cast<ssize_t>(a.size()));
    ASSERT_EQ(::pwrite(fd, b.data(), b.size(), size / 2), static_cast<ssize_t>(b.size()));
    ASSERT_EQ(::pwrite(fd, c.data(), c.size(), size - kMiB), static_cast<ssize_t>(c.size()));
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }

  // The three peers test the archive; python3 also compares the big member with its source byte for
  // byte and checks its Zip64 field, size and CRC.
  void CheckBigArchive(const std::string& archive, long long size = kBigSize) {
    qvt::Result u = Run("unzip -tqq " + archive);
    EXPECT_EQ(u.status, 0) << "unzip -t\n" << u.out << u.err;
    qvt::Result s = Run("7z t -bso0 -bsp0 " + archive + " </dev/null");
    EXPECT_EQ(s.status, 0) << "7z t\n" << s.out << s.err;
    const char script[] =
        "import sys, struct, zipfile, zlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "i = z.getinfo('big/big.bin')\n"
        "x, has64 = i.extra, False\n"
        "while len(x) >= 4:\n"
        "    h, n = struct.unpack('<HH', x[:4])\n"
        "    has64 = has64 or h == 1\n"
        "    x = x[4 + n:]\n"
        "if not has64: sys.exit('no Zip64 extra field in the central header')\n"
        "if i.file_size != int(sys.argv[3]): sys.exit('size %d' % i.file_size)\n"
        "crc = 0\n"
        "with z.open(i) as m, open(sys.argv[2], 'rb') as f:\n"
        "    while True:\n"
        "        a, b = m.read(16 << 20), f.read(16 << 20)\n"
        "        if a != b: sys.exit('data differs near %d' % f.tell())\n"
        "        if not a: break\n"
        "        crc = zlib.crc32(a, crc)\n"
        "if crc != i.CRC: sys.exit('crc %08x, header %08x' % (crc, i.CRC))\n"
        "for n in ('big/a.txt', 'big/z.txt'):\n"
        "    if z.read(n) != open(sys.argv[2].replace('big.bin', n[4:]), 'rb').read(): sys.exit(n)\n";
    qvt::Spit(dir_ / "check.py", script);
    qvt::Result p = Run("python3 check.py " + archive + " big/big.bin " + std::to_string(size));
    EXPECT_EQ(p.status, 0) << "python3\n" << p.out << p.err;
  }

  void MakeBigTree(long long size = kBigSize) {
    qvt::fs::create_directories(dir_ / "big");
    MakeBigSparse(dir_ / "big/big.bin", size);
    qvt::Spit(dir_ / "big/a.txt", qvt::TextBytes(5000, 1));
    qvt::Spit(dir_ / "big/z.txt", qvt::TextBytes(7000, 2));
  }
};

TEST_F(Zip64, DeflateMemberOver4GiB) {
  MakeBigTree();
  if (HasFatalFailure()) return;
  QVT_ADD_OR_SKIP(Add("big.zip big --method deflate --level 1"));
  EXPECT_LT(qvt::fs::file_size(dir_ / "big.zip"), 64 * kMiB);
  CheckBigArchive("big.zip");
}

TEST_F(Zip64, StoredMemberOver4GiBAndOffsetsPastIt) {
  MakeBigTree();
  if (HasFatalFailure()) return;
  QVT_ADD_OR_SKIP(Add("big.zip big --method store"));
  EXPECT_GT(static_cast<long long>(qvt::fs::file_size(dir_ / "big.zip")), kBigSize);
  CheckBigArchive("big.zip");
  std::error_code ec;
  qvt::fs::remove(dir_ / "big.zip", ec);
}

// A size of exactly 0xFFFFFFFF does not fit the classic field either (that value means "see the Zip64
// field"): the member carries the Zip64 field.
TEST_F(Zip64, MemberOfExactly4GiBLessOneByte) {
  MakeBigTree(0xFFFFFFFFLL);
  if (HasFatalFailure()) return;
  QVT_ADD_OR_SKIP(Add("edge.zip big --method deflate --level 1"));
  CheckBigArchive("edge.zip", 0xFFFFFFFFLL);
}

// Entries in the classic end record and in the Zip64 end record, as python3 finds them at the end.
const char kEndRecords[] =
    "import sys, struct\n"
    "d = open(sys.argv[1], 'rb').read()\n"
    "e = d.rfind(b'PK\\x05\\x06')\n"
    "classic = struct.unpack('<H', d[e + 10:e + 12])[0]\n"
    "z = d.rfind(b'PK\\x06\\x06', 0, e)\n"
    "l = d.rfind(b'PK\\x06\\x07', 0, e)\n"
    "big = struct.unpack('<Q', d[z + 32:z + 40])[0] if z >= 0 and l > z else -1\n"
    "import zipfile\n"
    "zf = zipfile.ZipFile(sys.argv[1])\n"
    "bad = zf.testzip()\n"
    "print(classic, big, len(zf.infolist()), bad)\n";

// The member-count limit is a matter of the records, not of adding many files at once: python3 makes
// an archive of 65,534 members, qvtool adds the 65,535th (every old member copied), then a folder of
// 1,000 more; each archive qvtool writes carries the Zip64 end records with the full count.
TEST_F(Zip64, MemberCountAtAndPast65535) {
  const char make[] =
      "import zipfile\n"
      "with zipfile.ZipFile('many.zip', 'w') as z:\n"
      "    for i in range(65534):\n"
      "        z.writestr('m/f%05d.txt' % i, '%d\\n' % i)\n";
  qvt::Spit(dir_ / "make.py", make);
  qvt::Result made = Run("python3 make.py");
  ASSERT_EQ(made.status, 0) << made.err;
  qvt::Spit(dir_ / "ends.py", kEndRecords);
  long long classic = 0, big = 0, n = 0;
  auto ends = [&] {
    qvt::Result r = Run("python3 ends.py many.zip");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::sscanf(r.out.c_str(), "%lld %lld %lld", &classic, &big, &n), 3) << r.out;
    EXPECT_NE(r.out.find(" None"), std::string::npos) << "testzip: " << r.out;
    return r.out;
  };
  auto peers = [&] {
    qvt::Result u = Run("unzip -tqq many.zip");
    EXPECT_EQ(u.status, 0) << "unzip -t\n" << u.out << u.err;
    qvt::Result s = Run("7z t -bso0 -bsp0 many.zip </dev/null");
    EXPECT_EQ(s.status, 0) << "7z t\n" << s.out << s.err;
  };

  qvt::Spit(dir_ / "one-more.txt", "last\n");
  QVT_ADD_OR_SKIP(Add("many.zip one-more.txt --method store"));
  std::string text = ends();
  ASSERT_EQ(n, 65535) << text;
  // 65,535 entries do not fit the classic field, which holds 0xFFFF for "see the Zip64 record".
  EXPECT_EQ(classic, 0xFFFF) << text;
  EXPECT_EQ(big, 65535) << "a count of exactly 65,535 needs the Zip64 end records\n" << text;
  peers();

  qvt::fs::create_directories(dir_ / "more");
  for (int i = 0; i < 1000; ++i) qvt::Spit(dir_ / ("more/g" + std::to_string(i) + ".txt"), "more " + std::to_string(i));
  QVT_ADD_OR_SKIP(Add("many.zip more --method deflate"));
  text = ends();
  EXPECT_GE(n, 65535 + 1000) << text;
  EXPECT_EQ(classic, 0xFFFF) << text;
  EXPECT_EQ(big, n) << text;
  peers();
  qvt::Result x = Run("7z x -y -bso0 -bsp0 -ox many.zip </dev/null");
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(qvt::Slurp(dir_ / "x/m/f65533.txt"), "65533\n");
  EXPECT_EQ(qvt::Slurp(dir_ / "x/one-more.txt"), "last\n");
  EXPECT_EQ(qvt::Slurp(dir_ / "x/more/g999.txt"), "more 999");
}

}  // namespace
