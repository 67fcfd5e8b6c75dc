// Adding a tree whose members span every way a member's pipe runs (stored and Deflate at levels 6 and
// 9, empty, on the caller's thread, on one pool thread, threaded, held whole or waiting above the hold
// limit): the members come out in stored-name order with their data, which unzip, 7z, python3 and
// bsdtar read back, the archive is the same byte for byte run after run, and an abort at any point of
// the parallel run leaves the old archive as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/Write/QvAddPipe.h"
#include "QvArcLib/Zip/Write/QvAddTargetNode.h"

using namespace QvArcLib;
using zipc::Quote;
using zipc::Sh;

namespace {

// root/tree: many small files, and files on both sides of the one-thread limit and of the hold limit.
void MakeMixedTree(const std::string& root) {
  const std::string limit = std::to_string(QvAddPipe::kInlineLimit);
  const std::string hold = std::to_string(QvAddTargetNode::kHoldLimit);
  std::string out;
  ASSERT_EQ(Sh("python3 -c " +
                   Quote("import sys,os,random\n"
                         "random.seed(9)\n"
                         "root=sys.argv[1]; limit=int(sys.argv[2]); hold=int(sys.argv[3])\n"
                         "sizes={5:limit-1,6:limit,7:limit+1,8:hold+12345,9:3*limit}\n"
                         "for i in range(300):\n"
                         "  d=os.path.join(root,'tree','d%d' % (i % 7))\n"
                         "  os.makedirs(d, exist_ok=True)\n"
                         "  n=sizes.get(i % 60, random.randrange(0, 4000))\n"
                         "  text=(b'line %d of a header file\\n' % i) * (n // 24 + 1)\n"
                         "  data=text[:n] if i % 2 else random.randbytes(n)\n"
                         "  p=os.path.join(d,'f%04d' % i)\n"
                         "  open(p,'wb').write(data)\n"
                         "  os.utime(p,(1600000000,1600000000))\n") +
                   " " + Quote(root) + " " + limit + " " + hold,
               &out),
            0)
      << out;
}

QvArcAddOptions Options(QvZipFile& zip, const std::string& root, QvCompressionMethodOption method, int level = 6) {
  QvArcAddOptions o(zip.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(root + "/tree", true, 5, root));
  o.SetCompressionMethod(method);
  o.SetCompressionLevel(level);
  return o;
}

std::vector<std::string> WithoutEndSlash(std::vector<std::string> names) {
  for (std::string& n : names)
    while (!n.empty() && n.back() == '/') n.pop_back();
  return names;
}

}  // namespace

TEST(AddTree, EverySizeClassKeepsOrderDataAndTheSameBytesRunAfterRun) {
  zipw::TempDir dir;
  MakeMixedTree(dir / "root");
  std::string out;
  ASSERT_EQ(Sh("cd " + Quote(dir / "root") + " && zip -qr " + Quote(dir / "peer.zip") + " tree", &out), 0) << out;
  const std::pair<QvCompressionMethodOption, int> kinds[] = {
      {kQvCompStore, 6}, {kQvCompDeflate, 6}, {kQvCompDeflate, 9}};
  for (const auto& [method, level] : kinds) {
    SCOPED_TRACE(std::to_string(method) + " level " + std::to_string(level));
    std::string first;
    for (const char* name : {"a.zip", "b.zip"}) {
      const std::string zip = dir / name;
      std::filesystem::remove(zip);
      zipc::Archive a(zip);
      QvArcAddOptions o = Options(a.zip, dir / "root", method, level);
      ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
      EXPECT_EQ(zipc::Compare(dir / "peer.zip", zip), "same");
      const std::vector<std::string> names = WithoutEndSlash(zipc::Names(zip));
      EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
      EXPECT_EQ(names.size(), 300u + 8u);  // the files, tree/ and its seven folders
      if (first.empty()) {
        first = zipw::ReadAll(zip);
      } else {
        EXPECT_TRUE(zipw::ReadAll(zip) == first) << "the second run wrote other bytes";
      }
    }
    zipc::ExpectPeersAccept(dir / "a.zip");
    if (zipw::Have("bsdtar")) {
      const std::string x = dir / "x";
      std::filesystem::remove_all(x);
      std::filesystem::create_directories(x);
      EXPECT_EQ(Sh("bsdtar -xf " + Quote(dir / "a.zip") + " -C " + Quote(x) + " && diff -r " + Quote(x + "/tree") +
                       " " + Quote(dir / "root/tree"),
                   &out),
                0)
          << out;
    }
  }
}

TEST(AddTree, AnAbortAnywhereInTheParallelRunLeavesTheOldArchive) {
  zipw::TempDir dir;
  MakeMixedTree(dir / "root");
  zipc::MakeTree(dir / "old/small");
  const std::string zip = dir / "a.zip";
  ASSERT_EQ(Sh("cd " + Quote(dir / "old") + " && zip -qr " + Quote(zip) + " small"), 0);
  const std::string before = zipw::ReadAll(zip);
  // How often a whole run asks, on a copy elsewhere; then aborts from the first ask to the last.
  std::filesystem::create_directories(dir / "count");
  std::filesystem::copy_file(zip, dir / "count/a.zip");
  int asks = 0;
  {
    zipc::Archive a(dir / "count/a.zip");
    ASSERT_TRUE(a.Load());
    QvArcAddOptions o = Options(a.zip, dir / "root", kQvCompDeflate);
    ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
    asks = a.cb.asked.load();
  }
  std::filesystem::remove_all(dir / "count");
  ASSERT_GT(asks, 4);
  for (const int abortAfter : {0, asks / 4, asks / 2, asks - 1}) {
    SCOPED_TRACE(abortAfter);
    zipc::Archive a(zip);
    ASSERT_TRUE(a.Load());
    a.cb.abortAfter = abortAfter;
    QvArcAddOptions o = Options(a.zip, dir / "root", kQvCompDeflate);
    EXPECT_FALSE(a.zip.AddFiles(o, a.err));
    EXPECT_TRUE(zipw::ReadAll(zip) == before) << "the old archive changed";
    EXPECT_EQ(zipc::Listing(dir.Path()), (std::set<std::string>{"a.zip", "old", "root"}));
  }
  zipc::ExpectPeersAccept(zip);
}
