// QvLhaFile's changes: add, move, update, freshen and delete all run through ChangeLhaFile, which turns
// the engine's options into an exclude list and an include list and makes one library call. The library
// writes a complete new archive (a temporary file beside the archive or in the temporary folder, a new
// archive name, or the archive itself when it does not exist yet) and replaces the old archive only
// when the new one is whole. Moves, and updates and freshens that ask for it, then send the added
// files, and the folders added as entries, to the Trash.
#include <new>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Lha/CLhaLib.h"
#include "QvArcLib/Lha/CLhaList.h"
#include "QvArcLib/Lha/QvLhArchiveExt.h"
#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvTrash.h"

namespace QvArcLib {

namespace {

std::string Utf8(const QvLib::FidString& s) { return s.IsInitialized() ? std::string(s.Utf8()) : std::string(); }

// Length of the folder part of a path with its trailing separator (0 without one).
int FolderLength(const std::string& path) {
  // The result counts the separator: "docs/a.txt" gives 5.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : static_cast<int>(slash + 1);
}

std::string UnixStyle(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace

// Turns one filespec into the arguments of LhList::Add. The flags are read as well as written: the
// caller seeds them, and this method adds or clears bits. It depends on operation_, so
// ChangeLhaFile must set that first.
void QvLhaFile::GetFilespec(const QvArcFilespec& spec, std::string& name, std::string& base, int& strip,
                            uint32_t& flags) const {
  int option = static_cast<int>(spec.storePathOption);
  if (operation_ == kLhaOpDelete) {
    // A delete ignores the stored path option: its names select archive members, so they keep
    // their full path with nothing stripped and no base.
    option = 2;
    flags |= kLhListKeepPath;
  } else if (option == 1) {
    flags &= ~kLhListKeepPath;
  } else if (option >= 0 && option <= 7) {
    flags |= kLhListKeepPath;
  } else {
    _qvlib_assert(L"QvArcLib/Lha/QvLhaChange", __LINE__);
  }
  // The recurse bit must be set before the switch, because case 3 tests it.
  if (spec.recurse) flags |= kLhListRecurse | kLhListFolders;
  name = UnixStyle(Utf8(spec.fullPath));
  base.clear();
  strip = 0;
  const std::string specBase = UnixStyle(Utf8(spec.basePath));
  switch (option) {
    case 1: strip = FolderLength(name); break;
    case 3:
      if (flags & kLhListRecurse) strip = FolderLength(name);
      break;
    case 4:
      if (name.find_first_of("*?") != std::string::npos) strip = FolderLength(name);
      break;
    case 5:
      if (!specBase.empty() && name.find(specBase) != std::string::npos) strip = static_cast<int>(specBase.size());
      break;
    case 7:
      // The object interface names the folder inside the archive; none means the archive's top.
      base = specBase;
      strip = FolderLength(name);
      break;
    default: break;
  }
}

// Lets a delete run through the same ChangeLhaFile as an add. Only the new archive name and the
// two filespec lists are carried over; the other options keep their values from Reset.
void QvLhaFile::ConvertDeleteToAddOptions(const QvArcDeleteOptions& from, QvArcAddOptions& to) const {
  to.Reset();
  if (from.NewArchiveName().IsInitialized() && !from.NewArchiveName().IsEmpty())
    to.SetNewArchiveName(from.NewArchiveName());
  QvArcFilespec spec;
  for (int i = 0; from.GetIncludeFilespec(i, spec); ++i) to.AddIncludeFilespec(spec);
  for (int i = 0; from.GetExcludeFilespec(i, spec); ++i) to.AddExcludeFilespec(spec);
}

bool QvLhaFile::ChangeLhaFile(QvLhaOperationType op, const QvArcAddOptions& options, QvLib::QvErrorInfo& err,
                              std::vector<QvLib::FidString>* trash) {
  const QvLhaOperationType saved = operation_;
  // GetFilespec and the progress hooks of QvLhArchiveExt choose their behaviour by this value, so
  // it is set before the archive is opened.
  operation_ = op;
  removing_ = false;
  err = QvLib::QvErrorInfo();
  if (Callbacks() == nullptr) _qvlib_assert(L"QvArcLib/Lha/QvLhaChange", __LINE__);
  // Declared outside the try block, so it runs after the catch handlers, which still see the
  // running operation and removing_. It also clears trash_, which points at a list owned by the
  // caller.
  struct Restore {
    QvLhaFile& f;
    QvLhaOperationType op;
    ~Restore() {
      f.operation_ = op;
      f.trash_ = nullptr;
      f.removing_ = false;
    }
  } restore{*this, saved};
  try {
    QvLhArchiveExt a(Utf8(ArchiveName()), *this);
    const std::string newName = Utf8(options.NewArchiveName());
    try {
      try {
        if (!newName.empty())
          a.NewArchive(newName);
        else
          a.UpdateArchive(Utf8(options.TempPath()));
      } catch (LhError code) {
        // Code 124 starts a fresh archive for everything but a delete, which has nothing to delete
        // from. An LhError from CreateArchive lands in the next handler, like the rethrown ones.
        if (code != 124 || op == kLhaOpDelete) throw;
        a.CreateArchive();
      }
    } catch (LhError code) {
      // The order decides the text: code 131 gives 905 even for a read-only archive, and any other
      // code on a read-only archive gives 912.
      const int line = code == 131                   ? 905
                       : (IsReadOnly() || code == 128) ? 912
                                                      : TranslateErrorCodeToRscID(code);
      SetViewLastText(NameMsg(line));
      // The rethrow goes to the outermost handler, which fills err.
      throw;
    }
    try {
      SetStatusText(QvLib::QvMsg(909, QvLib::kLibraryArchive));
      // The exclude list is filled and closed before the include list is built with its address,
      // and being declared first it also outlives that list.
      LhList exclude(0);
      QvArcFilespec spec;
      for (int i = 0; options.GetExcludeFilespec(i, spec); ++i) {
        std::string name, base;
        int strip = 0;
        uint32_t flags = 0;
        GetFilespec(spec, name, base, strip, flags);
        exclude.Add(&name, base.empty() ? nullptr : &base, strip, flags);
      }
      exclude.Add(nullptr, 0, 0);
      // A delete passes no search or filter flags, because its names refer to members and not to
      // files on disk.
      const uint32_t includeFlags =
          op == kLhaOpDelete ? 0
                             : kLhListSearch | (options.IncludeHiddenSystem() ? kLhListHidden : 0) |
                                   (options.ArchiveAttrOnly() ? kLhListArchiveOnly : 0);
      LhList include(a, includeFlags, nullptr, &exclude);
      for (int i = 0; options.GetIncludeFilespec(i, spec); ++i) {
        std::string name, base;
        int strip = 0;
        uint32_t flags = includeFlags;
        GetFilespec(spec, name, base, strip, flags);
        include.Add(&name, base.empty() ? nullptr : &base, strip, flags);
      }
      // The null entry follows the last spec and must come before Size() is read for the progress
      // total.
      include.Add(nullptr, 0, 0);
      progress_.ResetToZero();
      progress_.SetTotalBytes(static_cast<long long>(include.Size()));
      // MoveToRecycle pushes into this list during AddFiles, so it has to be set before that call.
      trash_ = trash;
      if (op == kLhaOpDelete) {
        a.DeleteFiles(include);
      } else {
        // Freshen differs from update only in lacking kLhAddNew, so it replaces members but adds
        // none. The last arm is the move, which always queues its sources for the Trash.
        uint32_t flags = op == kLhaOpAdd      ? kLhAddNew | kLhAddReplace
                         : op == kLhaOpUpdate ? kLhAddNew | kLhAddReplace | kLhAddKeepNewer
                         : op == kLhaOpFreshen ? kLhAddReplace | kLhAddKeepNewer
                                               : kLhAddNew | kLhAddReplace | kLhAddRemoveSources | kLhAddToRecycle;
        if (options.MoveFilesToRecycleBin()) flags |= kLhAddRemoveSources | kLhAddToRecycle;
        if (options.ResetArchiveAttr()) flags |= kLhAddResetArchiveBit;
        if (options.Exclusive()) flags |= kLhAddExclusive;
        const int level = options.CompressionLevel();
        // Store wins over any level. Otherwise level 3 gives kLhLh5, 6 gives kLhLh6, and 7 or more
        // gives kLhLh7.
        const LhCompMethod method = options.CompressionMethod() == kQvCompStore ? kLhStore
                                    : level < 6                              ? kLhLh5
                                    : level == 6                             ? kLhLh6
                                                                             : kLhLh7;
        a.AddFiles(include, flags, method);
      }
      // Closing stays inside the try block, so an error raised while the archive is being finished
      // is reported by the handler below.
      a.CloseArchive(true);
    } catch (LhError code) {
      if (code == 120 && removing_) {
        // The new archive is in place; only sending the added files to the Trash was stopped.
        SetViewLastText(QvLib::QvMsg(926, QvLib::kLibraryArchive));
        // The caller gets false with a warning and an empty list, so no further file is sent to
        // the Trash.
        if (trash) trash->clear();
        err = QvLib::QvErrorInfo(kQvArcInterrupted, QvLib::kQvLevelWarning);
        return false;
      }
      SetViewLastText(NameMsg(TranslateErrorCodeToRscID(code)));
      throw;
    }
    return true;
  } catch (...) {
    // Every failure ends here as an entry in err, so no exception leaves this method.
    RecordLhaFailure(err);
    return false;
  }
}

// Runs when the archive is already complete, so trouble here is a warning (1147) and does not undo
// the change. An empty list succeeds and leaves err as it was.
bool QvLhaFile::MoveToTrash(const QvArcAddOptions& options, const std::vector<QvLib::FidString>& names,
                            QvLib::QvErrorInfo& err) {
  if (names.empty()) return true;
  std::vector<QvLib::FidString> failed;
  bool threw = false;
  try {
    QvLib::QvTrashFiles(names, failed, options.MoveFilesToRecycleBin());
  } catch (...) {
    // Kept apart from the failed list, which may be empty when the call throws; without the flag
    // that would pass for success.
    threw = true;
  }
  for (const QvLib::FidString& f : failed) SetViewLastText(TextMsg(914, f));
  if (!threw && failed.empty()) return true;
  err = QvLib::QvErrorInfo(1147, QvLib::kQvLevelWarning);
  return false;
}

bool QvLhaFile::ChangeAndTrash(QvLhaOperationType op, bool toTrash, const QvArcAddOptions& options,
                               QvLib::QvErrorInfo& err) {
  if (!toTrash) return ChangeLhaFile(op, options, err, nullptr);
  std::vector<QvLib::FidString> names;
  // The names are used only after a successful change. On failure they are dropped and the source
  // files stay.
  if (!ChangeLhaFile(op, options, err, &names)) return false;
  return MoveToTrash(options, names, err);
}

bool QvLhaFile::AddFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  return ChangeAndTrash(kLhaOpAdd, options.MoveFilesToRecycleBin(), options, err);
}

bool QvLhaFile::MoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  // A move sends its files to the Trash step whatever the option says; the option is still handed
  // on to QvTrashFiles.
  return ChangeAndTrash(kLhaOpMove, true, options, err);
}

bool QvLhaFile::UpdateFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  return ChangeAndTrash(kLhaOpUpdate, options.MoveFilesToRecycleBin(), options, err);
}

bool QvLhaFile::FreshenFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) {
  return ChangeAndTrash(kLhaOpFreshen, options.MoveFilesToRecycleBin(), options, err);
}

bool QvLhaFile::DeleteFiles(const QvArcDeleteOptions& options, QvLib::QvErrorInfo& err) {
  // Cleared here as well as in ChangeLhaFile, because building the add options can throw before
  // that method is reached.
  err = QvLib::QvErrorInfo();
  try {
    QvArcAddOptions add(support_);
    ConvertDeleteToAddOptions(options, add);
    return ChangeLhaFile(kLhaOpDelete, add, err, nullptr);
  } catch (...) {
    RecordFailure(err);
    return false;
  }
}

}  // namespace QvArcLib
