// The Zip archive's extraction through its option object: member selection (include and exclude names
// against whole paths or last components, patterns, process-all), the file-list-only run, the strip count,
// only-newer and update against existing targets, lower-case names and converted blanks, the prologue's
// refusals (not loaded, changed on disk since loading, empty), the skip messages of unsupported members,
// volume labels, and the folder checker's codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "RunTestSupport.h"

using namespace QvArcLib;
namespace fs = std::filesystem;

namespace {

// Members made by python's zipfile: name, data, the host that made it (upper byte of version made by),
// external attributes, and the version needed and method patched into both headers (0: unchanged).
const char kMake[] = R"(
import json, struct, sys, zipfile
members = json.loads(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for m in members:
        i = zipfile.ZipInfo(m['name'], (2020, 1, 1, 12, 0, 0))
        i.create_system = m.get('host', 3)
        i.external_attr = m.get('attr', 0o644 << 16)
        z.writestr(i, m.get('data', 'data of ' + m['name']).encode())
b = bytearray(open(sys.argv[1], 'rb').read())
for m in members:
    if not (m.get('version') or m.get('method') is not None or m.get('extra')): continue
    for sig, name_at, start, version_at, method_at in ((b'PK\x03\x04', 26, 30, 4, 8), (b'PK\x01\x02', 28, 46, 6, 10)):
        p = b.find(sig)
        while p >= 0:
            n = struct.unpack_from('<H', b, p + name_at)[0]
            if bytes(b[p + start:p + start + n]) == m['name'].encode():
                if m.get('version'): struct.pack_into('<H', b, p + version_at, m['version'])
                if m.get('method') is not None: struct.pack_into('<H', b, p + method_at, m['method'])
            p = b.find(sig, p + 4)
open(sys.argv[1], 'wb').write(bytes(b))
)";

struct Member {
  std::string name;
  int host = 3;
  unsigned attr = 0644u << 16;
  int version = 0;
  int method = -1;
};

std::string Json(const std::vector<Member>& members) {
  std::string j = "[";
  for (const Member& m : members) {
    if (j.size() > 1) j += ",";
    j += "{\"name\":\"" + m.name + "\",\"host\":" + std::to_string(m.host) + ",\"attr\":" + std::to_string(m.attr);
    if (m.version) j += ",\"version\":" + std::to_string(m.version);
    if (m.method >= 0) j += ",\"method\":" + std::to_string(m.method);
    j += "}";
  }
  return j + "]";
}

std::string Make(const zipw::TempDir& dir, const std::string& name, const std::vector<Member>& members) {
  const std::string zip = dir / name;
  zipr::Python(kMake, {zip, Json(members)});
  return zip;
}

std::set<std::string> Files(const std::string& root) {
  std::set<std::string> s;
  if (!fs::exists(root)) return s;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) s.insert(fs::relative(e.path(), root).string());
  return s;
}

QvArcExtractOptions Options(QvZipFile& z, const std::string& to) {
  QvArcExtractOptions o(z.SupportInfo());
  o.SetExtractTo(QvLib::FidString(to.c_str()));
  return o;
}

void Include(QvArcExtractOptions& o, const char* name, int strip = 0) {
  o.AddIncludeFile(QvExtractFile(QvLib::FidString(name), strip));
}

}  // namespace

// Which members a selection chooses, seen through the file-list-only run: the names come in archive
// order and nothing is written.
TEST(ExtractOptions, SelectionThroughTheFileListOnlyRun) {
  zipw::TempDir dir;
  const std::string zip =
      Make(dir, "sel.zip", {{"a.txt"}, {"docs/a.txt"}, {"docs/b.TXT"}, {"x/y.tmp"}, {"docs/notes.md"}});
  struct Case {
    const char* what;
    std::vector<const char*> includes;
    std::vector<const char*> excludes;
    bool processAll, matchEntire, caseInsensitive;
    std::vector<std::string> listed;
  } cases[] = {
      {"a plain name matches the last component in any folder", {"a.txt"}, {}, false, false, false, {"a.txt", "docs/a.txt"}},
      {"a name with a folder matches the whole path", {"docs/a.txt"}, {}, false, false, false, {"docs/a.txt"}},
      {"match-entire compares whole paths", {"a.txt"}, {}, false, true, false, {"a.txt"}},
      {"a plain name ignores letter case", {"B.txt"}, {}, false, false, false, {"docs/b.TXT"}},
      {"a pattern with a folder", {"docs/*.txt"}, {}, false, false, true, {"docs/a.txt", "docs/b.TXT"}},
      {"an exclude pattern", {"*"}, {"*.tmp"}, false, false, false, {"a.txt", "docs/a.txt", "docs/b.TXT", "docs/notes.md"}},
      {"an exclude name against the last component", {"*"}, {"a.txt"}, false, false, false, {"docs/b.TXT", "x/y.tmp", "docs/notes.md"}},
      {"an exclude path", {"*"}, {"docs/a.txt"}, false, false, false, {"a.txt", "docs/b.TXT", "x/y.tmp", "docs/notes.md"}},
      {"process-all takes every member", {}, {"*.tmp"}, true, false, false, {"a.txt", "docs/a.txt", "docs/b.TXT", "x/y.tmp", "docs/notes.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zipr::Loaded a(zip);
    ASSERT_TRUE(a.loaded);
    QvArcExtractOptions o = Options(a.zip, dir / "out");
    for (const char* n : c.includes) Include(o, n);
    for (const char* n : c.excludes) o.AddExcludeFile(QvLib::FidString(n));
    o.SetProcessAllFiles(c.processAll);
    o.SetMatchEntireFilespec(c.matchEntire);
    o.SetCaseInsensitive(c.caseInsensitive);
    o.SetFileListOnly(true);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.ExtractFiles(o, err)) << err.id;
    EXPECT_EQ(a.cb.listed, c.listed);
    EXPECT_TRUE(Files(dir / "out").empty());
  }
}

// Without process-all and without includes nothing is chosen: 407 and 20; a refused file list is 8.
TEST(ExtractOptions, NothingChosenAndARefusedList) {
  zipw::TempDir dir;
  const std::string zip = Make(dir, "two.zip", {{"a.txt"}, {"b.txt"}});
  {
    zipr::Loaded a(zip);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.ExtractFiles(Options(a.zip, dir / "out"), err));
    EXPECT_EQ(err.id, 20);
    EXPECT_EQ(err.level, QvLib::kQvLevelWarning);
    EXPECT_TRUE(a.cb.Saw(407));
    EXPECT_TRUE(Files(dir / "out").empty());
  }
  {
    zipr::Loaded a(zip);
    a.cb.acceptList = false;
    QvArcExtractOptions o = Options(a.zip, dir / "out");
    o.SetProcessAllFiles(true);
    o.SetFileListOnly(true);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.ExtractFiles(o, err));
    EXPECT_EQ(err.id, 8);
    EXPECT_TRUE(Files(dir / "out").empty());
  }
}

// Names on disk: the include's strip count, lower case for members of hosts with upper-case names only,
// blanks converted.
TEST(ExtractOptions, StripCountLowercaseAndBlanks) {
  zipw::TempDir dir;
  const std::string zip = Make(dir, "names.zip", {{"DOCS/README.TXT", 0}, {"UNIX/KEEP.TXT", 3}, {"my docs/a b.txt"}});
  struct Case {
    const char* what;
    const char* include;
    int strip;
    bool lower, spaces;
    std::set<std::string> files;
  } cases[] = {
      {"strip the folder of the include", "DOCS/*", 5, false, false, {"README.TXT"}},
      {"lower case for a FAT member only", "*", 0, true, false, {"docs/readme.txt", "UNIX/KEEP.TXT", "my docs/a b.txt"}},
      {"blanks become underscores", "my docs/*", 0, false, true, {"my_docs/a_b.txt"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zipr::Loaded a(zip);
    const std::string out = dir / ("out" + std::to_string(n++));
    QvArcExtractOptions o = Options(a.zip, out);
    Include(o, c.include, c.strip);
    o.SetLowercaseNames(c.lower);
    o.SetConvertSpaces(c.spaces);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.ExtractFiles(o, err)) << err.id;
    EXPECT_EQ(Files(out), c.files);
  }
}

// Existing targets: only-newer writes only over existing files; update keeps a target that is as new
// as the member or newer (347) and replaces an older one.
TEST(ExtractOptions, OnlyNewerAndUpdate) {
  zipw::TempDir dir;
  const std::string zip = Make(dir, "t.zip", {{"old.txt"}, {"new.txt"}, {"missing.txt"}});
  auto prepare = [&](const std::string& out) {
    fs::create_directories(out);
    zipc::Touch(out + "/old.txt", "mine");
    zipc::Touch(out + "/new.txt", "mine");
    struct utimbuf past{946684800, 946684800};     // 2000, before the members' 2020
    struct utimbuf future{2000000000, 2000000000};  // 2033
    ASSERT_EQ(utime((out + "/old.txt").c_str(), &past), 0);
    ASSERT_EQ(utime((out + "/new.txt").c_str(), &future), 0);
  };
  {
    zipr::Loaded a(zip);
    const std::string out = dir / "newer";
    prepare(out);
    QvArcExtractOptions o = Options(a.zip, out);
    o.SetProcessAllFiles(true);
    o.SetOverwriteAll(true);
    o.SetOnlyNewer(true);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.ExtractFiles(o, err)) << err.id;
    EXPECT_EQ(Files(out), (std::set<std::string>{"old.txt", "new.txt"}));
    EXPECT_EQ(zipw::ReadAll(out + "/old.txt"), "data of old.txt");
  }
  {
    zipr::Loaded a(zip);
    const std::string out = dir / "update";
    prepare(out);
    QvArcExtractOptions o = Options(a.zip, out);
    o.SetProcessAllFiles(true);
    o.SetOverwriteAll(true);
    o.SetUpdate(true);
    QvLib::QvErrorInfo err;
    EXPECT_TRUE(a.zip.ExtractFiles(o, err)) << err.id;
    EXPECT_EQ(zipw::ReadAll(out + "/old.txt"), "data of old.txt");
    EXPECT_EQ(zipw::ReadAll(out + "/new.txt"), "mine");
    EXPECT_EQ(zipw::ReadAll(out + "/missing.txt"), "data of missing.txt");
    EXPECT_EQ(a.cb.Count(347), 1);
  }
}

// The prologue: an archive rewritten on disk since it was loaded is never read through its old offsets
// (489, 251, nothing written); an unloaded archive is 405 and 6.
TEST(ExtractOptions, TheArchiveMustBeLoadedAndCurrent) {
  zipw::TempDir dir;
  const std::string zip = Make(dir, "a.zip", {{"first.txt"}, {"second.txt"}});
  {
    zipr::Loaded a(zip);
    ASSERT_TRUE(a.loaded);
    const std::string other = Make(dir, "other.zip", {{"evil/replaced.txt"}});
    ASSERT_EQ(std::rename(other.c_str(), zip.c_str()), 0);
    struct utimbuf later{2000000000, 2000000000};
    ASSERT_EQ(utime(zip.c_str(), &later), 0);
    QvArcExtractOptions o = Options(a.zip, dir / "out");
    o.SetProcessAllFiles(true);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.ExtractFiles(o, err));
    EXPECT_EQ(err.id, 251);
    EXPECT_EQ(err.level, QvLib::kQvLevelFatal);
    EXPECT_TRUE(a.cb.Saw(489));
    EXPECT_TRUE(Files(dir / "out").empty());
    QvArcTestOptions t(a.zip.SupportInfo());
    EXPECT_FALSE(a.zip.TestFiles(t, err));
    EXPECT_EQ(err.id, 251);
  }
  {
    zipr::Callback cb;
    QvZipFile z{QvLib::FidString(zip.c_str())};
    z.SetCallbacks(&cb);
    QvArcExtractOptions o = Options(z, dir / "out");
    o.SetProcessAllFiles(true);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(z.ExtractFiles(o, err));
    EXPECT_EQ(err.id, 6);
    EXPECT_TRUE(cb.Saw(405));
  }
}

// Members this engine cannot read are skipped with the message of their case; the rest is extracted
// and the run answers 224. A volume label is never written as a file: 333 (332 with the volume-label
// option) and 215.
TEST(ExtractOptions, UnsupportedMembersAndVolumeLabels) {
  zipw::TempDir dir;
  const std::string zip = Make(dir, "odd.zip",
                               {{"ok.txt"},
                                {"method11.bin", 3, 0644u << 16, 0, 11},
                                {"vms.bin", 3, 0644u << 16, 0x0200 | 45, 8},
                                {"future.bin", 3, 0644u << 16, 64, 8},
                                {"LABEL", 0, 0x08}});
  struct Case {
    const char* member;
    int message;
    const char* text;
  } cases[] = {{"method11.bin", 331, "compression method used for this file is 11"},
               {"vms.bin", 334, "VMS unzip version 4.5 is required"},
               {"future.bin", 335, "Version needed value for this file is 64"}};
  for (bool labels : {false, true}) {
    SCOPED_TRACE(labels);
    zipr::Loaded a(zip);
    ASSERT_TRUE(a.loaded);
    const std::string out = dir / (labels ? "l" : "n");
    QvArcExtractOptions o = Options(a.zip, out);
    o.SetProcessAllFiles(true);
    o.SetVolumeLabels(labels);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.ExtractFiles(o, err));
    EXPECT_EQ(err.id, 224);
    for (const Case& c : cases) {
      EXPECT_TRUE(a.cb.Saw(c.message)) << c.member;
      EXPECT_NE(a.cb.TextOf(c.message).find(c.text), std::string::npos) << a.cb.TextOf(c.message);
    }
    EXPECT_TRUE(a.cb.Saw(labels ? 332 : 333));
    EXPECT_EQ(Files(out), std::set<std::string>{"ok.txt"});
  }
  // Only the label: its warning is the run's answer.
  const std::string label = Make(dir, "label.zip", {{"LABEL", 0, 0x08}});
  zipr::Loaded a(label);
  QvArcExtractOptions o = Options(a.zip, dir / "lo");
  o.SetProcessAllFiles(true);
  QvLib::QvErrorInfo err;
  EXPECT_FALSE(a.zip.ExtractFiles(o, err));
  EXPECT_EQ(err.id, 215);
  EXPECT_TRUE(Files(dir / "lo").empty());
}

// The folder checker: a stored folder that exists as a file or as a link (214, 364), a folder path or a
// full path beyond the length limits (22 with 362, 23 with 365; stored names are shorter than that, the
// target folder makes them long); nothing is written for those members.
TEST(ExtractOptions, FolderCheckerCodes) {
  zipw::TempDir dir;
  // The output folder followed by folders of 199 characters and a last shorter one, `chars` long in
  // all, whatever the length of the temporary folder it lies in.
  const auto padded = [](const std::string& base, size_t chars, char fill) {
    std::string p = base;
    while (p.size() + 200 <= chars) p += "/" + std::string(199, fill);
    if (p.size() + 1 < chars) p += "/" + std::string(chars - p.size() - 1, fill);
    return p;
  };
  struct Case {
    const char* what;
    size_t targetChars;  // 0: the output folder itself
    char fill;
    std::string member;
    int code, message;
  } cases[] = {{"folder that is a file", 0, 0, "file/inside.txt", 214, 364},
               {"folder that is a link", 0, 0, "link/inside.txt", 214, 364},
               // 32,800 characters; never made, refused before any folder is
               {"folder path too long", 32800, 'd', "x.txt", 22, 362},
               // 32,700 characters: the folder fits, a member name of 100 does not
               {"full path too long", 32700, 'n', std::string(100, 'm'), 23, 365}};
  fs::create_directory(dir / "elsewhere");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zip = Make(dir, "p" + std::to_string(n) + ".zip", {{c.member}});
    const std::string out = dir / ("out" + std::to_string(n++));
    ASSERT_LT(out.size() + 200, 32700u);
    fs::create_directories(out);
    zipc::Touch(out + "/file", "a file where a folder would go");
    fs::create_directory_symlink(dir / "elsewhere", out + "/link");
    const std::string target = c.targetChars == 0 ? out : padded(out, c.targetChars, c.fill);
    zipr::Loaded a(zip);
    ASSERT_TRUE(a.loaded) << a.err.id;
    QvArcExtractOptions o = Options(a.zip, target);
    o.SetProcessAllFiles(true);
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(a.zip.ExtractFiles(o, err));
    EXPECT_EQ(err.id, c.code);
    EXPECT_TRUE(a.cb.Saw(c.message));
    if (c.message == 364) { EXPECT_NE(a.cb.TextOf(364).find("inside.txt"), std::string::npos) << a.cb.TextOf(364); }
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    EXPECT_EQ(Files(out), std::set<std::string>{"file"});
  }
}
