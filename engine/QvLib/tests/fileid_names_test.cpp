// Fileid and its companions on file-name strings: parts, setters, building, pattern specs, path-part
// getters, the name list, the component walk, narrow copies, safe member names, and the file-system
// forms (current folder, full, long, short and existing-case names).
#include <gtest/gtest.h>
#include <unistd.h>

#include "QvFsTestTree.h"
#include "QvLib/CAsciiz.h"
#include "QvLib/FidList.h"
#include "QvLib/Fileid.h"
#include "QvLib/FindDir.h"
#include "QvLib/QvPlatform.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvUTF.h"

using namespace QvLib;
using qvtest::TempTree;

namespace {

// Null is shown as "<null>", so a comparison with L"" passes only for a string that is initialized
// and empty.
std::wstring S(const FidString& f) { return f.IsInitialized() ? std::wstring(f.Ucode(), f.Length()) : L"<null>"; }

}  // namespace

TEST(QvFileidParts, ParsesBuildsAndRefusesBadParts) {
  Fileid f(FidString(L"C:\\dir\\file.txt"), kVLPathsNoLimit);
  ASSERT_TRUE(f.IsInitialized());
  EXPECT_EQ(S(f.GetDrive()), L"C:");
  EXPECT_EQ(S(f.GetPath()), L"\\dir");
  EXPECT_EQ(S(f.GetName()), L"file");
  EXPECT_EQ(S(f.GetExt()), L"txt");
  // The extension is set to what it already was, yet the rebuilt spec differs from the input: the
  // separator before the name is now "/".
  EXPECT_TRUE(f.SetExt(L"txt"));
  EXPECT_EQ(S(f.GetFileid()), L"C:\\dir/file.txt");
  // A refused setter changes nothing, as the unchanged spec two lines down shows.
  EXPECT_FALSE(f.SetExt(L"t.x"));
  EXPECT_FALSE(f.SetName(L"a/b"));
  EXPECT_EQ(S(f.GetFileid()), L"C:\\dir/file.txt");
  // SetNameExt replaces name, extension and dot together. "readme" clears the old "txt" and its
  // dot, while "readme." keeps a dot with an empty extension, which the rebuilt spec must show.
  EXPECT_TRUE(f.SetNameExt(L"readme"));
  EXPECT_FALSE(f.HasDot());
  EXPECT_TRUE(f.SetNameExt(L"readme."));
  EXPECT_TRUE(f.HasDot());
  EXPECT_EQ(S(f.GetFileid()), L"C:\\dir/readme.");
  // An empty drive removes the drive. "1:" is refused because a digit is no drive letter, and the
  // spec stays without one.
  EXPECT_TRUE(f.SetDrive(L""));
  EXPECT_FALSE(f.SetDrive(L"1:"));
  EXPECT_EQ(S(f.GetFileid()), L"\\dir/readme.");

  // A server without a share does not parse. The object then answers its getters with null strings
  // until SetFileid gives it a spec that does parse.
  Fileid bad(FidString(L"\\\\srv"), kVLPathsNoLimit);
  EXPECT_FALSE(bad.IsInitialized());
  EXPECT_FALSE(bad.GetName().IsInitialized());
  EXPECT_FALSE(bad.SetName(L"x"));  // every part setter fails on an invalid spec
  // Empty and null differ: an empty spec is valid and brings the object back to use, a null one is
  // refused.
  EXPECT_TRUE(bad.SetFileid(FidString(L"")));
  EXPECT_TRUE(bad.IsInitialized());
  EXPECT_TRUE(bad.GetFileid().IsEmpty());
  EXPECT_FALSE(bad.SetFileid(FidString(NullFidString())));

  // 1019 + 5 = 1024 characters, the longest spec the limited policy takes; one more passes only
  // without the limit.
  std::wstring t1024 = std::wstring(1019, L'd') + L"/f.tx";
  EXPECT_TRUE(Fileid(FidString(t1024), kVLPathsLimited).IsInitialized());
  EXPECT_FALSE(Fileid(FidString(t1024 + L"t"), kVLPathsLimited).IsInitialized());
  EXPECT_TRUE(Fileid(FidString(t1024 + L"t"), kVLPathsNoLimit).IsInitialized());
  // As a file name, 1025 characters would break the limit of 256, so the text is judged here as a
  // path part, where only the policy sets a limit.
  EXPECT_TRUE(Fileid::IsValidPath(FidString(std::wstring(1025, L'p')), kVLPathsNoLimit));
  EXPECT_FALSE(Fileid::IsValidPath(FidString(std::wstring(1025, L'p')), kVLPathsLimited));
  // The two checks are not interchangeable: "con" is not reserved for the first, while the second
  // finds CON behind a folder and in front of an extension.
  EXPECT_FALSE(Fileid::IsReservedName(L"con"));
  EXPECT_TRUE(Fileid::HasPotentialReservedName(L"x/CON.txt"));
}

// A pattern without a folder matches the name in any folder. With a folder, the folders must be
// equal apart from case and separator kind, and wildcards do not work there: "/x/?/x.*" fails on
// "/x/y/x.doc". "*.*" also takes names without a dot, while "*." takes only those without an
// extension.
TEST(QvFileidParts, PatternSpecsMatchConcreteNames) {
  struct Case {
    const wchar_t* name;
    const wchar_t* pattern;
    bool match;
  } cases[] = {
      {L"/a/b/c.txt", L"*.txt", true},  {L"C.TXT", L"*.txt", true},   {L"c.txt.gz", L"*.txt", false},
      {L"README", L"*.*", true},        {L"readme", L"READ??", true}, {L"read", L"READ??", true},
      {L"readmes", L"READ??", false},   {L"README", L"*.", true},     {L"a.txt", L"*.", false},
      {L"/x/y/x.doc", L"=/x.*", true},  {L"/x/y/x.doc", L"/x/y/x.*", true}, {L"/x/y/x.doc", L"/x/z/x.*", false},
      {L"/x/y/x.doc", L"/x/?/x.*", false}, {L"Dir\\F.c", L"dir/f.C", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fileid(FidString(c.name)).FilespecMatches(FidString(c.pattern)), c.match)
        << c.name << " ~ " << c.pattern;
  // A pattern that does not parse gives a plain false.
  EXPECT_FALSE(Fileid(FidString(L"x")).FilespecMatches(FidString(L"\\\\srv")));
}

// The root column is "/" without a drive and the drive plus "/" with one. The combined name keeps
// a closing dot, which the separate name and extension cannot show.
TEST(QvFileidParts, PathPartGettersOfStrings) {
  struct Case {
    const wchar_t* in;
    const wchar_t* drive;
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* ext;
    const wchar_t* name_ext;
    const wchar_t* root;
  } cases[] = {
      {L"/Users/a/b.txt", L"", L"/Users/a", L"b", L"txt", L"b.txt", L"/"},
      {L"a/b/", L"", L"a/b", L"", L"", L"", L"/"},
      {L"C:file", L"C:", L"", L"file", L"", L"file", L"C:/"},
      {L"name.", L"", L"", L"name", L"", L"name.", L"/"},
      {L".profile", L"", L"", L"", L"profile", L".profile", L"/"},
  };
  for (const Case& c : cases) {
    FidString s(c.in);
    EXPECT_EQ(S(FidGetDrive(s)), c.drive) << c.in;
    EXPECT_EQ(S(FidGetPath(s)), c.path) << c.in;
    EXPECT_EQ(S(FidGetName(s)), c.name) << c.in;
    EXPECT_EQ(S(FidGetExt(s)), c.ext) << c.in;
    EXPECT_EQ(S(FidGetNameExt(s)), c.name_ext) << c.in;
    EXPECT_EQ(S(FidGetRootPath(s)), c.root) << c.in;
  }
  // The getters answer null or unparsable input with an empty string, not a null one; S would show
  // the latter as "<null>". The 300 letters below fail because a name may have 256.
  EXPECT_EQ(S(FidGetRootPath(FidString(NullFidString()))), L"");
  EXPECT_EQ(S(FidGetName(FidString(std::wstring(300, L'n')))), L"");
  EXPECT_FALSE(FidIsValidFileid(FidString(NullFidString())));
  EXPECT_TRUE(FidIsValidFileid(FidString(L"")));
  // The closing separator stays on these results, so a file name can be appended directly.
  EXPECT_EQ(S(FidGetDrivePathWithBackslash(FidString(L"C:/d/f.x"))), L"C:/d/");
  EXPECT_EQ(S(FidGetPathWithBackslash(FidString(L"/d/e/f.x"))), L"/d/e/");
  // The separator of a root must stay: "C:/" cut to "C:" would no longer name the root of the
  // drive. Only "a/b/" loses its last character.
  FidString a(L"/"), b(L"C:/"), c(L"a/b/");
  EXPECT_EQ(S(FidRemoveTrailingBackslash(a)), L"/");
  EXPECT_EQ(S(FidRemoveTrailingBackslash(b)), L"C:/");
  EXPECT_EQ(S(FidRemoveTrailingBackslash(c)), L"a/b");
}

// The cursor starts in front of the first entry, and Next moves it before reading. On an empty
// list Next, First and ResetToBeginning all return false.
TEST(QvFidListCursor, AddWalkReplaceRemove) {
  FidList list;
  FidString n;
  EXPECT_FALSE(list.Next(n));
  EXPECT_FALSE(list.First(n));
  EXPECT_FALSE(list.ResetToBeginning());
  EXPECT_EQ(list.Size(), 0u);
  for (const wchar_t* s : {L"a", L"b", L"c"}) list.AddToBack(s);
  std::wstring seen;
  while (list.Next(n)) seen += S(n);
  EXPECT_EQ(seen, L"abc");
  EXPECT_TRUE(list.ResetToBeginning());
  ASSERT_TRUE(list.Next(n));
  ASSERT_TRUE(list.Next(n));  // cursor on b
  // Removing b must not lose the place in the walk: the following Next gives c, neither skipping
  // it nor repeating a.
  EXPECT_TRUE(list.RemoveCurrent());
  ASSERT_TRUE(list.Next(n));
  EXPECT_EQ(S(n), L"c");
  EXPECT_TRUE(list.RemoveCurrent());  // the tail: a becomes the tail
  ASSERT_TRUE(list.Last(n));
  EXPECT_EQ(S(n), L"a");
  list.ResetToBeginning();
  // After a reset the cursor is on no entry, so there is nothing to replace until Next has been
  // called.
  EXPECT_FALSE(list.ReplaceCurrent(L"z"));
  list.AddToFront(L"front");
  ASSERT_TRUE(list.Next(n));
  EXPECT_EQ(S(n), L"front");
  EXPECT_TRUE(list.ReplaceCurrent(L"F"));
  ASSERT_TRUE(list.First(n));
  EXPECT_EQ(S(n), L"F");
  list.ResetToBeginning();
  // Unlike ReplaceCurrent, RemoveCurrent succeeds right after a reset. The list holds F and a, so
  // two calls empty it and a third returns false.
  EXPECT_TRUE(list.RemoveCurrent());
  EXPECT_TRUE(list.RemoveCurrent());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.RemoveCurrent());
}

// A separator that would leave an empty component is returned as "/" itself: "a//b" gives a, "/",
// b. Leading separators come out the same way, backslashes included, and a closing one adds
// nothing.
TEST(QvFindDirWalk, ComponentsNeverEmpty) {
  struct Case {
    const wchar_t* path;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"/a/b", {L"/", L"a", L"b"}}, {L"a//b", {L"a", L"/", L"b"}}, {L"a/b/", {L"a", L"b"}},
      {L"\\\\srv\\x", {L"/", L"/", L"srv", L"x"}}, {L"x", {L"x"}}, {L"", {}},
  };
  for (const Case& c : cases) {
    FindDir walk{FidString(c.path)};
    std::vector<std::wstring> got;
    FidString comp(L"untouched");
    while (walk.FindNextDirectory(comp)) got.push_back(S(comp));
    EXPECT_EQ(got, c.parts) << c.path;
  }
  // The braces are needed: with parentheses C++ would read this line as the declaration of a
  // function. A walk over null ends at once and leaves the output string as it was.
  FindDir none{FidString(NullFidString())};
  FidString comp(L"kept");
  EXPECT_FALSE(none.FindNextDirectory(comp));
  EXPECT_EQ(S(comp), L"kept");
}

TEST(QvCAsciizCopies, NarrowRenditions) {
  EXPECT_FALSE(CAsciiz(FidString(NullFidString()), kCharSetUtf8).HasValue());
  CAsciiz c(FidString(L"name"), kCharSetUtf8);
  EXPECT_EQ(c.Bytes(), "name");
  // The ANSI character set gives UTF-8 bytes here: each accented letter becomes the two bytes C3
  // A9, not one byte of a code page.
  CAsciiz e(FidString(L"\u00e9t\u00e9"), kCharSetAnsi);
  EXPECT_EQ(e.Bytes(), "\xC3\xA9t\xC3\xA9");
  // HasValue and IsNull are not opposites: a copy made from a null pointer answers false to both.
  CAsciiz n(static_cast<const char*>(nullptr));
  EXPECT_FALSE(n.HasValue());
  EXPECT_FALSE(n.IsNull());
  c.Swap(e);
  EXPECT_EQ(c.Bytes(), "\xC3\xA9t\xC3\xA9");
}

// QvMakeFileidSecure changes the string in place or, when it refuses, leaves it alone.
// QvFileidIsSecure only judges, so a leading separator or a drive, which the first would strip,
// makes it return false.
TEST(QvSafeMemberNames, FidStringFace) {
  FidString up(L"a/../b");
  EXPECT_FALSE(QvMakeFileidSecure(up));
  EXPECT_EQ(S(up), L"a/../b");
  FidString abs(L"/abs/path/f.txt");
  EXPECT_TRUE(QvMakeFileidSecure(abs));
  EXPECT_EQ(S(abs), L"abs/path/f.txt");
  FidString drive(L"C:\\x");
  EXPECT_TRUE(QvMakeFileidSecure(drive));
  EXPECT_EQ(S(drive), L"x");
  EXPECT_TRUE(QvFileidIsSecure(L"dir/file"));
  EXPECT_TRUE(QvFileidIsSecure(L"dir\\file"));
  EXPECT_FALSE(QvFileidIsSecure(L"/file"));
  EXPECT_FALSE(QvFileidIsSecure(L"C:file"));
  EXPECT_FALSE(QvFileidIsSecure(L"a/../b"));
  EXPECT_TRUE(QvHasDotDotPath(L".."));
  EXPECT_FALSE(QvHasDotDotPath(L"a/..b/c"));
  // QvIsAllDots accepts a single dot and QvIsDotDots needs at least two, so "." separates them. An
  // empty string does not count as all dots.
  EXPECT_TRUE(QvIsAllDots(L"."));
  EXPECT_TRUE(QvIsAllDots(L"..."));
  EXPECT_FALSE(QvIsAllDots(L""));
  EXPECT_FALSE(QvIsAllDots(L"a."));
  EXPECT_TRUE(QvIsDotDots(L".."));
  EXPECT_FALSE(QvIsDotDots(L"."));
}

TEST(QvFileidOnDisk, CurrentFolderFullLongShortAndCase) {
  TempTree t;
  t.Write("Sub Dir/Mixed.TXT", "x");
  // The current folder belongs to the whole process. The relative names below are resolved against
  // it, and the test moves to "/" at the end, before the tree object goes out of scope.
  ASSERT_EQ(chdir(t.root().c_str()), 0);
  FidString cwd;
  ASSERT_TRUE(QvGetCurrentDir(cwd));
  EXPECT_EQ(QvToUtf8(S(cwd)), t.root());
  FidString again;
  // This form returns the length of the path instead of a success flag, and must give the same
  // folder as QvGetCurrentDir.
  unsigned len = QvGetCurrentDirectory(again);
  EXPECT_EQ(len, again.Length());
  EXPECT_TRUE(again == cwd);

  // Making the name full also folds "Sub Dir/..", so the folder appears once in the result.
  Fileid rel(FidString(L"Sub Dir/../Sub Dir/Mixed.TXT"));
  ASSERT_TRUE(rel.SetToFullPathName());
  EXPECT_EQ(QvToUtf8(S(rel.GetFileid())), t.root() + "/Sub Dir/Mixed.TXT");

  Fileid named(FidString(L"x.y"));
  ASSERT_TRUE(named.SetToCurDriveAndDir());
  EXPECT_EQ(QvToUtf8(S(named.GetFileid())), t.root() + "/x.y");

  Fileid existing(FidString(QvToWstring(t.root() + "/Sub Dir/Mixed.TXT")));
  EXPECT_TRUE(existing.MatchExistingCase());
  EXPECT_TRUE(existing.ConvertToLongName());
  EXPECT_EQ(QvToUtf8(S(existing.GetFileid())), t.root() + "/Sub Dir/Mixed.TXT");
  Fileid wrong_case(FidString(QvToWstring(t.root() + "/sub dir/mixed.txt")));
  EXPECT_FALSE(wrong_case.MatchExistingCase());  // names are case-sensitive here

  // Msname makes an upper-case 8.3 name. Spaces and all dots but the last are dropped before
  // cutting, so "my file.name" becomes MYFILENAME and then MYFILENA, and "html" becomes HTM.
  Fileid any;
  FidString m(L"my file.name.html");
  any.Msname(m);
  EXPECT_EQ(S(m), L"MYFILENA.HTM");
  // "+" is replaced by "_" rather than dropped, and a name that starts with its only dot keeps an
  // empty base: ".HID".
  for (auto [in, out] : {std::pair{L"a+b.c", L"A_B.C"}, std::pair{L"LongFileName", L"LONGFILE"},
                         std::pair{L".hidden", L".HID"}, std::pair{L"a.b.c", L"AB.C"}}) {
    FidString s(in);
    any.Msname(s);
    EXPECT_EQ(S(s), out) << in;
  }
  FidString short_name;
  // Each component is shortened by itself, without needing the path on disk: "no such folder"
  // loses its spaces and is cut to NOSUCHFO. A spec with a wildcard is refused.
  Fileid missing(FidString(L"/no such folder/long file name.text"));
  ASSERT_TRUE(missing.CreateShortName(short_name));
  EXPECT_EQ(S(short_name), L"/NOSUCHFO/LONGFILE.TEX");
  EXPECT_FALSE(Fileid(FidString(L"/d/*.txt")).CreateShortName(short_name));
  ASSERT_EQ(chdir("/"), 0);
}

TEST(QvPlatformPaths, ReservedTemporaryNamesAndFullPaths) {
  TempTree t;
  FidString name;
  // With a number given, the call returns that same number and the file exists afterwards. On
  // failure it returns 0 and sets the name to null, so an earlier name does not survive.
  unsigned n = QvGetTempFileName(QvToWstring(t.root()).c_str(), L"zip", 5, name);
  EXPECT_EQ(n, 5u);
  EXPECT_TRUE(qvtest::Exists(QvToUtf8(S(name))));
  EXPECT_EQ(QvGetTempFileName(QvToWstring(t.Path("missing")).c_str(), L"zip", 5, name), 0u);
  EXPECT_FALSE(name.IsInitialized());

  // The X's at the end are replaced in the caller's string, and the new file is created empty. A
  // template without them is refused and keeps its text.
  FidString templ(QvToWstring(t.Path("archXXXXXX")));
  EXPECT_EQ(QvMkTemp(templ), 0);
  std::string made = QvToUtf8(S(templ));
  EXPECT_NE(made, t.Path("archXXXXXX"));
  EXPECT_TRUE(qvtest::Exists(made));
  EXPECT_EQ(qvtest::ReadAll(made), "");
  FidString bad(L"/tmp/noX");
  EXPECT_NE(QvMkTemp(bad), 0);
  EXPECT_EQ(S(bad), L"/tmp/noX");

  FidString full;
  // A start value of -1 shows whether the offset is written. It counts from the start of the
  // folded result: in "/a/c.txt" the file name begins at 3.
  int off = -1;
  ASSERT_TRUE(QvGetFullPathName(L"/a/b/../c.txt", full, &off));
  EXPECT_EQ(S(full), L"/a/c.txt");
  EXPECT_EQ(off, 3);
  QvString vol, fs;
  unsigned serial = 0, maxlen = 0, flags = 0;
  FidString root(QvToWstring(t.root()));
  EXPECT_TRUE(QvGetVolumeInformation(&root, &vol, &serial, &maxlen, &flags, &fs));
  EXPECT_TRUE(vol.HasValue());
  // vol still holds the name from the successful call, so finding it empty afterwards shows that a
  // failing call clears it.
  FidString gone(L"/no/such/volume/path");
  EXPECT_FALSE(QvGetVolumeInformation(&gone, &vol, &serial, &maxlen, &flags, &fs));
  EXPECT_TRUE(vol.IsEmpty());
}
