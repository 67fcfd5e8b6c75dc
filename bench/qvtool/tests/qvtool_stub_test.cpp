// Archives with bytes in front (a self-extractor's stub, padding) through qvtool: zip's archives of
// every kind with 1, 89 and 1,024 bytes in front list, test and extract as unzip and python3 do; a
// change is refused as read-only and leaves the file byte for byte; zip -A's adjusted form is an
// ordinary archive that a change may rewrite.
#include <gtest/gtest.h>

#include <string>

#include "QvToolTestSupport.h"

namespace {

// name, size, compressed size and CRC-32 of every member, as qvtool list prints them.
const char kPythonList[] =
    "import sys, zipfile\n"
    "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
    "    print('%s\\t%d\\t%d\\t%08x' % (i.filename, i.file_size, i.compress_size, i.CRC))\n";

const char kPythonExtract[] =
    "import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "if z.testzip() is not None: sys.exit('testzip failed')\n"
    "z.extractall(sys.argv[2])\n";

struct Kind {
  const char* name;
  const char* make;  // makes k.zip of the folder tree
};

const Kind kKinds[] = {
    {"Stored", "zip -qr -0 k.zip tree"},
    {"Deflate", "zip -qr k.zip tree"},
    {"Descriptors", "zip -qr -fd k.zip tree"},
    {"Streamed", "zip -qr - tree > k.zip"},
    {"Zip64", "zip -qr -fz k.zip tree"},
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class Stubbed : public qvt::ToolTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // qvtool list's columns without the method and the time.
  std::string OurList(const std::string& archive) {
    qvt::Result r = Tool("list " + archive);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out, line;
    for (char c : r.out) {
      if (c != '\n') {
        line += c;
        continue;
      }
      size_t size = line.find('\t'), csize = line.find('\t', size + 1), method = line.find('\t', csize + 1);
      size_t crc = line.find('\t', method + 1);
      out += line.substr(0, method) + "\t" + line.substr(crc + 1, line.find('\t', crc + 1) - crc - 1) + "\n";
      line.clear();
    }
    return out;
  }
};

TEST_P(Stubbed, ListTestAndExtractAsThePeers) {
  qvt::MakeMixedTree(dir_);
  qvt::fs::rename(dir_ / "src", dir_ / "tree");
  // python3 reads zip's UTF-8 names as code page 437 (zip sets no UTF-8 flag): ASCII names only.
  for (auto& e : qvt::fs::directory_iterator(dir_ / "tree/sub"))
    if (e.path().filename().string().find('\xc3') != std::string::npos) qvt::fs::remove(e.path());
  ASSERT_EQ(Run(GetParam().make).status, 0);
  qvt::Spit(dir_ / "list.py", kPythonList);
  qvt::Spit(dir_ / "extract.py", kPythonExtract);
  const std::string plain = qvt::Slurp(dir_ / "k.zip");
  for (size_t n : {1, 89, 1024}) {
    SCOPED_TRACE(std::to_string(n) + " bytes in front");
    std::string stub = "#!/bin/sh\nexit 0\n";
    while (stub.size() < n) stub += "padding of the stub\n";
    stub.resize(n);
    qvt::Spit(dir_ / "s.zip", stub + plain);
    qvt::fs::remove_all(dir_ / "ours");
    qvt::fs::remove_all(dir_ / "unzip");
    qvt::fs::remove_all(dir_ / "python");

    qvt::Result py = Run("python3 list.py s.zip");
    ASSERT_EQ(py.status, 0) << py.err;
    EXPECT_EQ(OurList("s.zip"), py.out);
    qvt::Result t = Tool("test s.zip");
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.err.find("extra " + std::to_string(n) + " bytes at beginning of Zip file"), std::string::npos) << t.err;
    // unzip warns about the bytes in front (status 1) and reads every member.
    qvt::Result ut = Run("unzip -tq s.zip");
    EXPECT_LE(ut.status, 1) << ut.out << ut.err;
    EXPECT_NE(ut.out.find("No errors detected"), std::string::npos) << ut.out;

    qvt::Result x = Tool("extract s.zip ours");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_LE(Run("unzip -qq s.zip -d unzip").status, 1);
    ASSERT_EQ(Run("python3 extract.py s.zip python").status, 0);
    EXPECT_EQ(qvt::CompareTrees(dir_ / "unzip", dir_ / "ours"), "");
    EXPECT_EQ(qvt::CompareTrees(dir_ / "python", dir_ / "ours"), "");
    EXPECT_EQ(qvt::CompareTrees(dir_ / "tree", dir_ / "ours/tree"), "");

    // Read-only: neither an add nor a delete touches the file.
    qvt::Result add = Tool("add s.zip list.py --method deflate");
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find("error 30: The archive is read-only and cannot be changed."), std::string::npos) << add.err;
    qvt::Result del = Tool("delete s.zip tree/one.txt");
    EXPECT_EQ(del.status, 1);
    EXPECT_NE(del.err.find("error 30"), std::string::npos) << del.err;
    EXPECT_EQ(qvt::Slurp(dir_ / "s.zip"), stub + plain) << "the archive changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Stubbed, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// An archive without members behind a stub, its (empty) directory's offset counted either from the
// start of the Zip data (a stub and an empty zip joined) or from the start of the file (python3's
// append to a stub): there is no member to tell the two apart, and a rewrite would drop the stub, so
// it is read-only like every archive with bytes in front. unzip and zipinfo see no entries and the
// bytes in front; an add and a delete leave the file byte for byte.
class EmptyStubbed : public qvt::ToolTest {};

TEST_F(EmptyStubbed, ListsEmptyAndRefusesChanges) {
  qvt::Spit(dir_ / "make.py",
            "import io, struct, zipfile\n"
            "stub = b'#!/bin/sh\\nexit 0\\n' * 5\n"
            "b = io.BytesIO(); zipfile.ZipFile(b, 'w').close()\n"
            "open('joined.zip', 'wb').write(stub + b.getvalue())\n"
            "open('appended.zip', 'wb').write(stub)\n"
            "zipfile.ZipFile('appended.zip', 'a').close()\n"
            "assert open('appended.zip', 'rb').read() != open('joined.zip', 'rb').read()\n");
  ASSERT_EQ(Run("python3 make.py").status, 0);
  qvt::Spit(dir_ / "new.txt", "would join the archive\n");
  for (const char* name : {"joined.zip", "appended.zip"}) {
    SCOPED_TRACE(name);
    const std::string before = qvt::Slurp(dir_ / name);
    qvt::Result l = Tool(std::string("list ") + name);
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, "");
    EXPECT_NE(l.err.find("extra 85 bytes at beginning of Zip file"), std::string::npos) << l.err;
    qvt::Result zi = Run(std::string("zipinfo ") + name);
    EXPECT_NE((zi.out + zi.err).find("number of entries: 0"), std::string::npos) << zi.out << zi.err;
    qvt::Result add = Tool(std::string("add ") + name + " new.txt --method deflate");
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find("error 30: The archive is read-only and cannot be changed."), std::string::npos)
        << add.err;
    qvt::Result del = Tool(std::string("delete ") + name + " new.txt");
    EXPECT_EQ(del.status, 1);
    EXPECT_EQ(qvt::Slurp(dir_ / name), before) << "the archive changed";
  }
  // Without bytes in front an empty archive is an ordinary one that an add fills.
  ASSERT_EQ(Run("python3 -c \"import zipfile; zipfile.ZipFile('plain.zip', 'w').close()\"").status, 0);
  qvt::Result add = Tool("add plain.zip new.txt --method deflate");
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_NE(Run("unzip -l plain.zip").out.find("new.txt"), std::string::npos);
}

// zip -A counts the offsets from the start of the file: the archive is an ordinary one, which an add
// rewrites and unzip then reads.
class Adjusted : public qvt::ToolTest {};

TEST_F(Adjusted, AnOrdinaryArchiveThatAChangeRewrites) {
  qvt::MakeMixedTree(dir_);
  qvt::fs::rename(dir_ / "src", dir_ / "tree");
  ASSERT_EQ(Run("zip -qr k.zip tree && (printf '#!/bin/sh\\nexit 0\\n'; cat k.zip) > a.zip && zip -qA a.zip").status, 0);
  qvt::Result l = Tool("list a.zip");
  EXPECT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(l.err.find("extra"), std::string::npos) << l.err;
  qvt::Spit(dir_ / "new.txt", "joins the archive\n");
  qvt::Result add = Tool("add a.zip new.txt --method deflate");
  ASSERT_EQ(add.status, 0) << add.err;
  qvt::Result t = Run("unzip -tq a.zip");
  EXPECT_LE(t.status, 1) << t.out << t.err;
  EXPECT_NE(Run("unzip -l a.zip").out.find("new.txt"), std::string::npos);
}

}  // namespace
