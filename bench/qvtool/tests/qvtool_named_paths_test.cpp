// The paths named on qvtool add's command line, beside zip -r -y run with the same names on the same
// tree: a folder adds its own tree and no namesake folder or file elsewhere, a file adds that file,
// "." the working folder's contents, each under the name the user gave it; links are stored as links.
// Members are compared by name, kind (file, folder, link) and bytes (a link's bytes are its target).
#include <gtest/gtest.h>

#include <string>

#include "QvToolTestSupport.h"

namespace {

// One line a member, sorted: name, kind and the SHA-1 of its bytes.
const char kMembers[] =
    "import hashlib, stat, sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "out = []\n"
    "for i in z.infolist():\n"
    "    mode = i.external_attr >> 16\n"
    "    kind = 'link' if stat.S_ISLNK(mode) else 'dir' if i.filename.endswith('/') else 'file'\n"
    "    out.append('%s\\t%s\\t%s' % (i.filename, kind, hashlib.sha1(z.read(i)).hexdigest()))\n"
    "print('\\n'.join(sorted(out)))\n";

class NamedPaths : public qvt::ToolTest {
 protected:
  void SetUp() override {
    qvt::ToolTest::SetUp();
    const qvt::fs::path w = dir_ / "w";
    qvt::fs::create_directories(w / "docs/sub");
    qvt::fs::create_directories(w / "docs/.hid");
    qvt::fs::create_directories(w / "docs/empty");
    qvt::fs::create_directories(w / "deep/docs");
    qvt::Spit(w / "docs/p.txt", "p in docs\n");
    qvt::Spit(w / "docs/sub/q.txt", qvt::TextBytes(5000, 1));
    qvt::Spit(w / "docs/sub/p.txt", "a namesake of docs/p.txt\n");
    qvt::Spit(w / "docs/.dot", "dot-file\n");
    qvt::Spit(w / "docs/.hid/h.txt", "inside a dot-folder\n");
    qvt::Spit(w / "deep/docs/secret.txt", "in a namesake folder\n");
    qvt::Spit(w / "deep/docs/p.txt", "another namesake\n");
    qvt::Spit(w / "deep/p.txt", "and another\n");
    qvt::Spit(w / "top.txt", "top\n");
    qvt::Spit(w / ".top-dot", "top dot-file\n");
    qvt::fs::create_symlink("p.txt", w / "docs/link-file");
    qvt::fs::create_symlink("../deep", w / "docs/link-dir");
    qvt::fs::create_symlink("nowhere", w / "docs/dangling");
    qvt::Spit(dir_ / "members.py", kMembers);
  }

  // The members of an archive in the test folder.
  std::string Members(const std::string& archive) {
    qvt::Result r = Run("python3 members.py " + archive);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // Runs qvtool add and zip -r -y in folder (below w) on the same names; answers both member lists.
  std::pair<std::string, std::string> Both(const std::string& names, const std::string& folder = ".",
                                           const std::string& options = "--hidden") {
    const std::string cd = "cd w/" + folder + " && ";
    qvt::fs::remove(dir_ / "q.zip");
    qvt::fs::remove(dir_ / "z.zip");
    qvt::Result q = Run(cd + qvt::Quote(tool_.string()) + " add " + qvt::Quote((dir_ / "q.zip").string()) + " " +
                        names + " --method deflate " + options);
    EXPECT_EQ(q.status, 0) << names << "\n" << q.err;
    qvt::Result z = Run(cd + "zip -q -r -y " + qvt::Quote((dir_ / "z.zip").string()) + " " + names);
    EXPECT_EQ(z.status, 0) << names << "\n" << z.err;
    return {Members("q.zip"), Members("z.zip")};
  }
};

// Without --hidden, zip's list less every name with a dot-file or dot-folder in it.
std::string WithoutHidden(const std::string& lines) {
  std::string out, line;
  for (char c : lines) {
    if (c != '\n') {
      line += c;
      continue;
    }
    std::string name = "/" + line.substr(0, line.find('\t'));
    if (name.find("/.") == std::string::npos) out += line + "\n";
    line.clear();
  }
  return out;
}

TEST_F(NamedPaths, StoredAsZipStoresThem) {
  const struct {
    const char* names;
    const char* folder;  // where both run, below w
  } cases[] = {
      {"docs", "."},
      {"docs/", "."},
      {"./docs", "."},
      {"docs/sub", "."},
      {"docs/p.txt", "."},
      {"docs/sub/p.txt top.txt", "."},
      {"docs deep/docs", "."},
      {".", "."},
      {".", "docs"},
      {"docs/link-file docs/link-dir docs/dangling", "."},
      {"docs", "deep"},
      {"'a name with spaces'", "."},
  };
  qvt::fs::create_directories(dir_ / "w/a name with spaces");
  qvt::Spit(dir_ / "w/a name with spaces/s.txt", "spaces\n");
  for (const auto& c : cases) {
    auto [ours, zip] = Both(c.names, c.folder);
    EXPECT_FALSE(zip.empty()) << c.names;
    EXPECT_EQ(ours, zip) << "names: " << c.names << " in w/" << c.folder;
  }
  // An absolute path loses its leading "/" in both.
  auto [ours, zip] = Both(qvt::Quote((dir_ / "w/docs/sub/q.txt").string()));
  EXPECT_NE(ours.find((dir_ / "w/docs/sub/q.txt").relative_path().string() + "\tfile"), std::string::npos) << ours;
  EXPECT_EQ(ours, zip);
}

// A named folder never pulls in namesake folders or files below the working folder.
TEST_F(NamedPaths, NamesakesElsewhereStayOut) {
  auto [ours, zip] = Both("docs");
  EXPECT_EQ(ours.find("secret.txt"), std::string::npos) << ours;
  EXPECT_EQ(ours.find("deep/"), std::string::npos) << ours;
  auto [file, zfile] = Both("docs/p.txt");
  EXPECT_EQ(file.substr(0, file.find('\t')), "docs/p.txt") << file;
  EXPECT_EQ(file.find('\n'), file.size() - 1) << "one member only:\n" << file;
}

// Without --hidden, dot-files and dot-folders below a named folder stay out, and nothing else does.
TEST_F(NamedPaths, DotFilesNeedHidden) {
  for (const char* names : {"docs", "."}) {
    auto [ours, zip] = Both(names, ".", "");
    EXPECT_EQ(ours, WithoutHidden(zip)) << names;
    EXPECT_NE(ours, zip) << names << ": the tree has dot-files";
  }
}

// A quoted wildcard is matched by the engine in its folder and the folders below it; the stored names
// keep the folder it was written with.
TEST_F(NamedPaths, WildcardOnlyWhenWritten) {
  qvt::Result q = Run("cd w && " + qvt::Quote(tool_.string()) + " add ../q.zip 'docs/*.txt' --method store");
  ASSERT_EQ(q.status, 0) << q.err;
  const std::string names = Members("q.zip");
  EXPECT_NE(names.find("docs/p.txt\tfile"), std::string::npos) << names;
  EXPECT_NE(names.find("docs/sub/q.txt\tfile"), std::string::npos) << names;
  EXPECT_NE(names.find("docs/sub/p.txt\tfile"), std::string::npos) << names;
  EXPECT_EQ(names.find("deep/"), std::string::npos) << names;
  EXPECT_EQ(names.find("top.txt"), std::string::npos) << names;
  EXPECT_EQ(names.find("link"), std::string::npos) << names;
}

// A path that climbs out of the working folder, or up and down again, is stored without its ".."
// steps (zip keeps them, which unzip then refuses to extract as they stand), and a missing name fails
// without an archive.
TEST_F(NamedPaths, ClimbingPathsAndMissingNames) {
  qvt::Result q = Run("cd w/deep && " + qvt::Quote(tool_.string()) +
                      " add ../../q.zip ../docs/p.txt ../top.txt docs/../../docs/sub/q.txt --method deflate");
  ASSERT_EQ(q.status, 0) << q.err;
  std::string members = Members("q.zip");
  EXPECT_NE(members.find("docs/p.txt\tfile"), std::string::npos) << members;
  EXPECT_NE(members.find("top.txt\tfile"), std::string::npos) << members;
  EXPECT_NE(members.find("docs/sub/q.txt\tfile"), std::string::npos) << members;
  EXPECT_EQ(members.find(".."), std::string::npos) << members;

  q = Run("cd w && " + qvt::Quote(tool_.string()) + " add ../m.zip no-such-name");
  EXPECT_EQ(q.status, 1) << q.err;
  EXPECT_FALSE(qvt::fs::exists(dir_ / "m.zip"));
  EXPECT_EQ(Run("cd w && " + qvt::Quote(tool_.string()) + " add ../m.zip ''").status, 64);
}

}  // namespace
