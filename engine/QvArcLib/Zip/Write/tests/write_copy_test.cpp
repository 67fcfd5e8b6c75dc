// Raw copy of members from an archive another tool wrote into a new archive, with the old local header
// copied byte for byte or written anew (touch time), with and without data descriptors; the result
// must pass python's zipfile, unzip and 7z with the same data.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

struct Source {
  std::unique_ptr<QvZipEntry> e;
  int64_t offset = 0, headerSize = 0;
};

// The members as python reads them, with the local header sizes from the file itself.
std::vector<Source> ReadMembers(const std::string& zip) {
  std::string out;
  EXPECT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\n"
                         "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                         "  print(i.filename, i.header_offset, i.compress_size, i.file_size, i.CRC, i.compress_type, "
                         "i.flag_bits, i.external_attr)\n") +
                   " " + Quote(zip),
               &out),
            0)
      << out;
  std::string bytes = zipw::ReadAll(zip);
  std::vector<Source> v;
  std::istringstream in(out);
  std::string name;
  long long offset, csize, usize;
  unsigned long crc, method, flags, attr;
  while (in >> name >> offset >> csize >> usize >> crc >> method >> flags >> attr) {
    Source s;
    s.e = std::make_unique<QvZipEntry>();
    QvZipEntry& e = *s.e;
    e.name = QvLib::FidString(name.c_str());
    e.central.name = name;
    e.central.versionMadeBy = (3 << 8) | 20;
    e.central.versionNeeded = zipw::Le16(bytes, static_cast<size_t>(offset) + 4);
    e.central.flags = static_cast<uint16_t>(flags);
    e.central.method = static_cast<uint16_t>(method);
    e.central.dosTime = zipw::Le16(bytes, static_cast<size_t>(offset) + 10);
    e.central.dosDate = zipw::Le16(bytes, static_cast<size_t>(offset) + 12);
    e.central.crc32 = static_cast<uint32_t>(crc);
    e.central.externalAttributes = static_cast<uint32_t>(attr);
    e.compressedSize = csize;
    e.uncompressedSize = usize;
    s.offset = offset;
    s.headerSize =
        30 + zipw::Le16(bytes, static_cast<size_t>(offset) + 26) + zipw::Le16(bytes, static_cast<size_t>(offset) + 28);
    v.push_back(std::move(s));
  }
  return v;
}

void CopyAll(const std::string& from, const std::string& to, const QvLib::QvTimeStamp* touch) {
  std::vector<Source> members = ReadMembers(from);
  ASSERT_FALSE(members.empty());
  QvLib::QvFileIO input{QvLib::FidString(from.c_str())};
  ASSERT_TRUE(input.Open(L"rb"));
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString(to.c_str()), 2, false, false, false, 0);
  QvZip64Settings s;
  std::vector<QvZipEntry*> list;
  for (Source& m : members) {
    QvZipWriteState st;
    ZipCopy(*m.e, st, touch, s, input, out, m.offset, m.headerSize);
    list.push_back(m.e.get());
  }
  ZipWriteTheCentralAndEndHeaders(out, list, touch, s, "", false);
  EXPECT_EQ(out.CloseSpanned(nullptr, false), 0);
  input.Close();
  // Keep the entries alive until written.
}

void ExpectSameData(const std::string& a, const std::string& b) {
  std::string out;
  EXPECT_EQ(Sh("python3 -c " +
                   Quote("import sys,zipfile\n"
                         "x=zipfile.ZipFile(sys.argv[1]); y=zipfile.ZipFile(sys.argv[2])\n"
                         "assert y.testzip() is None\n"
                         "assert x.namelist()==y.namelist(), (x.namelist(), y.namelist())\n"
                         "for n in x.namelist(): assert x.read(n)==y.read(n), n\n") +
                   " " + Quote(a) + " " + Quote(b),
               &out),
            0)
      << out;
  EXPECT_EQ(Sh("unzip -t " + Quote(b), &out), 0) << out;
  if (zipw::Have("7z")) {
    EXPECT_EQ(Sh("7z t " + Quote(b), &out), 0) << out;
  }
}

}  // namespace

TEST(WriteCopy, MembersCopiedRawAndRewritten) {
  zipw::TempDir dir;
  std::string plain = dir / "plain.zip", streamed = dir / "streamed.zip";
  const char* make =
      "import sys,zipfile,random\n"
      "random.seed(5)\n"
      "z=zipfile.ZipFile(sys.stdout.buffer if sys.argv[1]=='-' else sys.argv[1],'w')\n"
      "z.writestr(zipfile.ZipInfo('a.txt',(2020,1,2,3,4,6)),'hello '*2000,zipfile.ZIP_DEFLATED)\n"
      "z.writestr(zipfile.ZipInfo('dir/b.bin',(2021,5,6,7,8,10)),bytes(random.getrandbits(8) for _ in range(5000)))\n"
      "z.writestr('empty','')\n"
      "z.close()\n";
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " " + Quote(plain)), 0);
  // Written to a pipe, python puts a data descriptor after every member.
  ASSERT_EQ(Sh("python3 -c " + Quote(make) + " - | cat > " + Quote(streamed)), 0);
  std::vector<Source> check = ReadMembers(streamed);
  ASSERT_FALSE(check.empty());
  EXPECT_TRUE(check[0].e->central.flags & kZipFlagDescriptor);
  for (const std::string& src : {plain, streamed}) {
    std::string raw = src + ".raw.zip", touched = src + ".touched.zip";
    CopyAll(src, raw, nullptr);
    ExpectSameData(src, raw);
    // Raw copies keep every local header and data byte: the member area is identical.
    std::string a = zipw::ReadAll(src), b = zipw::ReadAll(raw);
    size_t cd = b.find("PK\x01\x02");
    ASSERT_NE(cd, std::string::npos);
    EXPECT_EQ(a.substr(0, cd), b.substr(0, cd)) << src;
    QvLib::QvTimeStamp touch(2023, 7, 8, 9, 10, 12, 0);
    CopyAll(src, touched, &touch);
    ExpectSameData(src, touched);
    std::string out;
    Sh("python3 -c " + Quote("import sys,zipfile\nprint(zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time)") + " " +
           Quote(touched),
       &out);
    EXPECT_NE(out.find("(2023, 7, 8, 9, 10, 12)"), std::string::npos) << out;
  }
}

TEST(WriteCopy, DamagedSourceIsRefused) {
  zipw::TempDir dir;
  std::string src = dir / "s.zip";
  ASSERT_EQ(Sh("python3 -c " + Quote("import sys,zipfile\nzipfile.ZipFile(sys.argv[1],'w').writestr('a','abc')") + " " +
               Quote(src)),
            0);
  std::vector<Source> m = ReadMembers(src);
  ASSERT_EQ(m.size(), 1u);
  QvLib::QvFileIO input{QvLib::FidString(src.c_str())};
  ASSERT_TRUE(input.Open(L"rb"));
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString((dir / "o.zip").c_str()), 2, false, false, false, 0);
  QvZipWriteState st;
  struct Case {
    int64_t offset, size;
    int code;
  } cases[] = {{1, m[0].headerSize, 25}, {-5, m[0].headerSize, 12}, {m[0].offset, 10, 12}, {1 << 20, 31, 12}};
  for (const Case& c : cases) {
    int code = 0;
    try {
      ZipCopy(*m[0].e, st, nullptr, QvZip64Settings(), input, out, c.offset, c.size);
    } catch (const QvLib::QvError& e) {
      code = e.GetID();
    }
    EXPECT_EQ(code, c.code) << c.offset << " " << c.size;
  }
  out.CloseSpanned(nullptr, false);
}
