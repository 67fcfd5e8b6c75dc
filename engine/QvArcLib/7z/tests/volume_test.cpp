// Volume names of split 7z archives and the joined stream over the volume files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QvArcLib/7z/CArchiveInStream.h"
#include "QvArcLib/7z/CSeqName.h"
#include "SevenZipTestSupport.h"

using namespace QvArcLib;
namespace fs = std::filesystem;
using sevenztest::TempDir;

namespace {

// Binary mode keeps the bytes as given, and the temporary stream is destroyed at the end of the
// statement, so the file is flushed and closed before a test opens it.
void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

// Records what the volume lookup asks for and replies with a preset answer. Only the last question
// is kept, while asked counts all of them.
struct Prompt : Qv7zVolumePrompt {
  int asked = 0;
  int part = 0;
  std::wstring file, folder;
  std::wstring answer;  // empty: cancel
  bool LocateVolume(const std::wstring& f, std::wstring& chosen, int p, const std::wstring& name) override {
    ++asked;
    folder = f;
    part = p;
    file = name;
    if (answer.empty()) return false;
    chosen = answer;
    return true;
  }
};

// Keeps reading after a short read, because a read may stop at a volume's end with more data
// behind it. The final result goes to last, which tells a plain end (kS_OK with zero bytes) from a
// failure.
std::string ReadAll(CArchiveInStream* s, uint32_t chunk, HRESULT7z* last) {
  std::string out;
  std::string buf(chunk, '\0');
  while (true) {
    uint32_t got = 0;
    *last = s->Read(buf.data(), chunk, &got);
    if (*last != kS_OK || got == 0) break;
    out.append(buf.data(), got);
  }
  return out;
}

}  // namespace

// The number needs at least two digits and must equal one: "x.01" passes, "a.1" is too short, and
// "archive.7z.101" fails although it ends in "01". Letters must all be A, in either case, and need
// no dot before them.
TEST(SeqName, RecognisesFirstVolumeNames) {
  struct Case {
    const wchar_t* name;
    bool volume;
    const wchar_t* unchanged;
    const wchar_t* changed;
  } cases[] = {
      {L"/a/archive.7z.001", true, L"/a/archive.7z.", L"001"},
      {L"x.01", true, L"x.", L"01"},
      {L"data.AA", true, L"data.", L"AA"},
      {L"data.aa", true, L"data.", L"aa"},
      {L"xAA", true, L"x", L"AA"},
      {L"x.AAA", true, L"x.", L"AAA"},
      {L"archive.7z", false, L"", L""},
      {L"archive.7z.002", false, L"", L""},
      {L"archive.7z.101", false, L"", L""},
      {L"a.1", false, L"", L""},
  };
  for (const auto& c : cases) {
    CSeqName n;
    EXPECT_EQ(n.InitName(c.name), c.volume) << std::string(c.name, c.name + wcslen(c.name));
    if (c.volume) {
      EXPECT_EQ(n.UnchangedPart(), c.unchanged);
      EXPECT_EQ(n.ChangedPart(), c.changed);
    }
  }
}

// Digits keep their width until they overflow it, so 999 steps from 001 give 1000. Letters carry
// in base 26: 25 steps from AA give AZ and the 26th gives BA.
TEST(SeqName, CountsOn) {
  struct Case {
    const wchar_t* first;
    int steps;
    const wchar_t* expected;
  } cases[] = {
      {L"x.01", 1, L"x.02"},       {L"x.001", 9, L"x.010"},     {L"x.01", 98, L"x.99"},
      {L"x.001", 98, L"x.099"},    {L"x.001", 99, L"x.100"},    {L"x.001", 998, L"x.999"},
      {L"x.001", 999, L"x.1000"},  {L"data.AA", 1, L"data.AB"}, {L"data.AA", 26, L"data.BA"},
      {L"data.aa", 1, L"data.ab"}, {L"data.AA", 25, L"data.AZ"},
  };
  for (const auto& c : cases) {
    CSeqName n;
    ASSERT_TRUE(n.InitName(c.first));
    std::wstring name;
    // Each call advances the object and returns the whole name, so only the last result is
    // compared.
    for (int i = 0; i < c.steps; ++i) name = n.GetNextName();
    EXPECT_EQ(name, c.expected);
  }
  CSeqName y;
  ASSERT_TRUE(y.InitName(L"data.AA"));
  std::wstring name;
  // Counting AA as 0, YZ is 24 * 26 + 25 = 649 steps on. The next name is ZAAA, not ZA: the suffix
  // grows by two letters, which still sorts after YZ.
  for (int i = 0; i < 24 * 26 + 25; ++i) name = y.GetNextName();
  EXPECT_EQ(name, L"data.YZ");
  EXPECT_EQ(y.GetNextName(), L"data.ZAAA");
}

// Letters are read in base 26 with A as 0, then one is added: BA is 1 * 26 + 0 + 1 = 27. Case
// makes no difference, and a name without a number gives -1.
TEST(SeqName, PartNumbers) {
  EXPECT_EQ(Qv7zVolumeNumber(L"archive.7z.001"), 1);
  EXPECT_EQ(Qv7zVolumeNumber(L"archive.7z.012"), 12);
  EXPECT_EQ(Qv7zVolumeNumber(L"x.AB"), 2);
  EXPECT_EQ(Qv7zVolumeNumber(L"x.ab"), 2);
  EXPECT_EQ(Qv7zVolumeNumber(L"x.AA"), 1);
  EXPECT_EQ(Qv7zVolumeNumber(L"x.BA"), 27);
  EXPECT_EQ(Qv7zVolumeNumber(L"x_"), -1);
  EXPECT_EQ(Qv7zVolumeNumber(L""), -1);
  // Fourteen letters and twenty nines both exceed 64 bits, so the checks ask only for a positive
  // result.
  EXPECT_GT(Qv7zVolumeNumber(L"ZZZZZZZZZZZZZZ"), 0);  // capped, not wrapped
  EXPECT_GT(Qv7zVolumeNumber(L"99999999999999999999"), 0);
}

TEST(ArchiveInStream, SingleFileEndsAtItsEnd) {
  TempDir dir;
  WriteFile(dir.path / "archive.7z", "0123456789");
  auto* vol = new C7zOpenVolume(nullptr);
  // The object is reference counted; this reference is given back by Release at the end of the
  // test.
  vol->AddRef();
  auto* s = new CArchiveInStream();
  s->AddRef();
  uint32_t got = 7;
  char buf[4];
  EXPECT_EQ(s->Read(buf, 4, &got), kS_FALSE);  // not open
  ASSERT_EQ(s->Open((dir.path / "archive.7z").wstring(), vol), kS_OK);
  EXPECT_FALSE(s->MultiVolume());
  HRESULT7z last = 0;
  // Three does not divide ten, so the last data comes in a partial read. The read after it returns
  // kS_OK with zero bytes, as no further volume is looked for.
  EXPECT_EQ(ReadAll(s, 3, &last), "0123456789");
  EXPECT_EQ(last, kS_OK);
  uint64_t pos = 0;
  // Origin 2 counts from the end, so offset 0 reports the size.
  EXPECT_EQ(s->Seek(0, 2, &pos), kS_OK);
  EXPECT_EQ(pos, 10u);
  EXPECT_EQ(s->Seek(0, 7, &pos), kSTG_E_INVALIDFUNCTION);
  // Eleven bytes back from the end of ten would be position -1.
  EXPECT_EQ(s->Seek(-11, 2, &pos), kE_INVALIDARG);
  s->Close();
  // A closed stream answers like one that was never opened.
  EXPECT_EQ(s->Seek(0, 0, &pos), kS_FALSE);
  s->Release();
  vol->Release();
}

// In the joined stream the volumes cover offsets 0 to 3, 4 to 9 and 10 to 11.
TEST(ArchiveInStream, JoinsVolumesAndSeeksBack) {
  TempDir dir;
  WriteFile(dir.path / "a.7z.001", "AAAA");
  WriteFile(dir.path / "a.7z.002", "BBBBBB");
  WriteFile(dir.path / "a.7z.003", "CC");
  auto* vol = new C7zOpenVolume(nullptr);
  vol->AddRef();
  auto* s = new CArchiveInStream();
  s->AddRef();
  ASSERT_EQ(s->Open((dir.path / "a.7z.001").wstring(), vol), kS_OK);
  EXPECT_TRUE(s->MultiVolume());
  uint64_t pos = 0;
  EXPECT_EQ(s->Seek(0, 2, &pos), kS_OK);
  EXPECT_EQ(pos, 12u);  // the volumes present are sized when the stream opens
  // Asking for the size moved the position to the end, so it must go back before reading. The new
  // position may be declined with a null pointer.
  EXPECT_EQ(s->Seek(0, 0, nullptr), kS_OK);
  char buf[16];
  uint32_t got = 0;
  ASSERT_EQ(s->Read(buf, 16, &got), kS_OK);
  EXPECT_EQ(std::string(buf, got), "AAAA");  // a read stops at the volume's end
  HRESULT7z last = 0;
  EXPECT_EQ(ReadAll(s, 16, &last), "BBBBBBCC");
  // The fourth volume is missing and nobody answers the prompt.
  EXPECT_EQ(last, kE_ABORT);
  // The failed lookup adds no volume and leaves the stream usable, as the seeks below show.
  EXPECT_EQ(s->VolumeCount(), 3u);
  ASSERT_EQ(s->Seek(2, 0, nullptr), kS_OK);
  ASSERT_EQ(s->Read(buf, 16, &got), kS_OK);
  EXPECT_EQ(std::string(buf, got), "AA");
  // Offset 9 is 5 bytes into the second volume, which starts at 4 and holds 6.
  ASSERT_EQ(s->Seek(9, 0, nullptr), kS_OK);
  ASSERT_EQ(s->Read(buf, 16, &got), kS_OK);
  EXPECT_EQ(std::string(buf, got), "B");  // the rest of the second volume
  s->Release();
  vol->Release();
}

TEST(ArchiveInStream, MissingVolumeIsOfferedToThePrompt) {
  TempDir dir;
  fs::create_directory(dir.path / "moved");
  WriteFile(dir.path / "a.7z.001", "AAAA");
  WriteFile(dir.path / "moved" / "a.7z.002", "BB");
  Prompt prompt;
  // The volume object keeps the prompt's address, so the prompt must outlive it; an answer set
  // later is seen too.
  auto* vol = new C7zOpenVolume(&prompt);
  vol->AddRef();
  auto* s = new CArchiveInStream();
  s->AddRef();
  ASSERT_EQ(s->Open((dir.path / "a.7z.001").wstring(), vol), kS_OK);
  char buf[8];
  uint32_t got = 0;
  // This takes all of the first volume; the second is not looked for until the next read.
  ASSERT_EQ(s->Read(buf, 8, &got), kS_OK);
  EXPECT_EQ(s->Read(buf, 8, &got), kE_ABORT);  // cancelled
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_EQ(prompt.part, 2);
  EXPECT_EQ(prompt.file, L"a.7z.002");
  EXPECT_EQ(prompt.folder, dir.path.wstring() + L"/");
  prompt.answer = (dir.path / "moved").wstring();  // no trailing separator: one is added
  // Cancelling did not end the stream: the same read asks again and now finds the volume in the
  // chosen folder.
  ASSERT_EQ(s->Read(buf, 8, &got), kS_OK);
  EXPECT_EQ(std::string(buf, got), "BB");
  s->Release();
  vol->Release();
}
