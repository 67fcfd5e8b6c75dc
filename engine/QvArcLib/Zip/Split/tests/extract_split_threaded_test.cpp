// Extracting and testing split archives (name.z01, name.z02, ..., name.zip): sets written by zip -s and
// by our own split add, members crossing part boundaries, stored, Deflate and AES; the tree equals what
// 7z x extracts from the same set. A missing or cut part fails cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "ExtractTestSupport.h"
#include "QvArcLib/Zip/Split/QvArchiveParts.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;
using Outcome = xtest::Outcome<>;
using xtest::Extract;

namespace {

void MakeSource(const std::string& root) {
  zipc::Touch(root + "/a.bin", zipw::RandomBytes(150000, 31));
  zipc::Touch(root + "/sub/b.bin", zipw::RandomBytes(90000, 32));
  zipc::Touch(root + "/sub/text.txt", std::string(200000, 't') + "end\n");
  zipc::Touch(root + "/small.txt", "between the large ones\n");
  zipc::Touch(root + "/sub/deep/c.bin", zipw::RandomBytes(70000, 33));
}

// "same" when both trees hold the same files with the same bytes.
std::string CompareTrees(const std::string& a, const std::string& b) {
  std::string out;
  Sh("python3 -c " +
         Quote("import sys,os,hashlib\n"
               "def t(r):\n"
               "  m={}\n"
               "  for d,_,fs in os.walk(r):\n"
               "    for f in fs:\n"
               "      p=os.path.join(d,f); m[os.path.relpath(p,r)]=hashlib.sha256(open(p,'rb').read()).hexdigest()\n"
               "  return m\n"
               "x=t(sys.argv[1]); y=t(sys.argv[2])\n"
               "print('same' if x==y and x else ('differ', sorted(set(x.items())^set(y.items()))))\n") +
         " " + Quote(a) + " " + Quote(b),
     &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

int Parts(const std::string& dir, const std::string& stem) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(stem + ".z", 0) == 0) ++n;
  return n;
}

}  // namespace

TEST(ExtractSplit, SetsFromZipGiveThePeersTree) {
  if (!zipw::Have("zip") || !zipw::Have("7z")) GTEST_SKIP() << "zip/7z missing";
  struct Case {
    const char* name;
    const char* level;
  } cases[] = {{"deflate", "-6"}, {"stored", "-0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zipw::TempDir dir;
    MakeSource(dir / "src");
    ASSERT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q -r " + c.level + " -s 64k " + Quote(dir / "set.zip") + " ."),
              0);
    ASSERT_GE(Parts(dir / "", "set"), 3);  // set.z01, set.z02, set.zip at least
    ASSERT_EQ(Sh("7z x " + Quote(dir / "set.zip") + " -o" + Quote(dir / "peer") + " >/dev/null"), 0);
    Outcome r;
    Extract(dir / "set.zip", dir / "ours", false, r);
    EXPECT_TRUE(r.ok) << r.err.id;
    EXPECT_EQ(CompareTrees(dir / "ours", dir / "peer"), "same");
    EXPECT_EQ(CompareTrees(dir / "ours", dir / "src"), "same");
    Outcome t;
    Extract(dir / "set.zip", "", true, t);
    EXPECT_TRUE(t.ok) << t.err.id;
    EXPECT_TRUE(t.cb.Saw(510));
  }
}

TEST(ExtractSplit, OurSplitAddReadsBack) {
  struct Case {
    const char* name;
    QvCompressionMethodOption method;
    const char* password;
  } cases[] = {{"deflate", kQvCompDeflate, nullptr}, {"stored", kQvCompStore, nullptr},
               {"aes", kQvCompDeflate, "split secret"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zipw::TempDir dir;
    MakeSource(dir / "root/src");
    const std::string zip = dir / "ours.zip";
    {
      zipc::Archive a(zip);
      QvArcAddOptions o(a.zip.SupportInfo());
      o.AddIncludeFilespec(zipc::Spec(dir / "root/src", true, 5, dir / "root"));
      o.SetCompressionMethod(c.method);
      if (c.password) {
        o.SetEncryptionMethodOption(QvEncryptionMethodOption(5));
        o.SetEncryptionPassword(QvLib::QvString(c.password));
      }
      QvAddSplitOptions split(a.zip.SupportInfo());
      split.SetSplitOn(true);
      split.SetSplitSize(65536);
      o.SetSplitOptions(split);
      ASSERT_TRUE(a.zip.AddFiles(o, a.err)) << a.err.id;
    }
    ASSERT_GE(Parts(dir / "", "ours"), 3);
    Outcome r;
    Extract(zip, dir / "out", false, r, c.password);
    EXPECT_TRUE(r.ok) << r.err.id;
    EXPECT_EQ(CompareTrees(dir / "out/src", dir / "root/src"), "same");
    Outcome t;
    Extract(zip, "", true, t, c.password);
    EXPECT_TRUE(t.ok) << t.err.id;
    if (zipw::Have("7z")) {
      ASSERT_EQ(Sh("7z x " + std::string(c.password ? "-p'split secret' " : "") + Quote(zip) + " -o" +
                   Quote(dir / "peer") + " >/dev/null"),
                0);
      EXPECT_EQ(CompareTrees(dir / "out", dir / "peer"), "same");
    }
  }
}

TEST(ExtractSplit, MissingOrDamagedPartFailsCleanly) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  MakeSource(dir / "src");
  ASSERT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q -r -6 -s 64k " + Quote(dir / "set.zip") + " ."), 0);
  // A part cut short: the members in it fail, nothing is written outside the target, no hang.
  const std::string z02 = dir / "set.z02";
  std::filesystem::resize_file(z02, std::filesystem::file_size(z02) / 2);
  Outcome cut;
  Extract(dir / "set.zip", dir / "cut", false, cut);
  EXPECT_FALSE(cut.ok);
  EXPECT_NE(cut.err.id, 0);
  // A part gone: the user is asked where it is; a cancelled prompt ends the run as interrupted before
  // anything is written.
  std::filesystem::remove(dir / "set.z01");
  Outcome gone;
  Extract(dir / "set.zip", dir / "gone", false, gone);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.err.id, 8);
  EXPECT_TRUE(!std::filesystem::exists(dir / "gone") || std::filesystem::is_empty(dir / "gone"));
}

namespace {
// Answers the part prompt with a folder and the first name it lists, and remembers what it was asked.
class LocatingCallback : public zipc::Callback {
 public:
  bool ExtractLocationPrompt(const QvLib::FidString&, QvLib::FidString& folder, int part, QvLib::FidList& names,
                             int& choice) override {
    asked.push_back(part);
    QvLib::FidString n;
    names.ResetToBeginning();
    if (names.Next(n)) offered.push_back(n.Utf8());
    folder = QvLib::FidString(answer.c_str());
    choice = 1;
    return true;
  }
  std::string answer;
  std::vector<int> asked;
  std::vector<std::string> offered;
};
}  // namespace

// A part moved to another folder is asked for, found there, and the set extracts whole.
TEST(ExtractSplit, AMissingPartIsAskedFor) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  MakeSource(dir / "src");
  ASSERT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q -r -0 -s 64k " + Quote(dir / "set.zip") + " ."), 0);
  ASSERT_GE(Parts(dir.Path(), "set"), 3);
  std::filesystem::create_directory(dir / "moved");
  std::filesystem::rename(dir / "set.z02", dir / "moved/set.z02");
  xtest::Outcome<LocatingCallback> r;
  r.cb.answer = dir / "moved";
  Extract(dir / "set.zip", dir / "out", false, r);
  EXPECT_TRUE(r.ok) << r.err.id;
  EXPECT_EQ(r.cb.asked, std::vector<int>{2});
  ASSERT_FALSE(r.cb.offered.empty());
  EXPECT_EQ(r.cb.offered[0], "set.z02");
  EXPECT_EQ(CompareTrees(dir / "src", dir / "out"), "same");
}

TEST(ExtractSplit, PositionedReadsCrossParts) {
  zipw::TempDir dir;
  zipc::Touch(dir / "p.z01", "abc");
  zipc::Touch(dir / "p.z02", "");
  zipc::Touch(dir / "p.z03", "defgh");
  zipc::Touch(dir / "p.zip", "ij");
  const auto names = QvArchiveParts::SplitPartNames(dir / "p.zip", 4);
  ASSERT_EQ(names.size(), 4u);
  QvArchiveParts parts;
  ASSERT_TRUE(parts.Open(names));
  EXPECT_EQ(parts.Size(), 10);
  EXPECT_EQ(parts.Start(2), 3);
  EXPECT_EQ(parts.Start(3), 8);
  EXPECT_EQ(parts.Start(4), -1);
  struct Read {
    int64_t at;
    size_t n;
    std::string want;
  } reads[] = {{0, 10, "abcdefghij"}, {2, 3, "cde"}, {3, 5, "defgh"}, {7, 10, "hij"}, {10, 4, ""}, {11, 1, ""}};
  for (const Read& r : reads) {
    std::string buf(r.n, '\0');
    const ssize_t got = parts.Pread(buf.data(), r.n, r.at);
    ASSERT_GE(got, 0) << r.at;
    EXPECT_EQ(buf.substr(0, static_cast<size_t>(got)), r.want) << r.at;
  }
  const auto gaps = QvArchiveParts::SplitPartNames(dir / "p.zip", 6);  // p.z04 and p.z05 missing
  ASSERT_EQ(gaps.size(), 6u);
  EXPECT_TRUE(gaps[3].empty() && gaps[4].empty());
  EXPECT_FALSE(gaps[2].empty());
  // A header's largest part count: every name is looked up, only those there are found, in each naming.
  zipc::Touch(dir / "p.z100", "k");
  zipc::Touch(dir / "p.zip.65000", "l");
  std::filesystem::create_directory(dir / "p.z200");
  const auto many = QvArchiveParts::SplitPartNames(dir / "p.zip", 65535);
  ASSERT_EQ(many.size(), 65535u);
  EXPECT_EQ(many[99], dir / "p.z100");
  EXPECT_EQ(many[64999], dir / "p.zip.65000");
  EXPECT_TRUE(many[199].empty());  // a folder is no part
  EXPECT_EQ(std::count_if(many.begin(), many.end(), [](const std::string& n) { return !n.empty(); }), 6);
}
