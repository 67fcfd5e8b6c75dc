// The shared steps of the Zip edits: the checks on the loaded archive and the local-header pass. The
// pass reads through the archive's own buffered reader, so every length it meets is bounded by the
// readers of QvZipLoad.cpp; a header that disagrees with its central record stops the edit.
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"

#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"

namespace QvArcLib {

// Runs the steps that edits of a loaded archive share, posting messages to the archive and
// throwing typed errors on failure. ZipEditRun wraps an edit's body and turns what it throws into
// the error record. Inside the body, ZipEditPrepare checks file, directory and end records in
// turn, then reads the local headers. That pass must come before ZipEditCopyAllMembers, because it
// fills the stored header lengths that ZipEditOldHeaderSize adds up. ZipEditReload comes last and
// brings the archive object in line with the new file.
QvLib::QvMsg ZipEditMsg(int id, std::initializer_list<std::string> params) {
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  for (const std::string& p : params) m.AddStringParameter(QvLib::FidString(p.c_str()).c_str());
  return m;
}

void ZipEditPost(QvZipFile& a, int id, QvLib::QvErrorLevel level, std::initializer_list<std::string> params) {
  a.ProcessMessage(level, ZipEditMsg(id, params));
}

std::string ZipEditFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/b.zip" the general case would give an empty string, so the root is returned by name.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void ZipEditRequireFile(QvZipFile& a) {
  QvLib::_fileinfo_QvTimeStamp info;
  if (!QvLib::getFileInfo(a.ArchiveName(), &info, QvLib::kFIDates, true)) {
    ZipEditPost(a, 387, QvLib::kQvLevelFatal, {std::string(a.ArchiveName().Utf8())});
    throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  }
}

void ZipEditEnsureFullyLoaded(QvZipFile& a) {
  if (a.IsFullyLoaded() && a.IsUpToDate()) return;
  QvLib::QvErrorInfo err;
  if (!a.Load(0, -1, nullptr, err) || err.level > QvLib::kQvLevelWarning) {
    ZipEditPost(a, 377, QvLib::kQvLevelFatal, {std::string(a.ArchiveName().Utf8())});
    // A load can fail without recording a serious level; the error then becomes a fatal one, so
    // the throw below carries a real code.
    if (err.level < QvLib::kQvLevelCorrectable) err = QvLib::QvErrorInfo(kQvArcMissingOrEmpty, QvLib::kQvLevelFatal);
    err.ThrowException();
  }
}

void ZipEditCheckEndRecords(QvZipFile& a) {
  const QvEndOfCDir& end = a.EndOfCDir();
  const uint64_t n = static_cast<uint64_t>(a.GetNumberOfFiles());
  if (end.found && (n != end.totalEntries || n != end.entriesThisDisk)) {
    QvLib::QvMsg m(409, QvLib::kLibraryArchive);
    // Reports whichever count disagrees: with 5 members, a total of 5 and 3 on this disk, the
    // message shows 3 and 5.
    m.AddInt64(static_cast<long long>(n != end.totalEntries ? end.totalEntries : end.entriesThisDisk));
    m.AddInt64(static_cast<long long>(n));
    a.ProcessMessage(QvLib::kQvLevelFatal, m);
    throw QvLib::QvFatalError(kQvArcBadArchive);
  }
  const QvNewEndOfCDirLocator& loc = a.NewEndLocator();
  if (loc.found) {
    if (loc.zip64EndPart != 0 || loc.totalParts > 1) ZipEditPost(a, 410, QvLib::kQvLevelWarning);
    const QvNewEndOfCDir& z = a.NewEndOfCDir();
    if (z.found && (z.thisDisk != 0 || z.startDisk != 0)) ZipEditPost(a, 410, QvLib::kQvLevelWarning);
  }
}

void ZipEditEnsureSinglePart(QvZipFile& a) {
  // The Zip64 record goes first when present, because the disk number of the classic end record
  // can then be a mere 0xFFFF marker.
  uint32_t disk = a.NewEndOfCDir().found ? a.NewEndOfCDir().thisDisk : a.EndOfCDir().thisDisk;
  if (disk != 0) {
    ZipEditPost(a, 479, QvLib::kQvLevelFatal);
    throw QvLib::QvFatalError(kQvArcOperationNotSupported);
  }
}

void ZipEditReadLocalHeaders(QvZipFile& a) {
  if (!a.OpenMembersForReading(1 << 20)) throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  a.PercentComplete(0);
  a.SetStatusText(kQvStatusLine, QvLib::QvMsg(676, QvLib::kLibraryArchive));
  const long long n = a.GetNumberOfFiles();
  for (long long i = 0; i < n; ++i) {
    QvZipEntry* e = a.Entry(i);
    if (!e) throw QvLib::QvFatalError(kQvArcFileNotLoaded);
    // Each member is sought by its own offset, so gaps and member order don't matter. The four
    // reads below then run on from each other and must keep this order.
    if (!a.ReadBuf()->LSEEK_SPANNED(e->partNumber, static_cast<uint64_t>(e->localHeaderOffset))) {
      ZipEditPost(a, 404, QvLib::kQvLevelSevere, {std::string(e->name.Utf8())});
      throw QvLib::QvSevereError(kQvArcSeekFailed);
    }
    a.ReadFixedLocalHeader(*e);
    a.ReadLocalHeaderFilename(*e);
    a.ReadLocalHeaderExtraData(*e);
    a.ReadLocalHeaderSha1Hash(*e);
    e->CheckLocalHeaderForInconsistencies(&a, false);
    // Progress and the user's abort are looked at once per 1000 members; member 1000 of 4000
    // reports 25. Smaller archives finish the pass without either.
    if ((i + 1) % 1000 == 0) {
      a.PercentComplete(static_cast<int>((i + 1) * 100 / n));
      if (a.AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
    }
  }
  a.PercentComplete(100);
}

void ZipEditPrepare(QvZipFile& a) {
  ZipEditRequireFile(a);
  ZipEditEnsureFullyLoaded(a);
  ZipEditCheckEndRecords(a);
  ZipEditEnsureSinglePart(a);
  ZipEditReadLocalHeaders(a);
}

int64_t ZipEditOldHeaderSize(const QvZipEntry& e) {
  // A name of 8 bytes and 20 bytes of extra fields give 30 + 28 = 58. The central record's extra
  // length may differ from the local one, so it can't stand in here.
  if (e.local) return kZipLocalHeaderSize + static_cast<int64_t>(e.local->nameLength) + e.local->extraLength;
  return ZipLocalHeaderSize(e);
}

bool ZipEditReload(QvZipFile& a, QvLib::QvErrorInfo& err) {
  QvLib::QvErrorInfo load;
  bool ok = a.Load(0, -1, nullptr, load);
  if (!ok || load.level > QvLib::kQvLevelWarning) {
    // An error worse than a warning that the caller already holds is kept; the load's error
    // replaces only a lesser one.
    if (err.level <= QvLib::kQvLevelWarning) err = load;
    return false;
  }
  a.UpdateLoadedTimeStamp();
  return true;
}

bool ZipEditRun(QvZipFile& a, QvLib::QvErrorInfo& err, const std::function<bool()>& body) {
  err = QvLib::QvErrorInfo();
  bool ok = QvArcRunOperation(err, body);
  if (!ok) {
    a.CloseSpannedInputFile();
    // After a mere warning the loaded members stay usable, so only worse errors unload them.
    if (err.level > QvLib::kQvLevelWarning) a.Unload();
  }
  // The edit's outcome is already settled, so an exception while messages are delivered must not
  // replace it.
  try {
    a.ProcessMessageQueues();
  } catch (...) {
  }
  return ok;
}

void ZipEditCopyAllMembers(QvZipFile& a, QvSpanOutput& out, const QvZip64Settings& s) {
  QvLib::QvFileIO input(a.ArchiveName());
  if (!input.Open(L"rb")) throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  // Scaling by 100/99 holds the loop below 99 percent, leaving room for the central directory: 990
  // bytes give 1001, and 990 * 100 / 1001 is 98. The added 1 prevents a division by zero when the
  // members are all empty.
  const long long total = a.TotalCompressedSize() * 100 / 99 + 1;
  long long done = 0;
  const long long n = a.GetNumberOfFiles();
  for (long long i = 0; i < n; ++i) {
    QvZipEntry& e = *a.Entry(i);
    QvZipWriteState st;
    try {
      ZipCopy(e, st, nullptr, s, input, out, e.localHeaderOffset, ZipEditOldHeaderSize(e));
    } catch (const QvLib::QvError& err) {
      if (err.GetLevel() > QvLib::kQvLevelWarning) throw;
    }
    done += e.compressedSize;
    a.PercentComplete(static_cast<int>(done * 100 / total));
    if (a.AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
  }
  input.Close();
}

std::string ZipEditArchiveComment(const QvZipFile& a) {
  const QvEndOfCDir& end = a.EndOfCDir();
  return std::string(end.comment.Utf8());
}

}  // namespace QvArcLib
