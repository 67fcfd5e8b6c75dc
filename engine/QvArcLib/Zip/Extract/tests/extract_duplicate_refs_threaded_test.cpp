// Extracting and testing duplicate-file references (method 92): archives written through the add path
// with DuplicateReferences on give every reference its referent's bytes; a damaged stored SHA-1 fails
// with 272 naming the member; a reference whose referent is gone fails with 249, and nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "ExtractTestSupport.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"

using namespace QvArcLib;

namespace {

struct Tree {
  std::string a = zipw::RandomBytes(20000, 21);
  std::string text = std::string(9000, 'x') + "tail\n";
};

// a.bin, b.bin and sub/c.bin share one content; t1 and t2 share another; u.txt is alone.
std::string WriteArchive(const zipw::TempDir& dir, QvCompressionMethodOption method, const Tree& tree) {
  zipc::Touch(dir / "root/tree/a.bin", tree.a);
  zipc::Touch(dir / "root/tree/b.bin", tree.a);
  zipc::Touch(dir / "root/tree/sub/c.bin", tree.a);
  zipc::Touch(dir / "root/tree/t1.txt", tree.text);
  zipc::Touch(dir / "root/tree/t2.txt", tree.text);
  zipc::Touch(dir / "root/tree/u.txt", "unique\n");
  std::string zip = dir / "d.zip";
  zipc::Archive a(zip);
  QvArcAddOptions o(a.zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(dir / "root/tree", true, 5, dir / "root"));
  o.SetCompressionMethod(method);
  o.SetDuplicateReferences(true);
  EXPECT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
  return zip;
}

// Members with method 92, as python reads the directory.
std::string References(const std::string& zip) {
  std::string out;
  zipw::Sh("python3 -c " +
               zipw::Quote("import sys,zipfile\n"
                           "print(' '.join(sorted(i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()"
                           " if i.compress_type==92)))\n") +
               " " + zipw::Quote(zip),
           &out);
  return out;
}

// Goes on after a failed member; damaged output is not kept.
class Callback : public zipc::Callback {
 public:
  int MsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg&, QvMsgBoxOption) override {
    ids.push_back(m.id);
    return m.id == 351 ? kQvIdNo : kQvIdYes;
  }
};

using Outcome = xtest::Outcome<Callback>;
using xtest::Extract;

// Overwrites one byte of the archive at a position python computes from the member named.
void PatchByte(const std::string& zip, const std::string& pythonOffset, const std::string& member) {
  std::string out;
  ASSERT_EQ(zipw::Sh("python3 -c " +
                         zipw::Quote("import sys,struct,zipfile\n"
                                     "z=zipfile.ZipFile(sys.argv[1]); i=z.getinfo(sys.argv[2]); z.close()\n"
                                     "f=open(sys.argv[1],'r+b'); f.seek(i.header_offset); h=f.read(30)\n"
                                     "n,e=struct.unpack('<HH',h[26:30])\n"
                                     "at=" + pythonOffset + "\n"
                                     "f.seek(at); b=f.read(1); f.seek(at); f.write(bytes([b[0]^0x5A])); f.close()\n") +
                         " " + zipw::Quote(zip) + " " + zipw::Quote(member),
                     &out),
            0)
      << out;
}

}  // namespace

TEST(ExtractDuplicateRefs, ReferencesGiveTheReferentsBytes) {
  struct Case {
    const char* name;
    QvCompressionMethodOption method;
  } cases[] = {{"deflate", kQvCompDeflate}, {"store", kQvCompStore}, {"xz", kQvCompXz}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zipw::TempDir dir;
    Tree tree;
    const std::string zip = WriteArchive(dir, c.method, tree);
    ASSERT_EQ(References(zip), "tree/b.bin tree/sub/c.bin tree/t2.txt\n");
    Outcome r;
    const std::string out = dir / "out";
    Extract(zip, out, false, r);
    EXPECT_TRUE(r.ok) << r.err.id;
    EXPECT_EQ(zipw::ReadAll(out + "/tree/a.bin"), tree.a);
    EXPECT_EQ(zipw::ReadAll(out + "/tree/b.bin"), tree.a);
    EXPECT_EQ(zipw::ReadAll(out + "/tree/sub/c.bin"), tree.a);
    EXPECT_EQ(zipw::ReadAll(out + "/tree/t1.txt"), tree.text);
    EXPECT_EQ(zipw::ReadAll(out + "/tree/t2.txt"), tree.text);
    EXPECT_EQ(zipw::ReadAll(out + "/tree/u.txt"), "unique\n");
    Outcome t;
    Extract(zip, "", true, t);
    EXPECT_TRUE(t.ok) << t.err.id;
    EXPECT_TRUE(t.cb.Saw(510));  // no errors detected
    // Only the references, selected alone, still find their referents.
    QvZipFile z{QvLib::FidString(zip.c_str())};
    Outcome one;
    z.SetCallbacks(&one.cb);
    ASSERT_TRUE(z.Load(0, -1, nullptr, one.err));
    QvExtractSettings s;
    s.targetFolder = dir / "only";
    s.select.processAll = false;
    s.select.includes.push_back(QvArcLib::QvExtractFile(QvLib::FidString(L"tree/sub/c.bin"), 0));
    EXPECT_TRUE(QvZipRunExtractor(z, s, one.err)) << one.err.id;
    EXPECT_EQ(zipw::ReadAll(dir / "only/tree/sub/c.bin"), tree.a);
    EXPECT_FALSE(std::filesystem::exists(dir / "only/tree/a.bin"));
  }
}

TEST(ExtractDuplicateRefs, DamagedHashFailsThatMemberOnly) {
  zipw::TempDir dir;
  Tree tree;
  const std::string zip = WriteArchive(dir, kQvCompDeflate, tree);
  // The SHA-1 follows the reference's local header.
  PatchByte(zip, "i.header_offset+30+n+e+7", "tree/b.bin");
  Outcome t;
  Extract(zip, "", true, t);
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.err.id, 272);
  EXPECT_TRUE(t.cb.Saw(2211));
  Outcome r;
  const std::string out = dir / "out";
  Extract(zip, out, false, r);
  EXPECT_EQ(r.err.id, 272);
  // The other members, the other reference of the same referent among them, are whole.
  EXPECT_EQ(zipw::ReadAll(out + "/tree/a.bin"), tree.a);
  EXPECT_EQ(zipw::ReadAll(out + "/tree/sub/c.bin"), tree.a);
  EXPECT_EQ(zipw::ReadAll(out + "/tree/t2.txt"), tree.text);
  EXPECT_FALSE(std::filesystem::exists(out + "/tree/b.bin"));  // damaged output not kept
}

TEST(ExtractDuplicateRefs, ReferenceWithoutReferentFails) {
  zipw::TempDir dir;
  Tree tree;
  const std::string zip = WriteArchive(dir, kQvCompDeflate, tree);
  // A changed UUID in the referent's central 0x9903 field no longer matches its check value, so the
  // referent loses its UUID and its references have nothing to read.
  std::string out;
  ASSERT_EQ(zipw::Sh("python3 -c " +
                         zipw::Quote("import sys,struct,zipfile\n"
                                     "d=bytearray(open(sys.argv[1],'rb').read())\n"
                                     "z=zipfile.ZipFile(sys.argv[1]); i=z.getinfo('tree/a.bin'); z.close()\n"
                                     "name=i.orig_filename.encode()\n"
                                     "p=0\n"
                                     "while True:\n"
                                     "  p=d.index(b'PK\\x01\\x02',p)\n"
                                     "  n,e=struct.unpack('<HH',d[p+28:p+32])\n"
                                     "  if bytes(d[p+46:p+46+n])==name: break\n"
                                     "  p+=4\n"
                                     "x=p+46+n; end=x+e\n"
                                     "while x<end:\n"
                                     "  t,s=struct.unpack('<HH',d[x:x+4])\n"
                                     "  if t==0x9903: d[x+4+4+3]^=0xFF; break\n"
                                     "  x+=4+s\n"
                                     "else: sys.exit('no 0x9903 field')\n"
                                     "open(sys.argv[1],'wb').write(d)\n") +
                         " " + zipw::Quote(zip),
                     &out),
            0)
      << out;
  Outcome t;
  Extract(zip, "", true, t);
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.err.id, 249);
  EXPECT_TRUE(t.cb.Saw(2215));
  Outcome r;
  Extract(zip, dir / "out", false, r);
  EXPECT_EQ(r.err.id, 249);
  EXPECT_EQ(zipw::ReadAll(dir / "out/tree/a.bin"), tree.a);
  EXPECT_EQ(zipw::ReadAll(dir / "out/tree/t2.txt"), tree.text);
  EXPECT_FALSE(std::filesystem::exists(dir / "out/tree/b.bin"));
}
