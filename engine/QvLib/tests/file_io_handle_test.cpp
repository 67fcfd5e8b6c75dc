// QvFileIO on real files: character buffering and push-back, bulk reads and writes, the three ways of
// opening, non-blocking locks, 64-bit positions in sparse files, sizes of the open file, links and the
// janitor.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QvFsTestTree.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvUTF.h"
#include "QvLib/QvWin32Error.h"

using namespace QvLib;
using qvtest::ReadAll;
using qvtest::TempTree;

namespace {

std::wstring W(const std::string& s) { return QvToWstring(s); }

}  // namespace

TEST(QvFileIOChars, PushBackAndBufferedReads) {
  TempTree t;
  std::string path = t.Write("ten", "0123456789");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary, kQvShareDenyNone));
  EXPECT_EQ(f.GetChar(), '0');
  EXPECT_EQ(f.GetChar(), '1');
  EXPECT_EQ(f.GetChar(), '2');
  long long before = f.Tell();
  EXPECT_EQ(before, 3);
  // Pushed-back characters return in reverse order, and each one moves the logical position back
  // by one, here from 3 to 1.
  f.UnGetChar('A');
  f.UnGetChar('B');
  EXPECT_EQ(f.Tell(), before - 2);
  EXPECT_EQ(f.GetChar(), 'B');
  EXPECT_EQ(f.GetChar(), 'A');
  char buf[100];
  // Both pushed characters have been consumed, so the read continues with the file's own bytes 3
  // to 9 and comes up short at 7.
  EXPECT_EQ(f.Read(buf, 100), 7u);
  EXPECT_EQ(std::string(buf, 7), "3456789");
  EXPECT_TRUE(f.IsEOF());
  // Reading at the end returns zero and leaves the error state clear, so callers can tell the end
  // from a failure.
  EXPECT_EQ(f.Read(buf, 100), 0u);
  EXPECT_TRUE(f.IsEOF());
  EXPECT_FALSE(f.IsError());
  EXPECT_EQ(f.GetChar(), -1);
  EXPECT_TRUE(f.IsEOF());
  char c;
  EXPECT_FALSE(f.GetUngottenChar(c));
  // Push-back still works after the end of the file has been reached.
  f.UnGetChar('z');
  EXPECT_TRUE(f.GetUngottenChar(c));
  EXPECT_EQ(c, 'z');
  EXPECT_TRUE(f.Close());
  EXPECT_TRUE(f.Close());  // nothing open
}

TEST(QvFileIOChars, ItemReadsCountWholeItems) {
  TempTree t;
  std::string path = t.Write("twelve", "abcdefghijkl");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary, kQvShareDenyNone));
  ASSERT_EQ(f.Seek(3, kQvSeekBegin), 3);
  char buf[12];
  // The arguments are item size and item count, and the result counts whole items: 9 bytes hold
  // two items of 4, and the last byte makes no third.
  EXPECT_EQ(f.Read(buf, 4, 3), 2u);  // 9 bytes left
  ASSERT_EQ(f.Seek(-3, kQvSeekEnd), 9);
  EXPECT_EQ(f.Read(buf, 4, 3), 0u);  // 3 bytes left: not one whole item
  EXPECT_TRUE(f.IsEOF());
  // The nonzero start value shows that the call itself sets the count.
  unsigned done = 9;
  ASSERT_EQ(f.Seek(0, kQvSeekBegin), 0);
  EXPECT_TRUE(f.ReadFile(buf, 12, done));
  EXPECT_EQ(done, 12u);
  EXPECT_EQ(f.Seek(0, static_cast<QvSeekOption>(3)), -1);
}

TEST(QvFileIOChars, PutCharBuffersLargeOutput) {
  TempTree t;
  std::string path = t.Path("big");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary | kQvOpenCreate | kQvOpenTruncate | kQvOpenReadWrite,
                     kQvShareDenyNone));
  std::string want;
  for (int i = 0; i < 300000; ++i) {
    char c = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(f.PutChar(c));
    want += c;
  }
  // The position includes characters still waiting in the buffer, so it is right before anything
  // is flushed.
  EXPECT_EQ(f.Tell(), 300000);
  EXPECT_EQ(f.Write("!", 1), 1u);  // pending characters go first
  want += '!';
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(ReadAll(path), want);
}

TEST(QvFileIOOpen, FlagsChooseModesAndTemporaryNamesGo) {
  TempTree t;
  std::string path = t.Write("f", "old content");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(0x8102, kQvShareDenyNone, 0));  // binary, create, read-write: "w+b"
  // Create without the exclusive flag empties an existing file: the 11 old bytes are gone.
  EXPECT_EQ(f.GetSize(), 0);
  EXPECT_EQ(f.Write("new", 3), 3u);
  ASSERT_EQ(f.Seek(0, kQvSeekBegin), 0);
  char buf[8];
  EXPECT_EQ(f.Read(buf, 8), 3u);
  EXPECT_FALSE(f.SetFilename(L"/elsewhere"));  // refused while open
  ASSERT_TRUE(f.Close());

  // Temporary: read-only, the name removed at once, the data readable until closed.
  ASSERT_TRUE(f.Open(kQvOpenBinary | kQvOpenTemporary, kQvShareDenyNone));
  // On POSIX systems an unlinked file lives on until its last descriptor closes, which is why the
  // reads below still succeed.
  EXPECT_FALSE(qvtest::Exists(path));
  EXPECT_EQ(f.Read(buf, 8), 3u);
  EXPECT_EQ(std::string(buf, 3), "new");
  EXPECT_EQ(f.Write("x", 1), 0u);  // read-only
  ASSERT_TRUE(f.Close());
  EXPECT_FALSE(f.Open(kQvOpenBinary, kQvShareDenyNone));  // gone
  EXPECT_EQ(QvGetLastError(), kQvErrorFileNotFound);

  // Exclusive with create refuses an existing file and leaves it alone.
  t.Write("f", "keep");
  EXPECT_FALSE(f.Open(kQvOpenBinary | kQvOpenCreate | kQvOpenExclusive | kQvOpenReadWrite,
                      kQvShareDenyNone));
  EXPECT_EQ(QvGetLastError(), kQvErrorFileExists);
  EXPECT_EQ(ReadAll(path), "keep");

  QvFileIO unnamed;
  EXPECT_FALSE(unnamed.Open(kQvOpenBinary, kQvShareDenyNone));
  EXPECT_FALSE(unnamed.IsFilenameValid());
}

TEST(QvFileIOOpen, CreateFileDispositionsAndReadOnlyAccess) {
  TempTree t;
  std::string path = t.Write("c", "content");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.CreateFile(kQvGenericRead, kQvFileShareRead, kQvOpenExisting, 0));
  EXPECT_EQ(f.Write("X", 1), 0u);  // a read request opens read-only
  f.Close();
  EXPECT_EQ(ReadAll(path), "content");
  // Open-always creates a missing file but never empties an existing one; create-new, below, fails
  // instead if the name is taken.
  ASSERT_TRUE(f.CreateFile(kQvGenericWrite | kQvGenericRead, 0, kQvOpenAlways, 0));
  EXPECT_EQ(f.GetSize(), 7);  // open-always keeps the content
  f.Close();
  EXPECT_FALSE(f.CreateFile(kQvGenericWrite, 0, kQvCreateNew, 0));
  EXPECT_EQ(QvGetLastError(), kQvErrorFileExists);
  EXPECT_EQ(ReadAll(path), "content");

  QvFileIO missing(W(t.Path("m")).c_str());
  // Open-existing and truncate-existing both need the file to be there and must not create it as a
  // side effect. Only the open-always call further down does.
  EXPECT_FALSE(missing.CreateFile(kQvGenericRead, 0, kQvOpenExisting, 0));
  EXPECT_FALSE(missing.CreateFile(kQvGenericWrite, 0, kQvTruncateExisting, 0));
  EXPECT_FALSE(qvtest::Exists(t.Path("m")));
  ASSERT_TRUE(missing.CreateFile(kQvGenericWrite, 0, kQvOpenAlways, 0));
  missing.Close();
  EXPECT_TRUE(qvtest::Exists(t.Path("m")));
}

TEST(QvFileIOLocks, LocksNeverWaitAndReportUse) {
  TempTree t;
  std::string path = t.Write("l", "x");
  QvFileIO holder(W(path).c_str()), other(W(path).c_str());
  ASSERT_TRUE(holder.Open(L"r+b"));  // exclusive
  // Both handles live in one process, so the lock has to belong to the open handle. A lock owned
  // by the process would not conflict here.
  EXPECT_FALSE(other.Open(kQvOpenBinary, kQvShareDenyWrite));  // shared refused at once
  EXPECT_TRUE(QvIsFileInUseError(QvGetLastError()));
  EXPECT_FALSE(other.IsOpen());
  // A handle's own lock does not count; the question is whether another handle holds one.
  EXPECT_FALSE(holder.IsFileLocked());
  holder.Close();

  ASSERT_TRUE(holder.Open(kQvOpenBinary, kQvShareDenyWrite));  // shared
  ASSERT_TRUE(other.Open(kQvOpenBinary, kQvShareDenyNone));    // no lock
  EXPECT_TRUE(other.IsFileLocked());
  EXPECT_FALSE(holder.IsFileLocked());
  // The holder's shared lock survives the test: an exclusive open still fails.
  QvFileIO third(W(path).c_str());
  // This mode would empty the file, yet the content checked next is intact.
  EXPECT_FALSE(third.Open(L"w+b"));
  EXPECT_EQ(ReadAll(path), "x");
  holder.Close();
  EXPECT_FALSE(other.IsFileLocked());
  other.Close();

  // A refused lock never empties the file it was refused on.
  t.Write("l", "precious");
  ASSERT_TRUE(holder.Open(L"r+b"));
  // Emptying has to wait until the lock is held. Truncating as part of the system open would wipe
  // the file before the refusal is known.
  EXPECT_FALSE(third.Open(L"w+b"));
  EXPECT_FALSE(third.CreateFile(kQvGenericWrite, 0, kQvCreateAlways, 0));
  EXPECT_FALSE(third.CreateFile(kQvGenericWrite, 0, kQvTruncateExisting, 0));
  EXPECT_FALSE(third.Open(0x8302, kQvShareDenyReadWrite, 0x180));
  holder.Close();
  EXPECT_EQ(ReadAll(path), "precious");
}

TEST(QvFileIOPositions, SparseFileBeyondFourGiB) {
  TempTree t;
  std::string path = t.Path("sparse");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary | kQvOpenCreate | kQvOpenReadWrite, kQvShareDenyNone));
  // The offset is 4294967297. Cut to 32 bits it would become 1, so any narrow position along the
  // way shows up as a wrong result.
  const long long far = (1LL << 32) + 1;
  EXPECT_EQ(f.Seek(far, kQvSeekBegin), far);
  EXPECT_EQ(f.Write("end", 3), 3u);
  EXPECT_EQ(f.Tell(), far + 3);
  EXPECT_EQ(f.GetSize(), far + 3);
  EXPECT_EQ(f.Seek(-3, kQvSeekEnd), far);
  EXPECT_EQ(f.GetChar(), 'e');
  // After 'e' the logical position is far + 1, even if the buffer has already taken in the rest.
  // One step further skips 'n' and lands on 'd'.
  EXPECT_EQ(f.Seek(1, kQvSeekCurrent), far + 2);  // the read-ahead is not counted
  EXPECT_EQ(f.GetChar(), 'd');
  EXPECT_EQ(f.Seek(1LL << 32, kQvSeekBegin), 1LL << 32);
  // The byte just before the written data lies in the hole left by the seek, and holes read as
  // zero.
  EXPECT_EQ(f.GetChar(), 0);
  ASSERT_TRUE(f.Close());
  // The size is still available after closing, when no open file is left to ask.
  EXPECT_EQ(f.GetSize(), far + 3);
}

TEST(QvFileIOPositions, SetEndOfFileCutsAtTheLogicalPosition) {
  TempTree t;
  std::string path = t.Write("hundred", std::string(100, 'h'));
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary | kQvOpenReadWrite, kQvShareDenyNone));
  // Buffering may already have moved the system's position to the end of the 100 bytes. The cut
  // must use the 5 characters handed out, or nothing would be removed.
  for (int i = 0; i < 5; ++i) f.GetChar();
  EXPECT_TRUE(f.SetEndOfFile());
  EXPECT_EQ(f.GetSize(), 5);
  EXPECT_TRUE(f.FlushFileBuffers());
  f.Close();
  EXPECT_EQ(ReadAll(path), "hhhhh");
  QvFileIO empty(W(t.Write("empty", "")).c_str());
  ASSERT_TRUE(empty.Open(kQvOpenBinary, kQvShareDenyNone));
  EXPECT_EQ(empty.Seek(0, kQvSeekEnd), 0);
  EXPECT_EQ(empty.GetFileType(), 1);
}

TEST(QvFileIOPositions, SizeIsThatOfTheOpenFileNotOfTheName) {
  TempTree t;
  std::string path = t.Write("data", "12345");
  t.Write("other", std::string(1000, 'o'));
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary, kQvShareDenyNone));
  // The name now leads elsewhere, through a symbolic link.
  ASSERT_EQ(unlink(path.c_str()), 0);
  // Following the name would now report 1000 bytes; the open handle still refers to the unlinked
  // file of 5.
  ASSERT_EQ(symlink(t.Path("other").c_str(), path.c_str()), 0);
  EXPECT_EQ(f.GetSize(), 5);
}

TEST(QvFileIOText, PrintfNarrowAndWide) {
  TempTree t;
  std::string path = t.Path("p");
  QvFileIO f(W(path).c_str());
  ASSERT_TRUE(f.Open(kQvOpenBinary | kQvOpenCreate | kQvOpenReadWrite, kQvShareDenyNone));
  EXPECT_EQ(f.Printf("%s=%d;", "n", 7), 4);
  // The wide form returns characters, not bytes: 2 here, although each is stored as a raw 4-byte
  // wchar_t, which makes the 8 bytes checked below.
  EXPECT_EQ(f.Printf(L"%d", 42), 2);
  f.Close();
  std::string got = ReadAll(path);
  ASSERT_EQ(got.size(), 4u + 8u);
  EXPECT_EQ(got.substr(0, 4), "n=7;");
  wchar_t wide[2];
  // Copying avoids reading wchar_t through a char pointer, which could break alignment and
  // aliasing rules.
  std::memcpy(wide, got.data() + 4, 8);
  EXPECT_EQ(wide[0], L'4');
  EXPECT_EQ(wide[1], L'2');
}

TEST(QvFileIONames, ValidityLinksAndTheJanitor) {
  TempTree t;
  QvFileIO missing(W(t.Path("not-there")).c_str());
  // A name is valid if it could be used; the file need not exist. A 300-character component
  // exceeds the usual limit of 255 bytes.
  EXPECT_TRUE(missing.IsFilenameValid());
  QvFileIO too_long(W(t.Path(std::string(300, 'x'))).c_str());
  EXPECT_FALSE(too_long.IsFilenameValid());

  std::string link = t.Write("link", "was a file");
  QvFileIO l(W(link).c_str());
  ASSERT_TRUE(l.Open(kQvOpenBinary, kQvShareDenyNone));
  // On an open handle, Symlink replaces the file with a link of the same name and leaves the
  // handle closed.
  EXPECT_EQ(l.Symlink(L"target text"), 0);
  EXPECT_FALSE(l.IsOpen());
  char buf[64];
  unsigned long n = 0;
  ASSERT_TRUE(l.Readlink(buf, sizeof buf, &n));
  // The link text is taken by its returned length, without relying on a terminating NUL.
  EXPECT_EQ(std::string(buf, n), "target text");
  EXPECT_EQ(l.Symlink(L"again"), -1);  // closed: the existing link is not removed
  EXPECT_TRUE(l.IsError());

  std::string half = t.Path("half-written");
  {
    QvFileIO w(W(half).c_str());
    ASSERT_TRUE(w.Open(kQvOpenBinary | kQvOpenCreate | kQvOpenReadWrite, kQvShareDenyNone));
    // The janitor is declared after the file object and so is destroyed first, while that object
    // still exists. Leaving the scope without a release deletes the half-written file.
    QvFileJanitor janitor(w);
    w.Write("partial", 7);
  }
  EXPECT_FALSE(qvtest::Exists(half));
  {
    QvFileIO w(W(half).c_str());
    ASSERT_TRUE(w.Open(kQvOpenBinary | kQvOpenCreate | kQvOpenReadWrite, kQvShareDenyNone));
    QvFileJanitor janitor;
    EXPECT_EQ(janitor.Acquire(w), nullptr);
    w.Write("complete", 8);
    // Release hands the file back and ends the guard, so the finished file outlives the scope.
    EXPECT_EQ(janitor.Release(), &w);
    w.Close();
  }
  EXPECT_EQ(ReadAll(half), "complete");
}

TEST(QvFileIONames, FileNameStringsAndTimeStamps) {
  TempTree t;
  std::string path = t.Write("named \xC3\xA9.bin", "abc");
  FidString name(W(path));
  QvFileIO f(name);
  EXPECT_TRUE(f.GetFilename() == name);
  ASSERT_TRUE(f.Open(kQvOpenBinary | kQvOpenReadWrite, kQvShareDenyNone));
  EXPECT_EQ(f.Write("d", 1), 1u);
  QvTimeStamp when(2019, 3, 4, 5, 6, 8, 0, kRoundNone);
  // The stamp is set after the write, since writing updates the modification time. Data still
  // buffered at this point must not reset it on close.
  ASSERT_TRUE(f.SetTimeStamp(when, nullptr, nullptr));
  f.Close();
  _fileinfo_QvTimeStamp info;
  ASSERT_TRUE(getFileInfo(name, &info, kFIDates, true));
  EXPECT_EQ(info.lastWrite.GetYear(), 2019);
  EXPECT_EQ(info.lastWrite.GetMinute(), 6);
  EXPECT_EQ(info.lastWrite.GetSecond(), 8);
  // The "d" overwrote the first byte instead of being appended, so the size stays 3.
  EXPECT_EQ(info.size, 3u);
  // A name holding a NUL is refused rather than cut short at it.
  QvFileIO cut(FidString((W(path) + std::wstring(1, L'\0') + L"x").c_str(),
                         static_cast<unsigned long>(W(path).size() + 2)));
  // Cut at the NUL, the name would match the existing file and the open would succeed.
  EXPECT_FALSE(cut.Open(kQvOpenBinary, kQvShareDenyNone));
  EXPECT_FALSE(cut.IsFilenameValid());
}
