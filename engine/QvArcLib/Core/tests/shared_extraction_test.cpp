// The shared extraction helpers against hostile member names and links planted by earlier members,
// in a temporary tree: nothing may be written outside the target folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "ArcTestSupport.h"
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvLib/QvLocale.h"

using namespace QvArcLib;
using arctest::TempDir;

namespace {

// Bridges the std::string paths of TempDir to the FidString arguments of the helpers under test.
QvLib::FidString F(const std::string& s) { return QvLib::FidString(s.c_str()); }

// Records the prompts and log lines and answers with fixed values.
class RecordingCallback : public QvArcCallback {
 public:
  // The preset answers all refuse: cancel, cancel and no. A test that needs consent must set it,
  // so an unexpected prompt cannot let a write through unnoticed.
  int dotDot = kQvPromptCancel;
  int replace = kQvReplaceCancel;
  int box = kQvIdNo;
  // Message ids in the order SetStatusText received them. Tests compare the whole list, so an
  // extra or missing log line fails too.
  std::vector<int> logged;
  int dotDotAsked = 0, replaceAsked = 0, boxAsked = 0;
  int DotDotPrompt(const QvLib::FidString&) override {
    ++dotDotAsked;
    return dotDot;
  }
  int ReplacePrompt(const QvOverwriteInfo&) override {
    ++replaceAsked;
    return replace;
  }
  int MsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvMsgBoxOption) override {
    ++boxAsked;
    return box;
  }
  void SetStatusText(QvStatusWindowOption, const QvLib::QvMsg& m) override { logged.push_back(m.id); }
  std::vector<std::pair<int, std::wstring>> messages;  // id and first parameter
  // The parameter is rendered at once, so tests compare plain text. A message without parameters
  // is stored with an empty string, because there is no Parameter(0) to ask for.
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& m) override {
    EXPECT_EQ(level, QvLib::kQvLevelSevere);
    messages.emplace_back(m.id, m.ParameterCount() == 0 ? std::wstring()
                                                         : m.Parameter(0)->Render(QvLib::QvLocale()).ToWstring());
    return true;
  }
};

// One member extracted the way the formats do it: target name, the parent-reference check on the whole
// path, folders, the overwrite decision, then the data. Answers the ShrFileOSI result (or -1 when the
// folders could not be made).
int Extract(ShrFileOSI& osi, ShrFolderSet& folders, const std::string& root, const std::string& member,
            const std::string& data) {
  QvLib::FidString name = F(member);
  // Backslashes must become slashes before the path is checked, otherwise a member called ..\x
  // would look like one harmless file name.
  name.ConvertToUnixStyle();
  QvLib::FidString target = F(root);
  // Changes target in place from the root folder to the full path of the member, so every later
  // step works on the joined path.
  ShrCreateTargetFilename(name, false, target, 0);
  // Must come before ShrCreateFolders. For a/../../x the other order would leave a folder a behind
  // for a member that is then refused.
  int parent = osi.CheckParentReference(target);
  if (parent != kShrWrite) return parent;
  if (!ShrCreateFolders(target, folders)) return -1;
  QvFileDetails details;
  details.SetUncompressedSize(static_cast<long long>(data.size()));
  // Has to precede fopen, which follows links. On kShrWrite a link at the name has already been
  // replaced, so the data goes into a file inside the target.
  int answer = osi.HandleOverwriteAndSecurityIssues(target, details);
  if (answer == kShrWrite) {
    FILE* f = std::fopen(target.Utf8(), "wb");
    if (f == nullptr) return -2;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  return answer;
}

}  // namespace

TEST(SharedExtraction, HostileNamesNeverLeaveTheTarget) {
  TempDir t;
  std::string out = t.Path("out");
  ::mkdir(out.c_str(), 0755);
  t.Write("outside/keep.txt", "keep");

  // The names climb in different ways. From out, a/b/../../../x goes down two folders and up
  // three, which would end at x beside out. Absolute names are not refused: they lose their
  // leading slashes and land below out.
  struct Case {
    const char* member;
    int answer;  // with the default callback: ".." paths cancel
  } cases[] = {{"../x", kShrCancel},        {"a/../../x", kShrCancel}, {"..\\x", kShrCancel},
               {"a/b/../../../x", kShrCancel}, {".../x", kShrCancel},    {"/abs/x.txt", kShrWrite},
               {"//server/share/y.txt", kShrWrite}};
  for (const Case& c : cases) {
    // Folder set and decision object are new for each case, so neither a remembered answer nor a
    // folder already walked can influence the next name.
    ShrFolderSet folders;
    folders.SetBaseFolder(F(out));
    // The third constructor argument means overwrite none and the fourth overwrite all. With both
    // false, an existing file leads to a prompt.
    ShrFileOSI osi(nullptr, nullptr, false, false);  // the base callback: DotDotPrompt answers 4
    EXPECT_EQ(Extract(osi, folders, out, c.member, "data"), c.answer) << c.member;
  }
  // No folder was made for a refused member, and the absolute names landed inside the target.
  EXPECT_FALSE(std::filesystem::exists(t.Path("out/a")));
  // This is where ../x and the other climbing names would have landed.
  EXPECT_FALSE(std::filesystem::exists(t.Path("x")));
  EXPECT_EQ(arctest::ReadFile(t.Path("out/abs/x.txt")), "data");
  EXPECT_EQ(arctest::ReadFile(t.Path("out/server/share/y.txt")), "data");
  // The listing covers the whole temporary tree and not only out, so a stray file or folder
  // anywhere below the root would show up.
  EXPECT_EQ(arctest::Listing(t.root()),
            "out\nout/abs\nout/abs/x.txt\nout/server\nout/server/share\nout/server/share/y.txt\noutside\n"
            "outside/keep.txt\n");
}

TEST(SharedExtraction, DotDotAnswersAreRemembered) {
  TempDir t;
  std::string out = t.Path("out");
  ::mkdir(out.c_str(), 0755);
  RecordingCallback cb;
  cb.dotDot = kQvPromptNoToAll;
  // One object serves both members because the to-all answer is remembered in it. A new object
  // would ask again.
  ShrFileOSI osi(nullptr, &cb, false, false);
  ShrFolderSet folders;
  folders.SetBaseFolder(F(out));
  EXPECT_EQ(Extract(osi, folders, out, "../one", "1"), kShrSkip);
  EXPECT_EQ(Extract(osi, folders, out, "../two", "2"), kShrSkip);
  // Two members were refused but one question was asked. The log still gets a line with id 201 for
  // each skipped member.
  EXPECT_EQ(cb.dotDotAsked, 1);
  EXPECT_EQ(cb.logged, (std::vector<int>{201, 201}));
  EXPECT_FALSE(std::filesystem::exists(t.Path("one")));
}

// The folder the user names may hold "." and "..": it is resolved first, and only the member's own
// name is asked about; a refusal that ends the run names the member.
TEST(SharedExtraction, DotsOfTheDestinationAreNotTheMembers) {
  TempDir t;
  ::mkdir(t.Path("cwd").c_str(), 0755);
  ::mkdir(t.Path("elsewhere").c_str(), 0755);
  ::symlink(t.Path("elsewhere").c_str(), t.Path("cwd/link").c_str());
  // The folders sub, new and deeper do not exist beforehand, so resolving must cope with missing
  // parts. For cwd/link/../viaLink the link leads to elsewhere, whose parent is the temporary
  // root, so the file lands in viaLink below the root. Cutting the text link/.. would wrongly give
  // cwd/viaLink.
  struct Case {
    const char* folder;  // below the temporary root
    const char* lands;   // where the member's file is, below the root
  } cases[] = {{"cwd/../out", "out/a/f.txt"},
               {"cwd/./sub/../out2/.", "cwd/out2/a/f.txt"},
               {"cwd/../new/deeper/..", "new/a/f.txt"},
               {"cwd/link/../viaLink", "viaLink/a/f.txt"}};  // the kernel's "..": the link's parent
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    RecordingCallback cb;
    ShrFileOSI osi(nullptr, &cb, false, false);
    ShrFolderSet folders;
    const std::string folder = t.Path(c.folder);
    // The folder is passed on with its dots, both here and to Extract, so that resolving it is
    // left to the helpers under test.
    folders.SetBaseFolder(F(folder));
    EXPECT_EQ(Extract(osi, folders, folder, "a/f.txt", "data"), kShrWrite);
    // The dots of the destination alone must not cause a question. The count then rises to 1
    // through the member's own dots below.
    EXPECT_EQ(cb.dotDotAsked, 0);
    EXPECT_EQ(arctest::ReadFile(t.Path(c.lands)), "data");
    // The member's own ".." is still asked about, and the refusal names it.
    EXPECT_EQ(Extract(osi, folders, folder, "a/../../esc.txt", "bad"), kShrCancel);
    EXPECT_EQ(cb.dotDotAsked, 1);
    ASSERT_EQ(cb.messages.size(), 1u);
    EXPECT_EQ(cb.messages[0].first, kShrRefusedParentReference);
    // The message carries the member's name as stored, without the destination folder in front of
    // it.
    EXPECT_EQ(cb.messages[0].second, L"a/../../esc.txt");
  }
  // These are the places a/../../esc.txt would reach: from out it is the temporary root, and from
  // cwd/out2 it is cwd.
  EXPECT_FALSE(std::filesystem::exists(t.Path("esc.txt")));
  EXPECT_FALSE(std::filesystem::exists(t.Path("cwd/esc.txt")));
  // A path without dot components must come back unchanged.
  QvLib::FidString same = F("/already/plain");
  EXPECT_EQ(ShrResolvedFolder(same).ToWstring(), L"/already/plain");
}

TEST(SharedExtraction, LinksMadeByEarlierMembersAreNeverFollowed) {
  TempDir t;
  std::string out = t.Path("out");
  std::string outside = t.Path("outside");
  ::mkdir(out.c_str(), 0755);
  ::mkdir(outside.c_str(), 0755);
  t.Write("outside/victim.txt", "original");
  // Earlier members made links: a folder link and a file link, both pointing out of the target.
  ASSERT_EQ(::symlink(outside.c_str(), t.Path("out/evil").c_str()), 0);
  ASSERT_EQ(::symlink(t.Path("outside/victim.txt").c_str(), t.Path("out/victim.txt").c_str()), 0);
  // A relative link is read from the folder that holds it, so ../outside seen from out is the same
  // folder that evil points to.
  ASSERT_EQ(::symlink("../outside", t.Path("out/rel").c_str()), 0);

  ShrFolderSet folders;
  folders.SetBaseFolder(F(out));
  ShrFileOSI osi(nullptr, nullptr, false, true);  // overwrite all
  // The -1 comes from the failed ShrCreateFolders step of Extract, so the refusal happens before
  // any file is opened. Overwrite all does not lift it.
  EXPECT_EQ(Extract(osi, folders, out, "evil/pwned.txt", "x"), -1);
  EXPECT_EQ(Extract(osi, folders, out, "evil/sub/pwned.txt", "x"), -1);
  EXPECT_EQ(Extract(osi, folders, out, "rel/pwned.txt", "x"), -1);
  // A link at the target's own name is replaced by a fresh file, never written through.
  EXPECT_EQ(Extract(osi, folders, out, "victim.txt", "new"), kShrWrite);
  EXPECT_EQ(arctest::ReadFile(t.Path("outside/victim.txt")), "original");
  EXPECT_EQ(arctest::ReadFile(t.Path("out/victim.txt")), "new");
  struct stat st;
  // lstat describes the name itself. stat would follow a remaining link and report a regular file
  // in either case, so the check would prove nothing.
  ASSERT_EQ(::lstat(t.Path("out/victim.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Apart from the contents of victim.txt, this shows that neither pwned.txt nor the folder sub
  // was made through the links.
  EXPECT_EQ(arctest::Listing(outside), "victim.txt\n");
}

TEST(SharedExtraction, FoldersAndBaseFolder) {
  TempDir t;
  // The user's target folder may itself be reached through a link.
  ::mkdir(t.Path("real").c_str(), 0755);
  ASSERT_EQ(::symlink(t.Path("real").c_str(), t.Path("chosen").c_str()), 0);
  ShrFolderSet folders;
  // The base folder marks where checking starts: a link that is part of it is accepted, while
  // links below it are refused.
  folders.SetBaseFolder(F(t.Path("chosen")));
  EXPECT_TRUE(ShrCreateFolders(F(t.Path("chosen/a/b/file.txt")), folders));
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("real/a/b")));
  // Repeating the walk for another file in the same folder must add no entry, so the set does not
  // grow with the number of members.
  size_t n = folders.Size();
  EXPECT_TRUE(ShrCreateFolders(F(t.Path("chosen/a/b/other.txt")), folders));
  EXPECT_EQ(folders.Size(), n);
  // A file in the way is not a folder.
  t.Write("real/plain", "x");
  EXPECT_FALSE(ShrCreateFolders(F(t.Path("chosen/plain/f.txt")), folders));
  // Without a base folder every component is examined: the link "chosen" is refused.
  ShrFolderSet strict;
  EXPECT_FALSE(ShrCreateFolders(F(t.Path("chosen/c/f.txt")), strict));
  // The refusal comes at the link, before c could be made behind it.
  EXPECT_FALSE(std::filesystem::exists(t.Path("real/c")));
}

TEST(SharedExtraction, OverwriteDecisions) {
  TempDir t;
  std::string target = t.Write("out/a.txt", "old");
  // Details left at their defaults are enough here, since each block is about the state of the
  // target and the answers of the callback. Every block builds its own ShrFileOSI, because flags
  // and remembered answers belong to that object.
  QvFileDetails d;
  {
    ShrFileOSI osi(nullptr, nullptr, false, true);  // overwrite all: no prompt, recreated empty
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(target), d), kShrWrite);
    EXPECT_EQ(arctest::ReadFile(target), "");
  }
  {
    ShrFileOSI osi(nullptr, nullptr, false, false);  // the base answer 5 cancels
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(target), d), kShrCancel);
  }
  {
    RecordingCallback cb;
    // The answer given for the first file must also cover the second one, which is why
    // replaceAsked stays at 1.
    cb.replace = kQvPromptYesToAll;
    ShrFileOSI osi(nullptr, &cb, false, false);
    std::string second = t.Write("out/b.txt", "old");
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(target), d), kShrWrite);
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(second), d), kShrWrite);
    EXPECT_EQ(cb.replaceAsked, 1);
  }
  {
    RecordingCallback cb;
    ShrFileOSI osi(nullptr, &cb, true, false);  // overwrite none
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(target), d), kShrSkip);
    EXPECT_EQ(cb.logged, std::vector<int>{203});
  }
  {
    RecordingCallback cb;
    ShrFileOSI osi(nullptr, &cb, false, true);
    // Overwrite all does not extend to devices. The test relies on /dev/null being a character
    // device on the platform.
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F("/dev/null"), d), kShrDevice);
    EXPECT_EQ(cb.logged, std::vector<int>{204});
  }
  {
    // A read-only target: the attribute prompt decides; the base answer 4 cancels, yes-to-all is kept.
    std::string ro = t.Write("out/ro.txt", "old");
    ::chmod(ro.c_str(), 0444);
    // Overwrite all answers the replace question but not the one about the read-only attribute, so
    // this run still stops, and the old contents stay.
    ShrFileOSI cancel(nullptr, nullptr, false, true);
    EXPECT_EQ(cancel.HandleOverwriteAndSecurityIssues(F(ro), d), kShrCancel);
    EXPECT_EQ(arctest::ReadFile(ro), "old");
    // RecordingCallback does not override AttributePrompt, so this local class adds an answer and
    // a counter for it.
    class YesToAll : public RecordingCallback {
     public:
      int asked = 0;
      int AttributePrompt(const QvLib::FidString&) override {
        ++asked;
        return kQvPromptYesToAll;
      }
    } cb;
    ShrFileOSI osi(nullptr, &cb, false, true);
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(ro), d), kShrWrite);
    std::string ro2 = t.Write("out/ro2.txt", "old");
    ::chmod(ro2.c_str(), 0444);
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(ro2), d), kShrWrite);
    EXPECT_EQ(cb.asked, 1);
    EXPECT_EQ(cb.logged, (std::vector<int>{208, 208}));
  }
  {
    ::mkfifo(t.Path("out/fifo").c_str(), 0644);
    RecordingCallback cb;
    ShrFileOSI osi(nullptr, &cb, false, true);
    // A fifo gets the same result as a device, but its log line is 205 instead of 204.
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(t.Path("out/fifo")), d), kShrDevice);
    EXPECT_EQ(cb.logged, std::vector<int>{205});
  }
  {
    RecordingCallback cb;
    ShrFileOSI osi(nullptr, &cb, false, false);
    EXPECT_EQ(osi.HandleOverwriteAndSecurityIssues(F(t.Path("missing/x")), d), kShrCannotCreate);
    EXPECT_EQ(cb.logged, std::vector<int>{210});
  }
}

TEST(SharedExtraction, DamagedFileQuestions) {
  TempDir t;
  std::string p = t.Write("out/f.bin", "partial");
  RecordingCallback keep;
  // Yes keeps the damaged file under a new name with CORRUPT. in front, and no deletes it. In both
  // cases the original name is free afterwards and the answer is true.
  keep.box = kQvIdYes;
  ShrFileOSI osi(nullptr, &keep, false, false);
  EXPECT_TRUE(osi.AskForPermissionToDestroy(F(p)));
  EXPECT_EQ(arctest::ReadFile(t.Path("out/CORRUPT.f.bin")), "partial");
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_TRUE(osi.AskToContinueWithNext());
  // This callback keeps its preset kQvIdNo, so the same calls now take the deleting branch, and
  // the question about going on is answered with false.
  RecordingCallback drop;
  ShrFileOSI osi2(nullptr, &drop, false, false);
  p = t.Write("out/g.bin", "partial");
  EXPECT_TRUE(osi2.AskForPermissionToDestroy(F(p)));
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_FALSE(std::filesystem::exists(t.Path("out/CORRUPT.g.bin")));
  // A folder or a missing file cannot be dealt with in this way, and both give false.
  EXPECT_FALSE(osi2.AskForPermissionToDestroy(F(t.Path("out"))));
  EXPECT_FALSE(osi2.AskForPermissionToDestroy(F(t.Path("none"))));
  EXPECT_FALSE(osi2.AskToContinueWithNext());
}

TEST(SharedNames, TargetNamesPatternsAndSimpleNames) {
  QvLib::FidString name(L"/abs/path/f.txt"), folder(L"/out");
  // Both arguments are changed: name loses its leading slash and folder grows into the full
  // target. That is why the two are set again before each call.
  ShrCreateTargetFilename(name, false, folder, 0);
  EXPECT_TRUE(name == L"abs/path/f.txt");
  EXPECT_TRUE(folder == L"/out/abs/path/f.txt");
  name = L"/abs/path/f.txt";
  folder = L"/out";
  // With true, the folders of the member are dropped and only its last component is appended.
  ShrCreateTargetFilename(name, true, folder, 0);
  EXPECT_TRUE(name == L"f.txt");
  EXPECT_TRUE(folder == L"/out/f.txt");
  name = L"abcd/e";
  folder = L"/out";
  // A count of 99 exceeds anything in abcd/e. Nothing is left of the name, and the folder stays as
  // it was, so callers have to expect an empty name.
  ShrCreateTargetFilename(name, false, folder, 99);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(folder == L"/out");

  // The patterns follow DOS habits. *. matches names without a dot, *.* also matches a name
  // without one, and a star runs across slashes. A question mark needs exactly one character, so
  // a?c rejects ac. An empty pattern matches just the empty name.
  struct Case {
    const wchar_t *name, *pattern;
    bool ignoreCase, match;
  } cases[] = {{L"readme", L"*.", false, true},       {L"readme.txt", L"*.", false, false},
               {L"A.TXT", L"a.txt", true, true},       {L"A.TXT", L"a.txt", false, false},
               {L"dir/sub/file", L"*", false, true},   {L"anything", L"*.*", false, true},
               {L"abc.d", L"abc*.*", false, true},     {L"a1c", L"a?c", false, true},
               {L"ac", L"a?c", false, false},          {L"x/y.c", L"*.c", false, true},
               {L"", L"", false, true},                {L"a", L"", false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ShrIsPatternMatch(c.name, c.pattern, c.ignoreCase), c.match) << QvLib::FidString(c.name).Utf8()
                                                                           << " " << QvLib::FidString(c.pattern).Utf8();
  // The pattern comes first here, the reverse of ShrIsPatternMatch. With false as last argument
  // this function ignores case, as Notes.TXT shows, while false makes the other one case
  // sensitive.
  EXPECT_FALSE(ShrIsPatternMatch2(L"*.txt", L"notes", false));
  EXPECT_TRUE(ShrIsPatternMatch2(L"*.txt", L"notes.txt", false));
  EXPECT_TRUE(ShrIsPatternMatch2(L"Notes.TXT", L"notes.txt", false));
  EXPECT_TRUE(ShrIsPatternMatch2(L"*", L"x", false));

  EXPECT_TRUE(ShrGetSimpleName(L"a/b/c.txt") == L"c.txt");
  // A trailing slash stays with the last component, so a folder name gives b/ and not an empty
  // string.
  EXPECT_TRUE(ShrGetSimpleName(L"a/b/") == L"b/");
  EXPECT_TRUE(ShrGetSimpleName(L"c") == L"c");
  QvLib::QvString v;
  EXPECT_FALSE(ShrGetPolicySetting(QvLib::QvString("k"), v));
}

TEST(SharedNames, ParentReferencesLinkTargetsAndModes) {
  EXPECT_TRUE(ShrHasParentReference(L"/out/../x"));
  // Three dots count as a climb when something follows them, but not as the last component. Two
  // dots count in both places.
  EXPECT_TRUE(ShrHasParentReference(L"/out/.../x"));
  EXPECT_TRUE(ShrHasParentReference(L"/out/a/.."));
  EXPECT_FALSE(ShrHasParentReference(L"/out/a..b/x"));
  EXPECT_FALSE(ShrHasParentReference(L"/out/..."));  // a file named "..." stays inside
  EXPECT_FALSE(ShrHasParentReference(L"/out/./x"));

  // The first argument is the link's own member name, and the target is read from the folder
  // holding it. From a/link, ../x ends at the top level and is still inside, while ../../x is one
  // step above it.
  EXPECT_TRUE(ShrLinkTargetEscapes(L"a/link", L"/etc/passwd"));
  EXPECT_TRUE(ShrLinkTargetEscapes(L"link", L"../x"));
  EXPECT_TRUE(ShrLinkTargetEscapes(L"a/link", L"../../x"));
  EXPECT_FALSE(ShrLinkTargetEscapes(L"a/link", L"../x"));
  // Starting in a/b at depth 2, the steps c, .., .. give 3, 2, 1, so the target is a/d. In the
  // next case depth 1 goes 2, 1, 0, -1 and leaves the tree.
  EXPECT_FALSE(ShrLinkTargetEscapes(L"a/b/link", L"./c/../../d"));
  EXPECT_TRUE(ShrLinkTargetEscapes(L"a/link", L"c/../../../d"));
  // An empty target counts as escaping, so such a link is refused as well.
  EXPECT_TRUE(ShrLinkTargetEscapes(L"link", L""));

  // Only the nine permission bits survive: 0104755 loses the file type and the set-user-ID bit,
  // which leaves 0755.
  EXPECT_EQ(ShrMaskArchiveMode(0104755, false), 0755u);
  EXPECT_EQ(ShrMaskArchiveMode(06777, false), 0777u);
  // With true the owner's bits 0700 are added after masking. 01000 becomes 0 and then 0700, and
  // 0055 becomes 0755, so the owner can still enter and fill the folder.
  EXPECT_EQ(ShrMaskArchiveMode(01000, true), 0700u);
  EXPECT_EQ(ShrMaskArchiveMode(0055, true), 0755u);
  TempDir t;
  std::string f = t.Write("f", "x");
  EXPECT_TRUE(ShrSetArchiveMode(F(f), 04755, false));
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The mask 07777 keeps the special bits visible, so a set-user-ID bit left on the file would
  // make this comparison fail.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ::symlink(f.c_str(), t.Path("l").c_str());
  // Changing the mode through a link would alter the file it points to, so a link is refused.
  EXPECT_FALSE(ShrSetArchiveMode(F(t.Path("l")), 0777, false));
}

TEST(SharedExtraction, PrepareFoldersChecksBeforeCreating) {
  TempDir t;
  std::string out = t.Path("out");
  ::mkdir(out.c_str(), 0755);
  ShrFolderSet folders;
  folders.SetBaseFolder(F(out));
  // PrepareFolders works with the folder set passed as fifth argument, which already knows its
  // base folder.
  ShrFileOSI osi(nullptr, nullptr, false, false, folders);
  // The path goes down into made and then up three times, past out and the temporary root. The
  // missing made folder shows that the whole path is checked before the first one is created.
  EXPECT_EQ(osi.PrepareFolders(F(out + "/made/../../../x/f")), kShrCancel);
  EXPECT_FALSE(std::filesystem::exists(t.Path("out/made")));
  EXPECT_EQ(osi.PrepareFolders(F(out + "/a/b/f")), kShrWrite);
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("out/a/b")));
  // This link leads back to the temporary root, so following it would put f beside out.
  ASSERT_EQ(::symlink(t.root().c_str(), t.Path("out/up").c_str()), 0);
  EXPECT_EQ(osi.PrepareFolders(F(out + "/up/f")), kShrCannotCreate);
  ShrFileOSI without(nullptr, nullptr, false, false);
  // Without a folder set even an ordinary path is refused.
  EXPECT_EQ(without.PrepareFolders(F(out + "/c/f")), kShrCannotCreate);
}

TEST(SharedExtraction, OpenNewTargetKeepsTheFileOpen) {
  TempDir t;
  ::mkdir(t.Path("out").c_str(), 0755);
  t.Write("outside/victim.txt", "keep");
  QvFileDetails d;
  // The caller owns the descriptor it receives and has to close it. ASSERT_GE returns from this
  // lambda only, which must therefore return void, and the test itself goes on.
  auto writeAndClose = [](int fd, const std::string& text) {
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  };
  {
    // A fresh name: created at once, nothing asked.
    RecordingCallback cb;
    ShrFileOSI osi(nullptr, &cb, false, false);
    // Starting at -1 lets the refusals below show that no descriptor was handed out.
    int fd = -1;
    EXPECT_EQ(osi.OpenNewTarget(F(t.Path("out/new.txt")), d, fd), kShrWrite);
    writeAndClose(fd, "fresh");
    EXPECT_EQ(arctest::ReadFile(t.Path("out/new.txt")), "fresh");
    EXPECT_EQ(cb.replaceAsked, 0);
    EXPECT_TRUE(cb.logged.empty());
  }
  {
    // An existing file goes through the replace prompt: no leaves it alone, yes empties it.
    RecordingCallback cb;
    // This block works on out/new.txt as the previous one left it, so the order of the blocks
    // matters.
    cb.replace = kQvPromptNo;
    ShrFileOSI osi(nullptr, &cb, false, false);
    int fd = -1;
    EXPECT_EQ(osi.OpenNewTarget(F(t.Path("out/new.txt")), d, fd), kShrSkip);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(arctest::ReadFile(t.Path("out/new.txt")), "fresh");
    cb.replace = kQvPromptYes;
    EXPECT_EQ(osi.OpenNewTarget(F(t.Path("out/new.txt")), d, fd), kShrWrite);
    writeAndClose(fd, "second");
    EXPECT_EQ(arctest::ReadFile(t.Path("out/new.txt")), "second");
    // Plain no and plain yes hold for one file, so the second call asks again, unlike the to-all
    // answers.
    EXPECT_EQ(cb.replaceAsked, 2);
  }
  {
    // A link planted at the name is replaced by a file, never written through.
    ASSERT_EQ(::symlink(t.Path("outside/victim.txt").c_str(), t.Path("out/planted").c_str()), 0);
    ShrFileOSI osi(nullptr, nullptr, false, true);
    int fd = -1;
    EXPECT_EQ(osi.OpenNewTarget(F(t.Path("out/planted")), d, fd), kShrWrite);
    writeAndClose(fd, "payload");
    struct stat st;
    ASSERT_EQ(::lstat(t.Path("out/planted").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(arctest::ReadFile(t.Path("outside/victim.txt")), "keep");
  }
  {
    // The parent-reference decision comes before anything is created; devices are never opened.
    RecordingCallback cb;
    cb.dotDot = kQvPromptNo;
    ShrFileOSI osi(nullptr, &cb, false, true);
    int fd = -1;
    // Overwrite all is set, yet the parent reference is still asked about: one permission does not
    // imply the other.
    EXPECT_EQ(osi.OpenNewTarget(F(t.Path("out/../escaped.txt")), d, fd), kShrSkip);
    EXPECT_EQ(fd, -1);
    EXPECT_FALSE(std::filesystem::exists(t.Path("escaped.txt")));
    EXPECT_EQ(cb.dotDotAsked, 1);
    EXPECT_EQ(osi.OpenNewTarget(F("/dev/null"), d, fd), kShrDevice);
    EXPECT_EQ(fd, -1);
    // A folder in the way cannot be created over.
    ::mkdir(t.Path("out/folder").c_str(), 0755);
    EXPECT_EQ(osi.OpenNewTarget(F(t.Path("out/folder")), d, fd), kShrCannotCreate);
    EXPECT_EQ(fd, -1);
  }
}

TEST(SharedExtraction, FolderWalksStartBelowWhatTheRunAlreadyWalked) {
  TempDir t;
  ::mkdir(t.Path("out").c_str(), 0755);
  ShrFolderSet folders;
  folders.SetBaseFolder(F(t.Path("out")));
  // The last component is the file's own name, so folders are made for a, b and c but not for f1.
  EXPECT_TRUE(ShrCreateFolders(F(t.Path("out/a/b/c/f1")), folders));
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("out/a/b/c")));
  // A sibling below a walked folder is made; a link planted below a walked folder is still refused,
  // and nothing is created through it.
  EXPECT_TRUE(ShrCreateFolders(F(t.Path("out/a/b/d/f2")), folders));
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("out/a/b/d")));
  ::mkdir(t.Path("elsewhere").c_str(), 0755);
  // The link appears after out/a has been walked. Remembering walked folders may shorten the next
  // walk, but parts below them that are not yet known must still be examined.
  ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), t.Path("out/a/link").c_str()), 0);
  EXPECT_FALSE(ShrCreateFolders(F(t.Path("out/a/link/x/f3")), folders));
  EXPECT_FALSE(std::filesystem::exists(t.Path("elsewhere/x")));
  // A relative target is taken from the working folder read at the start of the run.
  std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(t.Path("out").c_str()), 0);
  // The set and its base are made after the chdir, so the dot stands for out.
  ShrFolderSet relative;
  relative.SetBaseFolder(F("."));
  EXPECT_TRUE(ShrCreateFolders(F("./r/s/f"), relative));
  EXPECT_FALSE(ShrCreateFolders(F("./a/link/y/f"), relative));
  // The working folder belongs to the whole process. It is restored before the last checks, and
  // the calls in between use EXPECT, so a failure there cannot skip this step.
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("out/r/s")));
  EXPECT_FALSE(std::filesystem::exists(t.Path("elsewhere/y")));
}
