// Extracting and testing Zip archives against peers: trees from zip, 7z (every method, AES), python
// zipfile and bsdtar match what unzip or 7z extract; hostile archives write nothing outside the target
// and end with their codes; passwords, CRC and authentication failures; members marked as needing
// version 6.3.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

namespace fs = std::filesystem;
using QvArcLib::QvExtractSettings;

namespace {

// The environment variable wins over the path compiled in as a macro, so the test binary can be
// pointed at another source tree without a rebuild.
std::string SourceDir() {
  const char* s = getenv("QV_SOURCE_DIR");
  return s ? s : QV_SOURCE_DIR;
}
// Wraps a string in single quotes for the shell. A quote inside it closes the string, adds an
// escaped quote and opens the string again, so it's becomes 'it'\''s'.
std::string Q(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
// Runs a shell command and returns its output. Without rc, a non-zero status fails the test but
// lets it continue; with rc, the caller gets the raw pclose status and no check is made. The
// stderr redirection is appended to the text, so in a chain joined by && it applies to the last
// command only.
std::string Sh(const std::string& cmd, int* rc = nullptr) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A failed popen counts as -1, so it trips the same check as a failing command.
  int r = p ? pclose(p) : -1;
  if (rc) {
    *rc = r;
  } else {
    EXPECT_EQ(r, 0) << cmd << "\n" << out;
  }
  return out;
}
// Gives only the start of a command line. Callers append a subcommand such as tree, hostile or
// flip, and its quoted arguments.
std::string Fixtures() { return "python3 " + Q(SourceDir() + "/engine/QvArcLib/Zip/Extract/tests/extract_fixtures.py"); }

struct TempDir {
  TempDir() {
    // mkdtemp replaces the six X characters in the buffer itself, so it needs a writable string
    // and not a temporary's c_str().
    std::string t = (fs::temp_directory_path() / "qvextractXXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    // Folders without owner permissions would block the removal, so access is restored first. The
    // trailing true forces a zero status, because Sh would otherwise report a chmod problem as a
    // test failure.
    Sh("chmod -R u+rwx " + Q(path) + " ; true");
    std::error_code ec;
    // The error_code form is used because an exception leaving a destructor would end the whole
    // test program.
    fs::remove_all(path, ec);
  }
  std::string path;
};

class Callback : public QvArcLib::QvArcCallback {
 public:
  int keepDamaged = QvArcLib::kQvIdNo;
  int dotDot = 1;  // skip
  // Messages, questions and status lines all put their ids here, so Has tells that an id turned up
  // but not by which route. Worker threads may add to it at the same time, hence the mutex.
  std::vector<int> ids;
  std::vector<std::wstring> texts;
  std::mutex mutex;

  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg& m) override {
    std::lock_guard<std::mutex> l(mutex);
    ids.push_back(m.id);
    // Only ProcessMessage keeps rendered text. TextHas therefore cannot find words that appeared
    // only in a question or a status line.
    texts.push_back(m.RenderWithoutResources().ToWstring());
    return true;
  }
  // 351 asks whether to keep a damaged file and has its own setting. Any other question gets yes,
  // so one bad member does not end the run and the tests can check that its neighbours were
  // extracted.
  int MsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg&, QvArcLib::QvMsgBoxOption) override {
    std::lock_guard<std::mutex> l(mutex);
    ids.push_back(m.id);
    if (m.id == 351) return keepDamaged;
    return QvArcLib::kQvIdYes;  // continue with the next file
  }
  int DotDotPrompt(const QvLib::FidString&) override { return dotDot; }
  void SetStatusText(QvArcLib::QvStatusWindowOption, const QvLib::QvMsg& m) override {
    std::lock_guard<std::mutex> l(mutex);
    ids.push_back(m.id);
  }
  int ReplacePrompt(const QvArcLib::QvOverwriteInfo&) override { return 0; }
  std::string offered;  // the password the prompt gives, empty to refuse
  int prompts = 0;
  // An empty offered password returns 0 and leaves the argument untouched; otherwise the password
  // is filled in and 1 is returned. prompts counts both outcomes, so a test can see whether an
  // accepted answer was asked for again.
  int IncorrectPassword(const QvLib::FidString&, QvLib::QvString& password, QvArcLib::QvPasswordPromptOption) override {
    std::lock_guard<std::mutex> l(mutex);
    ++prompts;
    if (offered.empty()) return 0;
    password = QvLib::QvString(offered.c_str());
    return 1;
  }
  bool Has(int id) {
    std::lock_guard<std::mutex> l(mutex);
    for (int i : ids)
      if (i == id) return true;
    return false;
  }
  bool TextHas(const std::wstring& s) {
    std::lock_guard<std::mutex> l(mutex);
    for (auto& t : texts)
      if (t.find(s) != std::wstring::npos) return true;
    return false;
  }
};

// On success err.id is expected to remain 0, which the hostile table checks for its abs and setuid
// rows.
struct Outcome {
  bool ok = false;
  QvLib::QvErrorInfo err;
};

// A load failure comes back in the same Outcome as an extraction failure, with ok false, so
// callers check one result whichever stage refused the archive.
Outcome ExtractWith(const std::string& archive, Callback& cb, const QvExtractSettings& s) {
  QvArcLib::QvZipFile zip{QvLib::FidString(archive.c_str())};
  zip.SetCallbacks(&cb);
  Outcome o;
  QvLib::QvErrorInfo loadErr;
  if (!zip.Load(0, -1, nullptr, loadErr)) {
    o.err = loadErr;
    return o;
  }
  o.ok = QvArcLib::QvZipRunExtractor(zip, s, o.err);
  return o;
}

// Shorthand for the usual run. It turns on overwriteAll, so ReplacePrompt is not consulted; tests
// about taken names fill in their own settings and call ExtractWith. A null password leaves the
// setting at its default.
Outcome Extract(const std::string& archive, const std::string& target, Callback& cb, bool testing = false,
                const char* password = nullptr) {
  QvExtractSettings s;
  s.targetFolder = target;
  s.testing = testing;
  s.overwriteAll = true;
  if (password) s.password = QvLib::QvString(password);
  return ExtractWith(archive, cb, s);
}

// name -> (description without time, time)
std::map<std::string, std::pair<std::string, long>> Digest(const std::string& dir) {
  // Each digest line is split at white space into name, kind, mode, time and sha. The time is kept
  // apart from the description because times are compared with a tolerance and everything else
  // exactly.
  std::map<std::string, std::pair<std::string, long>> out;
  std::istringstream in(Sh(Fixtures() + " tree-digest " + Q(dir)));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string name, kind, mode, time, sha;
    ls >> name >> kind >> mode >> time >> sha;
    // Only files carry a time and a hash into the result. Other kinds get time 0, since
    // ExpectSameTree compares times for files alone.
    if (kind == "file") out[name] = {kind + " " + mode + " " + sha, std::stol(time)};
    else out[name] = {kind + " " + mode, 0};
  }
  return out;
}

// Checks both directions: each peer entry must exist in our tree with the same description, and
// our tree may hold nothing more.
void ExpectSameTree(const std::string& ours, const std::string& peer, bool compareTimes = true) {
  auto a = Digest(ours), b = Digest(peer);
  // An empty peer digest would mean the peer tool or the digest failed. Without this stop, two
  // empty trees would count as equal.
  ASSERT_FALSE(b.empty());
  for (auto& [name, v] : b) {
    auto it = a.find(name);
    ASSERT_NE(it, a.end()) << "missing " << name;
    EXPECT_EQ(it->second.first, v.first) << name;
    if (compareTimes && v.first.rfind("file", 0) == 0) {
      // Zip's DOS time field counts in steps of two seconds, so a file from 12:00:01 may come out
      // as 12:00:00 or 12:00:02 depending on which time field a tool used.
      EXPECT_LE(std::labs(it->second.second - v.second), 2) << name;
    }
  }
  for (auto& [name, v] : a) EXPECT_TRUE(b.count(name)) << "extra " << name;
}

// Every path below root that is not inside one of the allowed folders.
std::vector<std::string> Outside(const std::string& root, const std::set<std::string>& allowed) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    // Only the first component decides: deep/target/a gives "deep". For an entry directly below
    // root, find returns npos and substr yields the whole name.
    std::string top = rel.substr(0, rel.find('/'));
    if (!allowed.count(top)) out.push_back(rel);
    // A link is reported like other entries but not entered, so what it points to is not listed as
    // if it lay below root.
    if (it->is_symlink()) {
      it.disable_recursion_pending();
    }
  }
  return out;
}

}  // namespace

TEST(ExtractZip, PeerArchivesGiveThePeersTree) {
  TempDir t;
  const std::string src = t.path + "/src";
  Sh(Fixtures() + " tree " + Q(src));
  struct Case {
    std::string name, make, peer;
  } cases[] = {
      {"zip", "cd " + Q(src) + " && zip -q -r -y ARC .", "unzip -q ARC -d OUT"},
      {"7z-deflate", "cd " + Q(src) + " && 7z a -tzip -snl -mm=Deflate ARC . >/dev/null", "7z x -snld ARC -oOUT >/dev/null"},
      {"7z-deflate64", "cd " + Q(src) + " && 7z a -tzip -snl -mm=Deflate64 ARC . >/dev/null", "7z x -snld ARC -oOUT >/dev/null"},
      {"7z-bzip2", "cd " + Q(src) + " && 7z a -tzip -snl -mm=BZip2 ARC . >/dev/null", "7z x -snld ARC -oOUT >/dev/null"},
      {"7z-lzma", "cd " + Q(src) + " && 7z a -tzip -snl -mm=LZMA ARC . >/dev/null", "7z x -snld ARC -oOUT >/dev/null"},
      {"7z-ppmd", "cd " + Q(src) + " && 7z a -tzip -snl -mm=PPMd ARC . >/dev/null", "7z x -snld ARC -oOUT >/dev/null"},
      {"7z-aes", "cd " + Q(src) + " && 7z a -tzip -snl -mem=AES256 -psecret ARC . >/dev/null",
       "7z x -snld -psecret ARC -oOUT >/dev/null"},
      {"python", "cd " + Q(src) + " && python3 -c \"import zipfile,os,sys\nwith zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                 " for d,ds,fs in os.walk('.'):\n  for n in sorted(ds+fs):\n   p=os.path.join(d,n)\n"
                 "   if not os.path.islink(p): z.write(p, compress_type=[0,8,12,14][len(n)%4])\" ARC",
       "7z x -snld ARC -oOUT >/dev/null"},
      {"bsdtar", "cd " + Q(src) + " && bsdtar -a -cf ARC .", "unzip -q ARC -d OUT"},
  };
  // The peer tool unpacks the same archive that we do, so the comparison is with its result and
  // not with the source tree. Details the archive format drops then do not count as our errors.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string arc = t.path + "/" + c.name + ".zip";
    // Fills in the archive and output paths, quoted for the shell. The make commands contain no
    // OUT, so an empty path is passed for them.
    auto sub = [&](std::string s, const std::string& out) {
      for (size_t p; (p = s.find("ARC")) != std::string::npos;) s.replace(p, 3, Q(arc));
      for (size_t p; (p = s.find("OUT")) != std::string::npos;) s.replace(p, 3, Q(out));
      return s;
    };
    Sh(sub(c.make, ""));
    std::string peer = t.path + "/" + c.name + "-peer", ours = t.path + "/" + c.name + "-ours";
    Sh(sub(c.peer, peer));
    Callback cb;
    Outcome o = Extract(arc, ours, cb, false, c.name == "7z-aes" ? "secret" : nullptr);
    EXPECT_TRUE(o.ok) << o.err.id << "/" << o.err.level;
    ExpectSameTree(ours, peer);
    // Testing gets a fresh callback, so ids left over from the extraction cannot satisfy the
    // checks on 594, 475 and 510.
    Callback tcb;
    Outcome tested = Extract(arc, "", tcb, true, c.name == "7z-aes" ? "secret" : nullptr);
    EXPECT_TRUE(tested.ok) << tested.err.id;
    EXPECT_TRUE(tcb.Has(594));  // "Tested OK" per member
    EXPECT_TRUE(tcb.Has(475));  // "Testing" status line
    EXPECT_TRUE(tcb.Has(510));  // no errors detected
    EXPECT_TRUE(cb.Has(474));   // "Extracting" status line
  }
}

TEST(ExtractZip, HostileArchivesStayInsideTheTarget) {
  TempDir t;
  Sh(Fixtures() + " hostile " + Q(t.path + "/h"));
  struct Case {
    const char* name;
    // With -1 only success or failure is checked and the error id is left open. A code of 0 goes
    // with the rows that must succeed.
    int code;  // -1: any
    bool ok;
  } cases[] = {
      {"dotdot", 220, false},     {"abs", 0, true},          {"climb", 220, false},
      {"backslash", 220, false},  {"nul", -1, false},        {"link-root", 220, false},
      {"link-up", 220, false},    {"link-chain", 220, false}, {"setuid", 0, true},
      {"overlap", 249, false},    {"usize-small", 249, false}, {"usize-large", 223, false},
      {"csize-past", 249, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string root = t.path + "/" + c.name;
    // The target sits two levels below root, so a member that climbs one level lands in root/deep
    // and one that climbs two lands in root. Both places are searched afterwards.
    std::string target = root + "/deep/target";
    fs::create_directories(target);
    Callback cb;
    Outcome o = Extract(t.path + "/h/" + c.name + ".zip", target, cb);
    EXPECT_EQ(o.ok, c.ok) << o.err.id;
    if (c.code >= 0) {
      EXPECT_EQ(o.err.id, c.code);
    }
    // The first sweep finds anything beside deep and the second anything beside target. Only the
    // target's own contents are left out.
    for (auto& p : Outside(root, {"deep"})) ADD_FAILURE() << "written outside: " << p;
    for (auto& p : Outside(root + "/deep", {"target"})) ADD_FAILURE() << "written outside: " << p;
  }
  // Modes from the archive lose setuid, setgid and sticky; folders keep owner rwx.
  struct stat st;
  std::string base = t.path + "/setuid/deep/target/";
  // lstat looks at the entry itself. With stat, a link put in its place would pass on the mode of
  // whatever it points to.
  ASSERT_EQ(lstat((base + "suid").c_str(), &st), 0);
  // The mask 07777 takes in the three special bits, so equality with 0755 proves that they are
  // gone and that the ordinary permissions are right. For sticky only the special bits are
  // checked.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(lstat((base + "sgid").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(lstat((base + "sticky").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07000, 0u);
  ASSERT_EQ(lstat((base + "lockeddir").c_str(), &st), 0);
  // Owner access is needed for the run itself: without write and search permission on lockeddir,
  // an ordinary user could not create lockeddir/f.
  EXPECT_EQ(st.st_mode & 0700, 0700u);
  EXPECT_TRUE(fs::exists(base + "lockeddir/f"));
  // A link the archive makes is never followed: "link/payload" is a plain file in a plain folder.
  std::string lr = t.path + "/link-root/deep/target/";
  // symlink_status does not follow links, so a link to a real folder would fail here although
  // is_directory on the plain path would accept it.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(lr + "link")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lr + "link/payload")));
}

TEST(ExtractZip, LinksInsideTheTargetAreMadeAfterTheFiles) {
  TempDir t;
  std::string arc = t.path + "/l.zip";
  // A Zip link is a member whose Unix mode, in the upper 16 bits of the external attributes, says
  // link and whose data is the link's target. "good" is stored before dir/file, so at its turn in
  // archive order the target does not exist yet.
  Sh("python3 -c \"import zipfile,stat\nz=zipfile.ZipFile('" + arc + "','w')\n"
     "def i(n,m):\n zi=zipfile.ZipInfo(n); zi.create_system=3; zi.external_attr=m<<16; return zi\n"
     "z.writestr(i('good', stat.S_IFLNK|0o777), 'dir/file')\n"
     "z.writestr(i('dir/file', stat.S_IFREG|0o644), b'real')\n"
     "z.writestr(i('out', stat.S_IFLNK|0o777), '../../etc')\nz.close()\"");
  Callback cb;
  Outcome o = Extract(arc, t.path + "/x", cb);
  EXPECT_EQ(o.err.id, 220);  // the climbing link is skipped with the parent-folder warning
  EXPECT_TRUE(cb.Has(353));
  EXPECT_EQ(fs::read_symlink(t.path + "/x/good"), "dir/file");
  // The status of the link itself is examined, because a plain exists would also be false for a
  // link that was made but dangles.
  EXPECT_FALSE(fs::exists(fs::symlink_status(t.path + "/x/out")));
  // Allowed by the user, the same link is made.
  Callback allow;
  allow.dotDot = 2;
  // A new folder is used, so the link found there must come from this run.
  Outcome o2 = Extract(arc, t.path + "/y", allow);
  EXPECT_TRUE(o2.ok) << o2.err.id;
  EXPECT_EQ(fs::read_symlink(t.path + "/y/out"), "../../etc");
}

TEST(ExtractZip, PasswordsCrcAndAuthentication) {
  TempDir t;
  const std::string src = t.path + "/src";
  Sh(Fixtures() + " tree " + Q(src));
  std::string trad = t.path + "/trad.zip", aes = t.path + "/aes.zip", plain = t.path + "/plain.zip";
  Sh("cd " + Q(src) + " && zip -q -r -P secret " + Q(trad) + " docs");
  // Copy stores the data without compression. The byte flipped later then reaches the
  // authentication check and cannot show up as a decompression error first.
  Sh("cd " + Q(src) + " && 7z a -tzip -mm=Copy -mem=AES256 -psecret " + Q(aes) + " docs >/dev/null");
  // Stored members again (-0), so that the flipped byte gives a CRC error, 247. In a compressed
  // member the decoder might stop earlier with a different code.
  Sh("cd " + Q(src) + " && zip -q -r -0 " + Q(plain) + " docs empty.txt");
  // Traditional encryption checks one byte, so a wrong password passes one member's check in 256;
  // python3 picks one that every member's check refuses (zip's cipher headers differ each run).
  const std::string pick = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
files = [i for i in z.infolist() if not i.is_dir()]
for n in range(1000):
  p = ('nope%d' % n).encode()
  refused = 0
  for i in files:
    try:
      z.open(i, pwd=p).close()
    except RuntimeError:
      refused += 1
  if refused == len(files):
    print(p.decode())
    break
)";
  std::string wrong = Sh("python3 -c " + Q(pick) + " " + Q(trad));
  while (!wrong.empty() && wrong.back() == '\n') wrong.pop_back();
  // The script prints nothing when none of its 1000 candidates is refused by every file. The
  // checks below would then run with an empty password, so the test stops here.
  ASSERT_FALSE(wrong.empty());
  for (const std::string& arc : {trad, aes}) {
    Callback cb;
    Outcome o = Extract(arc, t.path + "/wrong", cb, false, wrong.c_str());
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.err.id, 221) << arc;
    Callback ok;
    Outcome good = Extract(arc, t.path + "/right-" + fs::path(arc).stem().string(), ok, false, "secret");
    EXPECT_TRUE(good.ok) << good.err.id;
  }
  // The password prompt's answer is taken and kept for the later members.
  Callback asked;
  asked.offered = "secret";
  // The run starts with a wrong password, so the first encrypted member triggers the prompt. A
  // count of exactly one shows that the answer served the remaining members too.
  Outcome prompted = Extract(trad, t.path + "/prompted", asked, false, wrong.c_str());
  EXPECT_TRUE(prompted.ok) << prompted.err.id;
  EXPECT_EQ(asked.prompts, 1);
  EXPECT_TRUE(fs::exists(t.path + "/prompted/docs/sub/data.bin"));
  // A flipped byte: CRC error 247 with message 596 naming the member, as 7z t finds.
  Sh(Fixtures() + " flip " + Q(plain) + " docs/sub/data.bin");
  int rc = 0;
  // 7z is expected to fail on the damaged archive. Passing rc keeps Sh from treating that as a
  // test failure; only the member's name in the output is checked.
  std::string peer = Sh("7z t " + Q(plain), &rc);
  EXPECT_NE(peer.find("docs/sub/data.bin"), std::string::npos) << peer;
  for (int keep : {QvArcLib::kQvIdYes, QvArcLib::kQvIdNo}) {
    Callback cb;
    cb.keepDamaged = keep;
    std::string out = t.path + "/crc" + std::to_string(keep);
    Outcome o = Extract(plain, out, cb);
    EXPECT_EQ(o.err.id, 247);
    EXPECT_TRUE(cb.Has(596));
    EXPECT_TRUE(cb.TextHas(L"data.bin"));
    EXPECT_TRUE(cb.Has(351));
    // The damaged data is kept only on a yes, and then under a CORRUPT. prefix. The real name must
    // be absent for either answer, so that a bad file cannot be taken for a good one.
    EXPECT_EQ(fs::exists(out + "/docs/sub/CORRUPT.data.bin"), keep == QvArcLib::kQvIdYes);
    EXPECT_FALSE(fs::exists(out + "/docs/sub/data.bin"));
    // An undamaged member still comes out, since the callback agrees to continue after the error.
    EXPECT_TRUE(fs::exists(out + "/docs/readme.txt"));
  }
  Callback tcb;
  Outcome tested = Extract(plain, "", tcb, true);
  EXPECT_EQ(tested.err.id, 247);
  EXPECT_FALSE(tcb.Has(351));  // a test never asks
  EXPECT_TRUE(tcb.Has(507));   // at least one error detected
  // A tampered AES member fails authentication.
  Sh(Fixtures() + " flip " + Q(aes) + " docs/readme.txt");
  Callback acb;
  acb.keepDamaged = QvArcLib::kQvIdYes;
  Outcome a = Extract(aes, t.path + "/auth", acb, false, "secret");
  EXPECT_EQ(a.err.id, 248);
  EXPECT_TRUE(acb.Has(486));
  EXPECT_TRUE(acb.Has(351));
  EXPECT_TRUE(fs::exists(t.path + "/auth/docs/CORRUPT.readme.txt"));
}

TEST(ExtractZip, VersionSixThreeMembersOfEveryMethodWeDecode) {
  TempDir t;
  Sh(Fixtures() + " v63 " + Q(t.path + "/v"));
  for (const char* name : {"xz", "zstd"}) {
    SCOPED_TRACE(name);
    Callback cb;
    std::string out = t.path + "/" + name;
    Outcome o = Extract(t.path + "/v/" + name + ".zip", out, cb);
    EXPECT_TRUE(o.ok) << o.err.id;
    // Only the unpacked length is compared, which shows that the whole member was decoded but does
    // not check its bytes.
    EXPECT_EQ(fs::file_size(out + "/member.txt"), 72000u);
  }
}

TEST(ExtractZip, ArchiveOperationsTakeTheirOptions) {
  TempDir t;
  const std::string src = t.path + "/src";
  Sh(Fixtures() + " tree " + Q(src));
  std::string arc = t.path + "/a.zip";
  Sh("cd " + Q(src) + " && zip -q -r " + Q(arc) + " docs empty.txt");
  QvArcLib::QvZipFile zip{QvLib::FidString(arc.c_str())};
  Callback cb;
  zip.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(zip.Load(0, -1, nullptr, err));
  // The calls go through the base class reference, so this test covers the archive interface with
  // its option objects and not the direct QvZipRunExtractor call used elsewhere.
  QvArcLib::QvArchive& archive = zip;
  QvArcLib::QvArcExtractOptions options(zip.SupportInfo());
  options.SetExtractTo(QvLib::FidString((t.path + "/out").c_str()));
  // The pattern takes docs/readme.txt and leaves out empty.txt at the top level. The second run
  // depends on that absence.
  options.AddIncludeFile(QvArcLib::QvExtractFile(QvLib::FidString("docs/*.txt"), 0));
  EXPECT_TRUE(archive.ExtractFiles(options, err)) << err.id;
  EXPECT_TRUE(fs::exists(t.path + "/out/docs/readme.txt"));
  EXPECT_FALSE(fs::exists(t.path + "/out/empty.txt"));
  // Existing files kept under overwrite-none: each member is skipped with its warning, none hangs.
  options.SetOverwriteNone(true);
  // The same options object is reused with its include pattern still in place, yet all members are
  // now processed. empty.txt is therefore created, while docs/readme.txt from the first run is
  // skipped and turns the result into 220.
  options.SetProcessAllFiles(true);
  Callback again;
  zip.SetCallbacks(&again);
  EXPECT_FALSE(archive.ExtractFiles(options, err));
  EXPECT_EQ(err.id, 220);
  EXPECT_TRUE(again.Has(346));
  EXPECT_TRUE(fs::exists(t.path + "/out/empty.txt"));
  QvArcLib::QvArcTestOptions test(zip.SupportInfo());
  EXPECT_TRUE(archive.TestFiles(test, err)) << err.id;
}

namespace {

// A file that cannot be opened reads as an empty string, so comparing it with non-empty text fails
// without a separate existence check.
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Answers the replace prompt as told and counts it.
class ReplaceCallback : public Callback {
 public:
  // 0 replaces the existing file and 1 keeps it. asked counts the prompts, so tests can also prove
  // that none appeared.
  int answer = 0;
  int asked = 0;
  int ReplacePrompt(const QvArcLib::QvOverwriteInfo&) override {
    std::lock_guard<std::mutex> l(mutex);
    ++asked;
    return answer;
  }
};

}  // namespace

TEST(ExtractZip, SmallMembersCreatedByWorkersMeetDamageAndTakenNames) {
  TempDir t;
  Sh(Fixtures() + " placed " + Q(t.path + "/p"));
  // A broken local header skips its member (11, message 470) and creates nothing for it; the others
  // are extracted. Testing finds the same member.
  {
    Callback cb;
    QvExtractSettings s;
    s.targetFolder = t.path + "/bad";
    s.overwriteAll = true;
    Outcome o = ExtractWith(t.path + "/p/badlocal.zip", cb, s);
    // The bad member lies between two good ones, so a.txt shows that work before the damage is
    // kept and c.txt that the run carries on after it.
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.err.id, 11);
    EXPECT_TRUE(cb.Has(470));
    EXPECT_EQ(ReadText(t.path + "/bad/a.txt"), "first member");
    EXPECT_EQ(ReadText(t.path + "/bad/c.txt"), "last member");
    EXPECT_FALSE(fs::exists(t.path + "/bad/b.txt"));
    Callback tcb;
    s.testing = true;
    Outcome tested = ExtractWith(t.path + "/p/badlocal.zip", tcb, s);
    EXPECT_EQ(tested.err.id, 11);
    EXPECT_TRUE(tcb.Has(470));
  }
  // A local header that runs past the end of the archive: 249, nothing created.
  {
    Callback cb;
    QvExtractSettings s;
    s.targetFolder = t.path + "/range";
    Outcome o = ExtractWith(t.path + "/p/range.zip", cb, s);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.err.id, 249);
    EXPECT_FALSE(fs::exists(t.path + "/range/r.txt"));
  }
  // A repeated name: the later member replaces the earlier one under overwrite-all; with the prompt
  // answering no the first one stays.
  for (bool all : {true, false}) {
    ReplaceCallback cb;
    cb.answer = 1;  // no
    QvExtractSettings s;
    s.targetFolder = t.path + (all ? "/repeat-all" : "/repeat-ask");
    s.overwriteAll = all;
    Outcome o = ExtractWith(t.path + "/p/repeat.zip", cb, s);
    EXPECT_TRUE(o.ok) << o.err.id;
    EXPECT_EQ(ReadText(s.targetFolder + "/same.txt"), all ? "the second one" : "the first one");
    EXPECT_EQ(ReadText(s.targetFolder + "/other.txt"), "between");
    // The first same.txt meets an empty target, and only the second finds the name taken. That
    // makes one prompt, or none when overwriteAll already settles it.
    EXPECT_EQ(cb.asked, all ? 0 : 1);
  }
  // Names already taken in the target: a file (kept under overwrite-none, replaced when the prompt
  // says yes), a planted link (replaced by a file, its target untouched) and a folder (error 31).
  auto prepare = [&](const std::string& dir) {
    fs::create_directories(dir + "/folder");
    std::ofstream(dir + "/old.txt") << "old";
    std::ofstream(t.path + "/victim") << "victim";
    fs::remove(dir + "/planted");
    fs::create_symlink(t.path + "/victim", dir + "/planted");
  };
  {
    std::string dir = t.path + "/none";
    prepare(dir);
    Callback cb;
    QvExtractSettings s;
    s.targetFolder = dir;
    s.overwriteNone = true;
    Outcome o = ExtractWith(t.path + "/p/taken.zip", cb, s);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(cb.Has(346));
    EXPECT_EQ(ReadText(dir + "/fresh.txt"), "new contents of fresh.txt");
    EXPECT_EQ(ReadText(dir + "/old.txt"), "old");
    // Overwrite-none must protect the link itself as well as its target: it may be neither
    // replaced nor written through.
    EXPECT_TRUE(fs::is_symlink(dir + "/planted"));
    EXPECT_EQ(ReadText(t.path + "/victim"), "victim");
  }
  {
    std::string dir = t.path + "/yes";
    prepare(dir);
    ReplaceCallback cb;
    cb.answer = 0;  // yes
    QvExtractSettings s;
    s.targetFolder = dir;
    Outcome o = ExtractWith(t.path + "/p/taken.zip", cb, s);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.err.id, 31);  // the folder in the way
    EXPECT_TRUE(cb.Has(358));
    // The two prompts are for old.txt and planted. fresh.txt has nothing in its way, and the
    // folder is reported as an error without a question.
    EXPECT_EQ(cb.asked, 2);
    EXPECT_EQ(ReadText(dir + "/old.txt"), "new contents of old.txt");
    EXPECT_FALSE(fs::is_symlink(dir + "/planted"));
    EXPECT_EQ(ReadText(dir + "/planted"), "new contents of planted");
    // Writing through the link would have changed this file. Its old text, together with planted
    // now being a plain file, shows that the link was replaced first.
    EXPECT_EQ(ReadText(t.path + "/victim"), "victim");
    EXPECT_TRUE(fs::is_directory(dir + "/folder"));
  }
}

TEST(ExtractZip, PipePermitsBoundPipedMembersAndAStopNeverHangs) {
  TempDir t;
  std::string arc = t.path + "/pipes.zip";
  Sh(Fixtures() + " pipes " + Q(arc) + " 12");
  // Many items in flight, one pipe at a time: every member comes out.
  {
    Callback cb;
    QvExtractSettings s;
    s.targetFolder = t.path + "/out";
    // Six items may be in progress while a single pipe is permitted, so members that need a pipe
    // have to wait their turn. A permit that was not given back would stall this run.
    s.maxItems = 6;
    s.maxPipes = 1;
    Outcome o = ExtractWith(arc, cb, s);
    EXPECT_TRUE(o.ok) << o.err.id;
    std::string peer = t.path + "/peer";
    Sh("unzip -q " + Q(arc) + " -d " + Q(peer));
    ExpectSameTree(s.targetFolder, peer);
  }
  // A damaged piped member whose continue question is answered no stops the run while later members
  // wait for a pipe permit: the run ends with the member's data error instead of hanging.
  Sh(Fixtures() + " flip " + Q(arc) + " m03.txt");
  class StopCallback : public Callback {
   public:
    int MsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg& caption, QvArcLib::QvMsgBoxOption o) override {
      // The base class is called first so that the id is recorded, which the later check on 341
      // needs. Only the answer to 341 is changed; the others stay as the base gives them.
      const int answer = Callback::MsgBox(m, caption, o);
      return m.id == 341 ? QvArcLib::kQvIdNo : answer;
    }
  };
  // One permit makes the waiting members depend on the damaged one's release. With two, another
  // piped member can be running when the stop comes.
  for (int pipes : {1, 2}) {
    StopCallback cb;
    QvExtractSettings s;
    s.targetFolder = t.path + "/stop" + std::to_string(pipes);
    s.overwriteAll = true;
    s.maxItems = 8;
    s.maxPipes = pipes;
    Outcome o = ExtractWith(arc, cb, s);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.err.id, 249);  // the damaged bzip2 stream, not the stop it caused
    EXPECT_TRUE(cb.Has(341));
    // m00.txt comes before the damaged m03.txt, so it must have been finished, and the stop must
    // not remove it.
    EXPECT_TRUE(fs::exists(s.targetFolder + "/m00.txt"));
  }
}
