// Changing the member list of a Zip archive: the seven entry points, ChangeZipFile behind them, the
// steps every rewrite shares (a full and current directory, end records that agree with it, the pass
// over every local header), and removing the sources of a move once the new archive is in place.
//
// A change never edits the archive: QvZipAddFiles writes a complete new archive into a temporary file
// that replaces the old one by one rename. Any failure above a warning deletes that temporary and
// unloads the archive object; the old archive file is still the one that was there.
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Write/QvDuplicateRefs.h"
#include "QvArcLib/Zip/Write/QvFilesToAdd.h"
#include "QvArcLib/Zip/Write/QvZipAddFiles.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvLib/FidList.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvTrash.h"

namespace QvArcLib {

namespace {

// A null text adds no parameter to the message, so ids whose wording takes no argument use the
// default.
void Post(QvZipFile& a, int id, QvLib::QvErrorLevel level, const wchar_t* text = nullptr) {
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  if (text != nullptr) m.AddStringParameter(text);
  a.ProcessMessage(level, m);
}

// A name option that is set but empty counts as not given, so callers never act on an empty path.
bool HasText(const QvLib::FidString& s) { return s.HasValue() && s.Length() > 0; }

// Turns the caller's options into the plain request that QvFilesToAdd works from. A filespec whose
// getter returns false is skipped, so the request may hold fewer than the count says. The move
// flag is true exactly when the caller of ChangeZipFile wants a list of sources back.
QvFilesToAddRequest RequestOf(QvZipFile& a, QvChangeType type, const QvArcAddOptions& o, bool move) {
  QvFilesToAddRequest r;
  r.change = type;
  r.move = move;
  for (int i = 0; i < o.IncludeFilespecCount(); ++i) {
    QvArcFilespec s;
    if (o.GetIncludeFilespec(i, s)) r.includes.push_back(s);
  }
  for (int i = 0; i < o.ExcludeFilespecCount(); ++i) {
    QvArcFilespec s;
    if (o.GetExcludeFilespec(i, s)) r.excludes.push_back(s);
  }
  r.includeHiddenSystem = o.IncludeHiddenSystem();
  r.dosNames = o.DosNames();
  r.exclusive = o.Exclusive();
  r.timeBefore = o.TimeBefore();
  r.timeAfter = o.TimeAfter();
  // Either condition is enough: the archive date option with value 1, or a touch time that is set.
  r.dateOnlyChange = static_cast<int>(o.ArchiveDateOption()) == 1 || o.TouchTime().IsSet();
  r.archivePath = a.ArchiveName();
  return r;
}

}  // namespace

// --- entry points ---

bool QvZipFile::AddFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  // The null list is what makes this a plain add: RequestOf then gets move as false and no sources
  // are collected for removal.
  return ChangeZipFile(kQvChangeAdd, options, err, nullptr);
}

bool QvZipFile::MoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  std::vector<QvLib::FidString> list;
  // The list is dropped when the change fails, so no source is removed unless ChangeZipFile
  // reported success.
  if (!ChangeZipFile(kQvChangeAdd, options, err, &list)) return false;
  return MoveToTrash(options, list, err);
}

bool QvZipFile::UpdateFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  // With the recycle bin option on, a plain update becomes a moving one and falls under the checks
  // of AndMoveFiles.
  if (options.MoveFilesToRecycleBin()) return UpdateAndMoveFiles(options, err);
  return ChangeZipFile(kQvChangeUpdate, options, err, nullptr);
}

bool QvZipFile::FreshenFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  if (options.MoveFilesToRecycleBin()) return FreshenAndMoveFiles(options, err);
  return ChangeZipFile(kQvChangeFreshen, options, err, nullptr);
}

bool QvZipFile::UpdateAndMoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  return AndMoveFiles(kQvChangeUpdate, options, err);
}

bool QvZipFile::FreshenAndMoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  return AndMoveFiles(kQvChangeFreshen, options, err);
}

bool QvZipFile::AndMoveFiles(QvChangeType type, const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  // A moving update or freshen is refused with a new archive name. The check comes before any
  // work, so the loaded archive stays as it is.
  if (HasText(options.NewArchiveName())) {
    err = QvLib::QvErrorInfo(2, QvLib::kQvLevelFatal);
    return false;
  }
  std::vector<QvLib::FidString> list;
  if (!ChangeZipFile(type, options, err, &list)) return false;
  return MoveToTrash(options, list, err);
}

// A delete runs through the same rewrite as an add: its options are converted to add options
// first. A failure while converting is cleaned up here, because ChangeZipFile has not started yet
// and its own handlers do not cover it.
bool QvZipFile::DeleteFiles(const QvArcDeleteOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  std::unique_ptr<QvArcAddOptions> add;
  try {
    add = std::make_unique<QvArcAddOptions>(SupportInfo());
    ConvertDeleteToAddOptions(options, *add);
    // The duplicate reference setting is taken from the archive, not from the delete options.
    if (HasDuplicateReferences()) add->SetDuplicateReferences(true);
  } catch (const std::bad_alloc&) {
    err = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    err = QvLib::QvErrorInfo(e);
  } catch (...) {
    err = QvLib::QvErrorInfo(38, QvLib::kQvLevelFatal);
  }
  // Either an id or a level counts as failure, so an exception of warning level also stops the
  // delete before the archive is rewritten.
  if (err.id != 0 || err.level != QvLib::kQvLevelNone) {
    ErrorCleanup(err);
    return false;
  }
  return ChangeZipFile(kQvChangeDelete, *add, err, nullptr);
}

void QvZipFile::ConvertDeleteToAddOptions(const QvArcDeleteOptions& del, QvArcAddOptions& add) {
  // The reset comes first; everything set below would be lost if it came later.
  add.Reset();
  for (int i = 0; i < del.IncludeFilespecCount(); ++i) {
    QvArcFilespec s;
    if (del.GetIncludeFilespec(i, s)) add.AddIncludeFilespec(s);
  }
  for (int i = 0; i < del.ExcludeFilespecCount(); ++i) {
    QvArcFilespec s;
    if (del.GetExcludeFilespec(i, s)) add.AddExcludeFilespec(s);
  }
  if (HasText(del.NewArchiveName())) add.SetNewArchiveName(del.NewArchiveName());
  if (del.TouchTime().IsSet()) add.SetTouchTime(del.TouchTime());
  if (HasText(del.TempPath())) add.SetTempPath(del.TempPath());
}

// Runs after the archive has been changed, so failures here are reported as a warning and do not
// undo the change. It returns false if even one source could not be removed, while the others are
// still processed.
bool QvZipFile::MoveToTrash(const QvArcAddOptions& options, std::vector<QvLib::FidString>& list,
                            QvLib::QvErrorInfo& err) {
  // Also the way out for a list-only run, where AddFiles is not called and the list stays empty.
  if (list.empty()) return true;
  bool ok = true;
  try {
    Post(*this, 483, QvLib::kQvLevelNone);
    // Files first (to the trash or deleted), then the folders that are empty now; a folder still
    // holding files that were left out of the archive stays where it is.
    std::vector<QvLib::FidString> files, folders, failed;
    for (const QvLib::FidString& p : list) {
      std::wstring w = p.c_str();
      // A trailing slash or backslash is the only sign of a folder; the disk is not asked. An
      // empty path counts as a file.
      bool folder = !w.empty() && (w.back() == L'/' || w.back() == L'\\');
      (folder ? folders : files).push_back(p);
    }
    // The option matters only for files. Folders go through ZipRemoveMovedSources in both cases.
    if (options.MoveFilesToRecycleBin()) {
      QvLib::QvTrashFiles(files, failed, true);
    } else {
      failed = ZipRemoveMovedSources(files);
    }
    // Deepest first: a folder is longer than every folder that holds it.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QvLib::FidString& x, const QvLib::FidString& y) { return x.Length() > y.Length(); });
    // This must follow the removal of the files, since a folder can only be empty after that. With
    // the sort above, "a/b/" (4 characters) is tried before "a/" (2), so the inner folder no
    // longer keeps the outer one in place.
    std::vector<QvLib::FidString> stay = ZipRemoveMovedSources(folders);
    failed.insert(failed.end(), stay.begin(), stay.end());
    for (const QvLib::FidString& f : failed) {
      std::wstring w = f.c_str();
      bool folder = !w.empty() && (w.back() == L'/' || w.back() == L'\\');
      Post(*this, folder ? 481 : 482, QvLib::kQvLevelWarning, f.c_str());
      ok = false;
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    err = QvLib::QvErrorInfo(245, QvLib::kQvLevelWarning);
    return false;
  }
  return true;
}

// --- shared rewrite steps ---

void QvZipFile::EnsureCDirIsFullyLoaded() {
  // Being loaded is not enough: a directory that is no longer up to date is read again, because
  // the rewrite copies members by the offsets it holds.
  if (IsFullyLoaded() && IsUpToDate()) return;
  QvLib::QvErrorInfo err;
  if (!Load(0, -1, nullptr, err) || err.level > QvLib::kQvLevelWarning) {
    Post(*this, 377, QvLib::kQvLevelFatal, ArchiveName().c_str());
    err.ThrowException();
  }
}

// Both counts must equal the number of loaded entries, so the whole directory has to sit on one
// disk. A mismatch is fatal; odd part numbers in the Zip64 records only give a warning.
void QvZipFile::CheckEndOfZipHeadersForInconsistencies() {
  const uint64_t loaded = entries_.size();
  if (endOfCDir_.totalEntries != loaded || endOfCDir_.entriesThisDisk != loaded) {
    QvLib::QvMsg m(409, QvLib::kLibraryArchive);
    // Reports the count that disagrees, the total first. With a total of 5, 4 on this disk and 5
    // loaded, the message shows 4 and 5.
    m.AddUnsignedInt64(endOfCDir_.totalEntries != loaded ? endOfCDir_.totalEntries : endOfCDir_.entriesThisDisk);
    m.AddUnsignedInt64(loaded);
    ProcessMessage(QvLib::kQvLevelFatal, m);
    throw QvLib::QvFatalError(25);
  }
  if (newEndLocator_.found) {
    if (newEndLocator_.zip64EndPart != 0 || newEndLocator_.totalParts > 1)
      Post(*this, 410, QvLib::kQvLevelWarning);
    if (newEndOfCDir_.found && (newEndOfCDir_.thisDisk != 0 || newEndOfCDir_.startDisk != 0))
      Post(*this, 410, QvLib::kQvLevelWarning);
  }
}

// Reads every member's local header in directory order and checks it against the central directory
// before anything is written. The caller must have opened the spanned input. It throws on the
// first member it cannot position to or read.
void QvZipFile::ProcessLocalZipFileHeaders() {
  if (!spanInput_ || !spanInput_->IsOpen()) throw QvLib::QvFatalError(15);
  CreateReadBuf(1 << 20);
  SetStatusText(kQvStatusLine, QvLib::QvMsg(676, QvLib::kLibraryArchive));
  PercentComplete(0);
  const size_t n = entries_.size();
  // Where the reader stands after the last member's headers.
  uint32_t herePart = 0;
  long long herePos = 0;
  for (size_t i = 0; i < n; ++i) {
    QvZipEntry* e = entries_[i].get();
    if (e == nullptr) throw QvLib::QvFatalError(25);
    // Members usually follow each other: step over a short gap in the buffer instead of a new read.
    const long long gap = e->localHeaderOffset - herePos;
    // The limit of 1 MiB equals the size of the read buffer created above. A negative gap, meaning
    // a member that lies before the current position, or a change of part always takes the seek.
    const bool near = i > 0 && herePart == e->partNumber && gap >= 0 && gap <= (1 << 20);
    if (near && readBuffer_->ReadBuffer(nullptr, gap) == gap) {
      // positioned
    } else if (!readBuffer_->LSEEK_SPANNED(e->partNumber, static_cast<uint64_t>(e->localHeaderOffset))) {
      Post(*this, 404, QvLib::kQvLevelSevere, e->name.c_str());
      throw QvLib::QvSevereError(11);
    }
    // The flag is taken from the central directory, since the local header has not been read yet.
    const bool descriptor = (e->central.flags & kZipFlagDescriptor) != 0;
    // Always the header as it is in the file now: its own name and extra lengths locate the data.
    e->PurgeLocalHeaderInfo();
    ReadFixedLocalHeader(*e);
    if (e->local->nameLength > 0) ReadLocalHeaderFilename(*e);
    ReadLocalHeaderExtraData(*e);
    // True when a 20-byte SHA-1 hash follows the header in place of the member's data. There is
    // then no compressed data to step over.
    const bool sha = ReadLocalHeaderSha1Hash(*e);
    e->CheckLocalHeaderForInconsistencies(this, descriptor);
    herePart = e->partNumber;
    // For a member without a descriptor this is the start of its data, so the next gap includes
    // that data. With 30 bytes of signature and fixed fields, a 5-byte name and no extra data, a
    // member at offset 0 gives 35; if 1000 bytes of data follow, the next header is at 1035 and
    // the gap is 1000.
    herePos = e->localHeaderOffset + kZipLocalFixedSize + 4 + e->local->nameLength + e->local->extraLength + (sha ? 20 : 0);
    if (descriptor) {
      // The descriptor sits behind the data, so the data must be passed first. Fewer bytes than
      // the compressed size means the file ended early.
      if (!sha && SkipOverCompressedFile(*e) < e->compressedSize) throw QvLib::QvSevereError(kQvArcReadPastEnd);
      ReadExtendedLocalHeader(*e);
      herePos += (sha ? 0 : e->compressedSize) + 4 + (e->zip64 ? kZipZip64DescriptorSize : kZipDescriptorSize);
    }
    // Progress and the abort check run once per 1000 members. With 2500 members the first report
    // is 1000 * 100 / 2500 = 40 percent. Error 8 is the id that ChangeZipFile treats as a user
    // abort.
    if ((i + 1) % 1000 == 0) {
      PercentComplete(static_cast<int>((i + 1) * 100 / n));
      if (AbortByUser()) throw QvLib::QvFatalError(8);
    }
  }
  // The reference check needs all members, so it waits until the loop has read the last local
  // header.
  if (HasDuplicateReferences()) {
    std::vector<QvZipEntry*> members;
    for (auto& e : entries_) members.push_back(e.get());
    ZipDoubleCheckFileReferences(members, this);
  }
  PercentComplete(100);
}

// Closes the input, then deletes the temporary if its name is still set. ChangeZipFile clears that
// name once the new archive is in place, so a later failure cannot remove anything here. The
// object is unloaded only above warning level.
void QvZipFile::ErrorCleanup(const QvLib::QvErrorInfo& err) {
  CloseSpannedInputFile();
  if (HasText(tempFileName_)) ::unlink(std::string(tempFileName_.Utf8()).c_str());
  tempFileName_ = QvLib::FidString();
  if (err.level > QvLib::kQvLevelWarning) Unload();
}

// Brings the loaded object in line with the archive just written, without reading it back. The end
// records are filled from the summary, and what belonged to the old file or to this run, such as
// local headers and marks, is dropped.
void QvZipFile::TakeWrittenArchive(const QvZipEndSummary& w) {
  // Mimics the narrow fields of the classic end record, which hold all ones when a value does not
  // fit: 70000 entries are stored as 0xFFFF, while the wide fields above keep 70000.
  auto sat16 = [](uint64_t v) { return static_cast<uint16_t>(v >= 0xFFFF ? 0xFFFF : v); };
  auto sat32 = [](uint64_t v) { return static_cast<uint32_t>(v >= 0xFFFFFFFFull ? 0xFFFFFFFFull : v); };
  endOfCDir_.found = true;
  endOfCDir_.thisDisk = w.lastDisk;
  endOfCDir_.startDisk = w.cdStartDisk;
  endOfCDir_.entriesThisDisk = w.entriesOnLastDisk;
  endOfCDir_.totalEntries = w.entries;
  endOfCDir_.size = w.cdSize;
  endOfCDir_.cdOffset = w.cdOffset;
  endOfCDir_.storedThisDisk = sat16(w.lastDisk);
  endOfCDir_.storedStartDisk = sat16(w.cdStartDisk);
  endOfCDir_.storedEntriesThisDisk = sat16(w.entriesOnLastDisk);
  endOfCDir_.storedTotalEntries = sat16(w.entries);
  endOfCDir_.storedSize = sat32(w.cdSize);
  endOfCDir_.storedOffset = sat32(w.cdOffset);
  endOfCDir_.zip64Applied = w.zip64;
  newEndOfCDir_.Reset();
  newEndLocator_.Reset();
  if (w.zip64) {
    newEndOfCDir_.found = true;
    newEndOfCDir_.thisDisk = w.lastDisk;
    newEndOfCDir_.startDisk = w.cdStartDisk;
    newEndOfCDir_.entriesThisDisk = w.entriesOnLastDisk;
    newEndOfCDir_.totalEntries = w.entries;
    newEndOfCDir_.size = w.cdSize;
    newEndOfCDir_.cdOffset = w.cdOffset;
    newEndLocator_.found = true;
    // Disks count from zero, so a last disk of 0 means one part.
    newEndLocator_.totalParts = w.lastDisk + 1;
  }
  for (auto& e : entries_) {
    if (!e) continue;
    e->PurgeLocalHeaderInfo();
    e->processMark = e->deleteMark = e->sourceRemovalMark = e->dupFinderMark = false;
  }
  RebuildAssociatedMaps();
  QvLib::_fileinfo_QvTimeStamp info;
  // If the file cannot be queried, the earlier date and size stay.
  if (QvLib::getFileInfo(ArchiveName(), &info, QvLib::kFIDates, true)) {
    archiveFileInfo_ = info;
    archiveFileSize_ = info.size;
  }
  // Computed anew because members may have come or gone; the next change uses it to refuse
  // duplicate references together with encryption.
  encryptedFilesLoaded_ = false;
  for (auto& e : entries_)
    if (e && e->IsEncrypted()) encryptedFilesLoaded_ = true;
  loaded_ = true;
  partiallyLoaded_ = false;
}

// --- the change ---

bool QvZipFile::ChangeZipFile(QvChangeType type, const QvArcAddOptions& options, QvLib::QvErrorInfo& err,
                              std::vector<QvLib::FidString>* moved) {
  err = QvLib::QvErrorInfo();
  // Cleared at the start so that ErrorCleanup cannot delete a file named by an earlier run.
  tempFileName_ = QvLib::FidString();
  bool written = false;
  try {
    archiveExisted_ = QvLib::getFileInfo(ArchiveName(), &archiveFileInfo_, QvLib::kFIDates, true);
    // Lives inside the try block, so on an exception it is destroyed, threads and open files
    // included, before the handlers and ErrorCleanup run.
    QvZipAddFiles add(*this);
    QvAddSplitOptions split(SupportInfo());
    const bool hasSplit = options.GetSplitOptions(split);
    // Split and spanned output is only possible for a new archive, and not with duplicate
    // references. Both cases are refused before any file is opened for writing.
    if (options.Spanning() || hasSplit) {
      if (options.DuplicateReferences()) {
        Post(*this, 2210, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(252);
      }
      if (archiveExisted_) {
        Post(*this, 490, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(252);
      }
    } else if (archiveExisted_) {
      // The load comes first because the checks below read the end records and the member list it
      // fills.
      EnsureCDirIsFullyLoaded();
      if (IsReadOnly()) throw QvLib::QvFatalError(30);
      CheckEndOfZipHeadersForInconsistencies();
      if (endOfCDir_.thisDisk != 0) {
        Post(*this, 479, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(2);
      }
      // Duplicate references and encryption exclude each other, whether either comes from the
      // existing archive or from the options.
      if ((options.DuplicateReferences() || HasDuplicateReferences()) &&
          (encryptedFilesLoaded_ || options.EncryptionMethodOption() != kQvEncOptNone)) {
        Post(*this, 2202, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(270);
      }
      if (!entries_.empty()) {
        if (!OpenSpannedInputFile()) throw QvLib::QvFatalError(15);
        spanInput_->SetDiskInfo(-1, endOfCDir_.thisDisk);
        ProcessLocalZipFileHeaders();
        CloseSpannedInputFile();
      }
      if (!options.FileListOnly()) {
        SetStatusText(kQvStatusLine, QvLib::QvMsg(564, QvLib::kLibraryArchive));
        PercentComplete(0);
      }
    }
    add.SetOptions(type, options);

    // Raw pointers into entries_, taken only after the load above, which may replace the entries.
    // Marks are matched to members by index, so this order must not change before the loop below
    // is done.
    std::vector<QvZipEntry*> members;
    members.reserve(entries_.size());
    for (auto& e : entries_) members.push_back(e.get());
    QvFilesToAdd files(this, RequestOf(*this, type, options, moved != nullptr), members);
    files.BuildListOfFilesToAdd();
    const std::vector<QvMemberMarks>& marks = files.Marks();
    for (size_t i = 0; i < members.size() && i < marks.size(); ++i) {
      QvZipEntry& e = *members[i];
      const QvMemberMarks& m = marks[i];
      e.processMark = m.process;
      e.deleteMark = m.remove;
      e.sourceRemovalMark = m.sourceRemoval;
      if (m.externalPath)
        e.externalPath = *m.externalPath;
      else if (e.externalPath.Length())
        e.externalPath = QvLib::FidString();
      e.newSize = m.newSize;
      // A delete never renames a member, even if the file list proposes a new name.
      if (m.process && type != kQvChangeDelete && m.nameChanged && m.newName && HasText(*m.newName)) {
        e.name = *m.newName;
        e.nameChanged = true;
      }
    }

    if (!options.FileListOnly()) {
      add.OpenFiles();
      add.AddFiles(files.Found(), moved);
      add.CloseNewZipFile();
      // The new archive has replaced the old one by now. Without this line, a failure in the steps
      // below would make ErrorCleanup unlink the old temporary name.
      tempFileName_ = QvLib::FidString();
      written = true;
      TakeWrittenArchive(add.Written());
      add.UpdateZipFileTimestamp();
      // Follows UpdateZipFileTimestamp, which may change the file's date after TakeWrittenArchive
      // has recorded it.
      UpdateLoadedTimeStamp();
    } else if (type != kQvChangeDelete) {
      QvLib::FidList names;
      for (QvZipEntry* e : members)
        if (e->processMark) names.AddToBack(e->name);
      for (const QvFoundFile& f : files.Found()) names.AddToBack(f.storedName);
      FileList(names);
    }
    ProcessMessageQueues();
  } catch (const std::bad_alloc&) {
    err = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    err = QvLib::QvErrorInfo(e);
  } catch (...) {
    err = QvLib::QvErrorInfo(38, QvLib::kQvLevelFatal);
  }
  if (err.id != 0) {
    // After a user abort the queued messages are dropped. For other errors they are still
    // delivered, and an exception during delivery is swallowed so that the first error stays the
    // one returned.
    if (err.id == 8) {
      PurgeMessageQueues();
    } else {
      try {
        ProcessMessageQueues();
      } catch (...) {
      }
    }
  }
  if (err.level > QvLib::kQvLevelWarning) {
    ErrorCleanup(err);
    return false;
  }
  // After a write the object holds the records just written, which describe the new file as a load of it would.
  if (written) return true;
  // Reached without a write, as in a list-only run. The marks and local headers set up above are
  // cleared so the next change starts from its own.
  for (auto& e : entries_) {
    if (!e) continue;
    e->PurgeLocalHeaderInfo();
    e->processMark = false;
    e->deleteMark = false;
  }
  return true;
}

}  // namespace QvArcLib
